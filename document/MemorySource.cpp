/*
 * Keeps a whole source in one malloc'd block, either allocated here or handed over, and answers
 * reads by copying out of it; free, not delete, must release it.
 */
#include "document/MemorySource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

void MemorySource::FreeDeleter::operator()(uint8_t* bytes) const {
    std::free(bytes);
}

// A negative size counts as zero. Zero still asks for one byte, because malloc(0) may return null,
// which the check below would take for a failure.
MemorySource::MemorySource(int64_t size) : size_(std::max<int64_t>(size, 0)) {
    // malloc rather than new[]: a buffer of gigabytes must not be zeroed before it is filled.
    bytes_.reset(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(size_, 1)))));
    if (!bytes_)
        throw std::bad_alloc();
}

MemorySource::MemorySource(std::span<const uint8_t> bytes)
    : MemorySource(static_cast<int64_t>(bytes.size())) {
    if (!bytes.empty())
        std::memcpy(bytes_.get(), bytes.data(), bytes.size());
}

size_t MemorySource::Read(int64_t at, std::span<uint8_t> into) const {
    if (at < 0 || at >= size_)
        return 0;
    const auto count =
        static_cast<size_t>(std::min<int64_t>(size_ - at, static_cast<int64_t>(into.size())));
    std::memcpy(into.data(), bytes_.get() + at, count);
    return count;
}

std::shared_ptr<MemorySource> MemorySource::Adopting(uint8_t* bytes, int64_t size) {
    std::shared_ptr<MemorySource> source(new MemorySource());
    source->bytes_.reset(bytes);
    source->size_ = std::max<int64_t>(size, 0);
    // A null pointer with size zero is replaced by a one-byte buffer, so Memory() does not return
    // null.
    if (!source->bytes_)
        *source = MemorySource(source->size_);
    return source;
}
