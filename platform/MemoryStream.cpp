/*
 * Holds a growable block of bytes with a read and write position, and fills it from a file or
 * saves it to one. The block comes from malloc throughout, since Reserve grows it with realloc and
 * FreeDeleter frees it. Loading builds a separate buffer and hands it to Adopt only once the
 * reading has succeeded, so a failed load leaves the old contents in place.
 */
#include "platform/MemoryStream.h"

#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"
#include "storage/LoadableFile.h"
#include "storage/ReleaseBehind.h"
#include "storage/SafeSave.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

void TMemoryStream::FreeDeleter::operator()(uint8_t* p) const {
    std::free(p);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // The position can lie past the end, because SetSize does not move it when it shrinks the
    // stream; such a read gives 0 bytes.
    if (count <= 0 || position_ >= size_)
        return 0;
    const int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_.get() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    // No stream can reach past the largest offset; refuse before the end overflows.
    if (count > std::numeric_limits<int64_t>::max() - position_)
        throw EOutOfMemory();
    const int64_t end = position_ + count;
    // A position past the end leaves a gap, which SetSize fills with zeros: with size 10 and
    // position 20, writing 5 bytes makes the size 25 and clears bytes 10 to 19.
    if (end > size_)
        SetSize(end);
    std::memcpy(data_.get() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::Clear() {
    data_.reset();
    size_ = capacity_ = position_ = 0;
}

void TMemoryStream::SetSize(int64_t size) {
    size = std::max<int64_t>(size, 0);
    // Growing by at least half keeps many small writes from copying the block each time: at
    // capacity 100, size 101 reserves 150, while size 400 reserves 400.
    if (size > capacity_)
        Reserve(std::max(size, capacity_ + capacity_ / 2));
    // Needed even within the capacity, where bytes from before an earlier shrink may remain.
    if (size > size_)
        std::memset(data_.get() + size_, 0, static_cast<size_t>(size - size_));
    size_ = size;
}

void TMemoryStream::Reserve(int64_t capacity) {
    // On failure realloc leaves the old block valid and data_ still owns it. On success the old
    // pointer is dead, so it is released first; reset alone would free it again.
    void* grown = std::realloc(data_.get(), static_cast<size_t>(capacity));
    if (!grown)
        throw EOutOfMemory();
    (void)data_.release();
    data_.reset(static_cast<uint8_t*>(grown));
    capacity_ = capacity;
}

void TMemoryStream::Adopt(Buffer data, int64_t size, int64_t capacity) {
    data_ = std::move(data);
    size_ = size;
    capacity_ = capacity;
}

uint8_t* TMemoryStream::Allocate(int64_t size) {
    size = std::max<int64_t>(size, 0);
    // At least one byte is asked for, since malloc(0) may return null and would pass for a lack of
    // memory.
    Buffer buffer(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(size, 1)))));
    if (!buffer)
        throw EOutOfMemory();
    Adopt(std::move(buffer), size, size);
    return data_.get();
}

void TMemoryStream::LoadFromFile(const TFilePath& path) {
    // A file another program writes to while it is read is read again, a few times, since a
    // small file is read in a moment; what stays a mix of two versions is refused.
    constexpr int kReadings = 3;
    for (int reading = 1;; ++reading) {
        TLoadableFile file(path);
        // A size of 0 does not prove the file empty, so it is read without relying on the size.
        if (file.Size() == 0) {
            LoadUnsized(file);
            return;
        }
        // One read into a buffer of the size taken at the opening.
        Buffer buffer(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(file.Size()))));
        if (!buffer)
            throw EOutOfMemory();
        const int64_t size = file.Read(buffer.get(), file.Size());
        if (size < file.Size())
            file.RefuseIfShrunk();
        try {
            file.RefuseIfChanged();
        } catch (const EFChangedError&) {
            // The first two readings that find a change start over with the file opened anew, so
            // its size is taken again; the third passes the exception on.
            if (reading < kReadings)
                continue;
            throw;
        }
        Adopt(std::move(buffer), size, file.Size());
        return;
    }
}

void TMemoryStream::LoadUnsized(TLoadableFile& file) {
    const TUnsizedBytes read = ReadUnsized(file);
    Adopt(Buffer(read.bytes), read.size, read.capacity);
}

std::string TMemoryStream::SaveToFile(const TFilePath& path,
                                      const std::function<void(int64_t done)>& progress) const {
    return SaveFileSafely(path, data_.get(), size_, progress);
}

// The caller now owns the block and must free it with std::free; the stream is left empty and
// usable.
uint8_t* TMemoryStream::Release() {
    uint8_t* bytes = data_.release();
    size_ = capacity_ = position_ = 0;
    return bytes;
}

void ReleaseBehind(std::unique_ptr<TMemoryStream> image) {
    if (!image || image->Size() <= BackgroundLimits().readInOneGo) {
        image.reset();
        return;
    }
    // Address and size are taken before the move, after which image is null. A null or small image
    // never gets here, having been freed at once above.
    uint8_t* memory = image->Memory();
    const int64_t size = image->Size();
    ReleaseBehind(std::shared_ptr<void>(std::move(image)), memory, size);
}
