/*
 * Keeps bytes keyed by offset in two parallel arrays, probed linearly from a hashed home slot.
 * Lookup, insertion and removal share that probe, which ends because growth leaves a quarter of
 * the slots free. A cleared table has no slots, so the count is checked before probing.
 */
#include "editor/OriginalBytes.h"

namespace {
constexpr size_t kFirstSlots = 16;
} // namespace

void OriginalBytes::Clear() {
    std::vector<int64_t>().swap(keys_);
    std::vector<uint8_t>().swap(bytes_);
    count_ = 0;
    shift_ = 64;
}

// Fibonacci hashing spreads neighbouring offsets, which edits make common, over the table.
size_t OriginalBytes::Home(int64_t offset) const {
    return static_cast<size_t>((static_cast<uint64_t>(offset) * 0x9E3779B97F4A7C15ull) >> shift_);
}

size_t OriginalBytes::SlotOf(int64_t offset) const {
    size_t slot = Home(offset);
    while (keys_[slot] != kFree && keys_[slot] != offset)
        slot = Next(slot);
    return slot;
}

const uint8_t* OriginalBytes::Find(int64_t offset) const {
    if (count_ == 0)
        return nullptr;
    const size_t slot = SlotOf(offset);
    return keys_[slot] == offset ? &bytes_[slot] : nullptr;
}

void OriginalBytes::Insert(int64_t offset, uint8_t byte) {
    // Twelve entries fit in 16 slots; the thirteenth makes 52 > 48 and doubles the table before
    // its slot is sought.
    if ((count_ + 1) * 4 > keys_.size() * 3)
        Grow();
    const size_t slot = SlotOf(offset);
    keys_[slot] = offset;
    bytes_[slot] = byte;
    ++count_;
}

// Linear probing without tombstones: the entries after the hole that could live in it move back.
void OriginalBytes::Erase(int64_t offset) {
    if (count_ == 0)
        return;
    size_t hole = SlotOf(offset);
    if (keys_[hole] != offset)
        return;
    for (size_t slot = Next(hole); keys_[slot] != kFree; slot = Next(slot)) {
        const size_t home = Home(keys_[slot]);
        // An entry may move back unless its home lies after the hole and up to its slot, counted
        // round the end: with the hole at 14 and the entry at 1, home 13 moves, home 15 stays.
        const bool fitsHole =
            hole <= slot ? home <= hole || home > slot : home <= hole && home > slot;
        if (fitsHole) {
            keys_[hole] = keys_[slot];
            bytes_[hole] = bytes_[slot];
            hole = slot;
        }
    }
    keys_[hole] = kFree;
    --count_;
}

void OriginalBytes::Grow() {
    std::vector<int64_t> keys(keys_.empty() ? kFirstSlots : 2 * keys_.size(), kFree);
    std::vector<uint8_t> bytes(keys.size());
    keys.swap(keys_);
    bytes.swap(bytes_);
    shift_ = 64;
    // Leaves just the top hash bits that number a slot: 16 slots give a shift of 60.
    for (size_t n = keys_.size(); n > 1; n >>= 1)
        --shift_;
    count_ = 0;
    for (size_t slot = 0; slot < keys.size(); ++slot)
        if (keys[slot] != kFree)
            Insert(keys[slot], bytes[slot]);
}
