// A source over a file as it lies on disk, read with pread as its bytes are needed and never
// mapped, so that a file another program cuts short under us gives a read error, not a crash.
// The blocks read last are kept, so that moving about one page does not read the disk again.
#pragma once

#include "document/ByteSource.h"

#include <atomic>
#include <cstdint>
#include <map>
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

    // The file, open for reading, for a save that copies the source's bytes file to file.
    int Fd() const { return fd_; }

    // A save is about to write old over these offsets of the very file read here: from now on
    // they are answered from memory, as the source's own bytes. Offsets kept already keep their
    // first bytes, the source's. Safe from any thread.
    void KeepOldBytes(int64_t at, std::span<const uint8_t> old) const;
    // The bytes held so, which a save keeps within bounds.
    int64_t KeptBytes() const;
    // Bracket a save of ours over the file: a change of the file meanwhile is our own.
    void BeginOwnWrite() const { ++ownWrites_; }
    void EndOwnWrite() const { --ownWrites_; }
    bool InOwnWrite() const { return ownWrites_.load() > 0; }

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

    // Lays the kept bytes over what was read into into from at on.
    void LayKept(int64_t at, std::span<uint8_t> into) const;
    mutable std::mutex keptMutex_;
    // Runs of kept bytes by where they start, none overlapping another.
    mutable std::map<int64_t, std::vector<uint8_t>> kept_;
    mutable int64_t keptBytes_ = 0;
    mutable std::atomic<int> ownWrites_{0};
};
