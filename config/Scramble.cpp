// The password scrambling of konf.ini, byte by byte.
#include "config/Scramble.h"

#include "config/TextDecoding.h"

#include <optional>

namespace pellmor::config {

std::uint8_t scrambleKeyByte(std::size_t position)
{
    // Unsigned arithmetic wraps modulo a multiple of 256, so even an absurdly
    // long text gets the right key byte.
    return static_cast<std::uint8_t>((position * position + position + 37) % 256);
}

std::string UnscrambleText(std::string_view text)
{
    // A text with a character the code page lacks can only come from a konf.ini
    // saved as UTF-8; its UTF-8 bytes are then what a reader of raw file bytes
    // would have scrambled.
    const std::optional<std::string> singleBytes = encodeWindows1252(text);
    std::string bytes = singleBytes ? *singleBytes : std::string(text);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ scrambleKeyByte(i + 1));
    // Not decodeConfigText: a result that happens to be valid UTF-8 ("Ã©" from
    // "ä‚") would shrink to fewer characters and no longer unscramble back.
    return decodeWindows1252(bytes);
}

namespace {

constexpr char kHexMark = '\'';
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string scrambledBytes(std::string_view bytes)
{
    std::string out(bytes);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ scrambleKeyByte(i + 1));
    return out;
}

} // namespace

std::string hexStoredForm(std::string_view password)
{
    std::string stored(1, kHexMark);
    for (const char byte : scrambledBytes(password)) {
        const auto value = static_cast<std::uint8_t>(byte);
        stored += kHexDigits[value >> 4];
        stored += kHexDigits[value & 0x0F];
    }
    return stored;
}

std::optional<std::string> passwordOfHexForm(std::string_view stored)
{
    if (stored.size() < 3 || stored.front() != kHexMark || stored.size() % 2 == 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 1; i < stored.size(); i += 2) {
        const std::size_t high = kHexDigits.find(stored[i]);
        const std::size_t low = kHexDigits.find(stored[i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return scrambledBytes(bytes);
}

} // namespace pellmor::config
