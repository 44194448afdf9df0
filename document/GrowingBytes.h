// A run of bytes that only grows at its end or is cut short, held in one block that the
// allocator may grow where it lies: a large block's pages are moved by the kernel rather than
// copied into new ones, so the store and the history of a long session cost no copy of
// themselves as they grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

class GrowingBytes {
public:
    GrowingBytes() = default;
    ~GrowingBytes() { std::free(bytes_); }
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    uint8_t operator[](size_t at) const { return bytes_[at]; }

    // Raises std::bad_alloc, leaving the bytes as they were.
    void reserve(size_t capacity) {
        if (capacity <= capacity_)
            return;
        void* grown = std::realloc(bytes_, capacity);
        if (!grown)
            throw std::bad_alloc();
        bytes_ = static_cast<uint8_t*>(grown);
        capacity_ = capacity;
    }
    // Only within the room reserved.
    void Append(const uint8_t* from, size_t count) {
        // A byte or a short record (most edits) costs no call.
        if (count <= 16)
            for (size_t i = 0; i < count; ++i)
                bytes_[size_ + i] = from[i];
        else
            std::memcpy(bytes_ + size_, from, count);
        size_ += count;
    }
    // Only within the room reserved.
    void Push(uint8_t byte) { bytes_[size_++] = byte; }
    void Truncate(size_t size) {
        if (size < size_)
            size_ = size;
    }

private:
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
