// The original byte of each changed offset, in one open-addressing table of offsets and bytes:
// about a dozen bytes an entry, where a node-based map takes forty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OriginalBytes {
public:
    bool Empty() const { return count_ == 0; }
    size_t Count() const { return count_; }
    // Forgets every entry and gives back the table's memory.
    void Clear();
    // The original byte at offset (0 or more), or nullptr when it is not changed.
    const uint8_t* Find(int64_t offset) const;
    // offset must not be in the table yet.
    void Insert(int64_t offset, uint8_t byte);
    // Does nothing when offset is not in the table.
    void Erase(int64_t offset);
    size_t MemoryBytes() const { return keys_.capacity() * sizeof(int64_t) + bytes_.capacity(); }

private:
    static constexpr int64_t kFree = -1;
    size_t Home(int64_t offset) const;
    size_t Next(size_t slot) const { return (slot + 1) & (keys_.size() - 1); }
    size_t SlotOf(int64_t offset) const; // where offset is, or the free slot where it would go
    void Grow();

    std::vector<int64_t> keys_; // a power of two of slots, kFree where none
    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
    int shift_ = 64;
};
