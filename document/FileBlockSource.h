// A source over a file as it lies on disk, read with pread as its bytes are needed and never
// mapped, so that a file another program cuts short under us gives a read error, not a crash.
// The blocks read last are kept, so that moving about one page does not read the disk again.
//
// The bytes read must be the file's as it was opened: before and after every read from the disk
// the open file is looked at (its device, inode, size, modification and change times, and the
// kernel's notices of writes to it), and once it has changed the source reads nothing more from
// it. Another file renamed into its place changes nothing: the open file's bytes stay whole.
#pragma once

#include "document/ByteSource.h"
#include "document/FileIdentity.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct stat;

class FileBlockSource : public ByteSource {
public:
    static constexpr int64_t kBlockSize = int64_t{64} << 10;
    static constexpr int kBlocks = 16;

    // Opens path for reading; its size is the file's now. Raises std::system_error when the file
    // cannot be opened or is not a regular file (a folder, a device, a pipe).
    explicit FileBlockSource(const std::string& path);
    // The same over descriptor, a file already open for reading at path, which the source takes
    // a descriptor of its own of; raises as the other does.
    FileBlockSource(const std::string& path, int descriptor);
    ~FileBlockSource() override;
    const FileBlockSource* File() const override { return this; }
    FileBlockSource(const FileBlockSource&) = delete;
    FileBlockSource& operator=(const FileBlockSource&) = delete;

    int64_t Size() const override { return size_; }
    // Raises SourceReadError when the file gives an error, ends before Size() or is no longer
    // the one opened. The blocks already read stay readable.
    size_t Read(int64_t at, std::span<uint8_t> into) const override;

    // Looks at the open file now: whether another program has written to it, cut it or grown it
    // since it was opened. Once true, it stays true, and no read reaches the disk again.
    bool Changed() const;
    // The same look, taken within our own write too: for a save that has not itself written to
    // the file, any write meanwhile is another program's.
    bool ChangedEvenInOwnWrite() const;
    const std::string& Path() const { return path_; }

    // The file, open for reading, for a save that copies the source's bytes file to file.
    int Fd() const { return fd_; }

    // A save is about to write old over these offsets of the very file read here: from now on
    // they are answered from memory, as the source's own bytes. Offsets kept already keep their
    // first bytes, the source's. Safe from any thread.
    void KeepOldBytes(int64_t at, std::span<const uint8_t> old) const;
    // The bytes held so, which a save keeps within bounds.
    int64_t KeptBytes() const;
    // Bracket a save of ours over the file: a change of the file meanwhile is our own.
    // Meanwhile the file's changes are not taken for another program's; at the end the file
    // as the save left it is the one the source reads.
    void BeginOwnWrite() const { ++ownWrites_; }
    void EndOwnWrite() const;
    bool InOwnWrite() const { return ownWrites_.load() > 0; }

private:
    struct Block {
        int64_t index = -1;
        uint64_t used = 0;
        std::unique_ptr<uint8_t[]> bytes;
    };
    // Reads exactly into.size() bytes from at on, from the file as it was opened.
    void ReadExactly(int64_t at, std::span<uint8_t> into) const;
    void ReadFromDisk(int64_t at, std::span<uint8_t> into) const;
    void RefuseIfChanged() const;
    bool LooksChanged() const;
    const Block& Cached(int64_t index) const;
    void ReadAhead(int64_t at, int64_t count) const;
    // Takes fd_ as the file read, once it is known to be a regular file.
    void Adopt();

    int fd_ = -1;
    // The kernel's notices of writes to the open file, or -1 when it gives none: any write, even
    // one within the tick of the clock that stamps the file's times.
    int writes_ = -1;
    int64_t size_ = 0;
    std::string path_;
    mutable std::mutex identityMutex_;
    mutable FileIdentity identity_;
    // The file's length as our last save left it (the source's own length until one cuts or
    // grows the file in place).
    mutable std::atomic<int64_t> onDisk_{0};
    mutable std::atomic<bool> changed_{false};
    mutable std::mutex mutex_;
    mutable std::vector<Block> blocks_;
    mutable uint64_t clock_ = 0;
    // Where the last long read began and ended, to tell a pass over the file.
    mutable std::atomic<int64_t> lastLongStart_{-1};
    mutable std::atomic<int64_t> lastLongEnd_{-1};

    // Lays the kept bytes over what was read into into from at on.
    void LayKept(int64_t at, std::span<uint8_t> into) const;
    mutable std::mutex keptMutex_;
    // Runs of kept bytes by where they start, none overlapping another.
    mutable std::map<int64_t, std::vector<uint8_t>> kept_;
    mutable int64_t keptBytes_ = 0;
    mutable std::atomic<int> ownWrites_{0};
};
