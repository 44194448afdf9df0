// A source over a file as it lies on disk, read with pread as its bytes are needed and never
// mapped, so that a file another program cuts short under us gives a read error, not a crash.
// The blocks read last are kept, so that moving about one page does not read the disk again.
#pragma once

#include "document/ByteSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class FileBlockSource : public ByteSource {
public:
    static constexpr int64_t kBlockSize = int64_t{64} << 10;
    static constexpr int kBlocks = 16;

    // Opens path for reading; its size is the file's now. Raises std::system_error when the file
    // cannot be opened or is not a regular file (a folder, a device, a pipe).
    explicit FileBlockSource(const std::string& path);
    ~FileBlockSource() override;
    FileBlockSource(const FileBlockSource&) = delete;
    FileBlockSource& operator=(const FileBlockSource&) = delete;

    int64_t Size() const override { return size_; }
    // Raises SourceReadError when the file gives an error or ends before Size().
    size_t Read(int64_t at, std::span<uint8_t> into) const override;

private:
    struct Block {
        int64_t index = -1;
        uint64_t used = 0;
        std::unique_ptr<uint8_t[]> bytes;
    };
    // Reads exactly into.size() bytes from at on.
    void ReadExactly(int64_t at, std::span<uint8_t> into) const;
    const Block& Cached(int64_t index) const;

    int fd_ = -1;
    int64_t size_ = 0;
    std::string path_;
    mutable std::mutex mutex_;
    mutable std::vector<Block> blocks_;
    mutable uint64_t clock_ = 0;
};
