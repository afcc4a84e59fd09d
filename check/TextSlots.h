// A working store: a fixed number of text slots numbered from 1. It holds
// memory only up to the highest slot written since it was last emptied, so a
// store of a million slots costs nothing until a run fills it.
#pragma once

#include <string>
#include <vector>

namespace pellmor::check {

class TextSlots {
public:
    explicit TextSlots(int capacity);

    int capacity() const { return capacity_; }
    // The text of a slot; empty when never written. Throws std::out_of_range
    // outside 1..capacity.
    const std::string& at(int slot) const;
    void set(int slot, std::string text);
    // Room for the slots 1..slots, to be written in one run: the store then
    // never holds its old room and its new at once while it grows.
    void reserve(int slots);
    // Empties the slots from..to (clamped to the store).
    void clear(int from, int to);
    void clearAll() { clear(1, capacity_); }
    // Slots the store holds room for now.
    int heldSlots() const { return static_cast<int>(slots_.size()); }

private:
    void check(int slot) const;

    int capacity_;
    std::vector<std::string> slots_; // slot i at index i - 1
};

} // namespace pellmor::check
