// The demo generator's source of chance: SplitMix64 with our own mapping to
// ranges and weights, so the same seed gives the same database with every
// compiler and standard library (the std:: distributions promise no such thing).
#pragma once

#include <cstdint>
#include <span>

namespace pellmor::demo {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [0, bound), by multiplying instead of the biased modulo.
    std::uint32_t below(std::uint32_t bound)
    {
        return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
    }

    // The index of one of the weights, each chosen in proportion to its weight.
    std::size_t pick(std::span<const std::uint32_t> weights)
    {
        std::uint32_t total = 0;
        for (const auto w : weights)
            total += w;
        std::uint32_t r = below(total);
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (r < weights[i])
                return i;
            r -= weights[i];
        }
        return weights.size() - 1;
    }

private:
    std::uint64_t state_;
};

} // namespace pellmor::demo
