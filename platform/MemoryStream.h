// A growable in-memory byte stream: contents, size and a 64-bit position that may stand past the
// end.
#pragma once

#include "platform/AnsiText.h"
#include "storage/FilePath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TLoadableFile;

class TMemoryStream {
public:
    TMemoryStream() = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    int64_t Size() const { return size_; }
    int64_t Position() const { return position_; }
    // Any offset from 0 on, past the end included; a negative one is taken as 0.
    void SetPosition(int64_t position) { position_ = position < 0 ? 0 : position; }

    // Reads up to count bytes at the position and advances it; at or past the end reads nothing.
    int64_t Read(void* buffer, int64_t count);
    // Writes count bytes at the position and advances it; the stream grows to cover them, any gap
    // between the old end and the position being filled with zeros. Raises EOutOfMemory.
    int64_t Write(const void* buffer, int64_t count);
    bool ReadByte(uint8_t& byte) {
        if (position_ >= size_)
            return false;
        byte = data_.get()[position_++];
        return true;
    }
    void WriteByte(uint8_t byte) { Write(&byte, 1); }

    // Size 0, position 0.
    void Clear();
    // Changes the size; new bytes are zero. The position stays.
    void SetSize(int64_t size);

    // Replaces the contents with the file's bytes as they stood when it was opened, read with one
    // read into a buffer of its size; the position stays. Only a regular file opens. Raises
    // EFOpenError, EFChangedError, EReadError or EOutOfMemory, leaving the stream as it was.
    void LoadFromFile(const TFilePath& path);
    // A path given as an 8-bit text of the system.
    void LoadFromFile(const std::string& path) { LoadFromFile(FilePathFromAnsi(path)); }
    // Replaces the contents with size bytes left for the caller to fill (no zero-fill); the
    // position stays. Raises EOutOfMemory, leaving the stream as it was.
    uint8_t* Allocate(int64_t size);

    // Writes the whole contents to path, keeping the file what it was (see SaveFileSafely);
    // progress, when given, hears the bytes written so far between large writes. Raises
    // EFCreateError or EWriteError; the target then stays as it was (EWriteDamaged when it may
    // not). The stream is only read. Returns what the user should hear of a save that could not
    // keep all of the file's identity; empty when all was kept.
    std::string SaveToFile(const TFilePath& path,
                           const std::function<void(int64_t done)>& progress = {}) const;
    std::string SaveToFile(const std::string& path) const {
        return SaveToFile(FilePathFromAnsi(path));
    }

    // Hands the contents over to the caller, who frees them with std::free; the stream is left
    // empty.
    uint8_t* Release();

    const uint8_t* Memory() const { return data_.get(); }
    uint8_t* Memory() { return data_.get(); }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

    void Reserve(int64_t capacity);
    void LoadUnsized(TLoadableFile& file);
    void Adopt(Buffer data, int64_t size, int64_t capacity);

    Buffer data_;
    int64_t size_ = 0;
    int64_t capacity_ = 0;
    int64_t position_ = 0;
};

// Frees image now when it is small, behind the window otherwise (see the other ReleaseBehind).
void ReleaseBehind(std::unique_ptr<TMemoryStream> image);
