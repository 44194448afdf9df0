// A source held whole in memory: a buffer of a fixed size, filled once by whoever makes it (the
// file load fills it behind the window), then only read.
#pragma once

#include "document/ByteSource.h"

#include <cstdint>
#include <memory>
#include <span>

class MemorySource : public ByteSource {
public:
    // A buffer of size bytes left for the caller to fill (no zero-fill). Raises std::bad_alloc.
    explicit MemorySource(int64_t size);
    // A copy of bytes.
    explicit MemorySource(std::span<const uint8_t> bytes);
    // The size bytes at bytes, a buffer from std::malloc that the source now owns and frees.
    static std::shared_ptr<MemorySource> Adopting(uint8_t* bytes, int64_t size);

    int64_t Size() const override { return size_; }
    size_t Read(int64_t at, std::span<uint8_t> into) const override;
    const uint8_t* Memory() const override { return bytes_.get(); }
    // For filling, before the source is read.
    uint8_t* Bytes() { return bytes_.get(); }

private:
    MemorySource() = default;
    struct FreeDeleter {
        void operator()(uint8_t* bytes) const;
    };
    std::unique_ptr<uint8_t, FreeDeleter> bytes_;
    int64_t size_ = 0;
};
