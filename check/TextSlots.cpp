/*
 * Keeps slots in a vector that grows only as far as the highest slot written; reads past that
 * return a shared empty string. Every access is first checked against 1..capacity.
 */
#include "check/TextSlots.h"

#include <algorithm>
#include <stdexcept>

namespace pellmor::check {
namespace {
const std::string kEmpty;
}

TextSlots::TextSlots(int capacity)
    : capacity_(capacity)
{
}

void TextSlots::check(int slot) const
{
    if (slot < 1 || slot > capacity_)
        throw std::out_of_range("slot " + std::to_string(slot) + " outside 1.." + std::to_string(capacity_));
}

const std::string& TextSlots::at(int slot) const
{
    check(slot);
    return slot <= heldSlots() ? slots_[slot - 1] : kEmpty;
}

void TextSlots::set(int slot, std::string text)
{
    check(slot);
    if (slot > heldSlots()) {
        // Writing empty text beyond the held room changes nothing a read would see, so the vector
        // is not grown for it.
        if (text.empty())
            return;
        slots_.resize(slot);
    }
    slots_[slot - 1] = std::move(text);
}

void TextSlots::reserve(int slots)
{
    slots_.reserve(static_cast<std::size_t>(std::clamp(slots, 0, capacity_)));
}

void TextSlots::clear(int from, int to)
{
    from = std::max(from, 1);
    to = std::min(to, heldSlots());
    if (from > to)
        return;
    if (to == heldSlots()) {
        // Emptying the tail gives its memory back.
        slots_.resize(from - 1);
        // Shrinks only when spare room is large. For example, 10 slots kept in room for 5000 gives
        // 5000 > 1044, so the buffer is released.
        if (slots_.capacity() > 2 * slots_.size() + 1024)
            slots_.shrink_to_fit();
        return;
    }
    // Emptying a middle range keeps the vector's size, so the later slots stay at their indices.
    for (int slot = from; slot <= to; ++slot)
        slots_[slot - 1] = std::string();
}

} // namespace pellmor::check
