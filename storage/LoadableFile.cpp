/*
 * Opens a regular file and reads it while watching for changes made by others. The constructor
 * records size, modification time and identity from the descriptor and sets a watch for writes;
 * Read then moves through the file, and the two Refuse calls compare its present state with that
 * record once reading is over. ReadUnsized is the way for files whose size says nothing, built on
 * Read alone.
 */
#include "storage/LoadableFile.h"

#include "storage/Exceptions.h"
#include "storage/SystemReason.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int64_t ModifiedNs(const struct stat& info) {
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}
} // namespace

TLoadableFile::TLoadableFile(const TFilePath& path) : path_(path) {
    // Opening a FIFO waits for a writer, and opening some devices acts on them, so what is not a
    // regular file is refused before it is opened; the check after opening closes the race.
    struct stat info {};
    if (::stat(path.Native().c_str(), &info) != 0)
        throw EFOpenError(path.Display(), SystemReason(errno));
    if (!S_ISREG(info.st_mode))
        throw EFOpenError(path.Display(), NotAFileReason(info.st_mode));
    // If a FIFO has taken the name since the check, O_NONBLOCK makes the open return at once
    // instead of waiting for a writer.
    file_.Reset(::open(path.Native().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file_.Valid() || ::fstat(file_.Get(), &info) != 0)
        throw EFOpenError(path.Display(), SystemReason(errno));
    if (!S_ISREG(info.st_mode))
        throw EFOpenError(path.Display(), NotAFileReason(info.st_mode));
    size_ = info.st_size;
    modifiedNs_ = ModifiedNs(info);
    identity_ = FileIdentity::Of(info);
    // Watched through the descriptor, so that the watch is on the very file opened.
    writes_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    const std::string opened = "/proc/self/fd/" + std::to_string(file_.Get());
    // Without a watch the file still loads; RefuseIfChanged then goes by size and modification
    // time alone.
    if (writes_.Valid() && ::inotify_add_watch(writes_.Get(), opened.c_str(), IN_MODIFY) < 0)
        writes_.Reset(-1);
}

TUnsizedBytes ReadUnsized(TLoadableFile& file) {
    constexpr int64_t kUnsizedReadLimit = int64_t{64} << 20;
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    int64_t capacity = int64_t{64} * 1024;
    std::unique_ptr<uint8_t, Free> buffer(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity))));
    if (!buffer)
        throw EOutOfMemory();
    int64_t size = 0;
    for (;;) {
        size += file.Read(buffer.get() + size, capacity - size);
        // Only a read that leaves room proves the end. A 100 KiB file fills the first 64 KiB, then
        // gives 36 more into a buffer of 128 and stops; one of exactly 64 KiB needs a second read
        // that returns nothing.
        if (size < capacity)
            break;
        if (capacity >= kUnsizedReadLimit)
            throw EReadError();
        // When realloc fails, the old block is still owned by buffer and freed by the throw. When
        // it succeeds, the old pointer is dead, so it is released rather than freed again.
        void* grown = std::realloc(buffer.get(), static_cast<size_t>(capacity * 2));
        if (!grown)
            throw EOutOfMemory();
        (void)buffer.release();
        buffer.reset(static_cast<uint8_t*>(grown));
        capacity *= 2;
    }
    return {buffer.release(), size, capacity};
}

FileIdentity TLoadableFile::IdentityNow() const {
    struct stat info {};
    return ::fstat(file_.Get(), &info) == 0 ? FileIdentity::Of(info) : FileIdentity{};
}

int64_t TLoadableFile::Read(uint8_t* into, int64_t count) {
    const int64_t n = ReadFully(file_.Get(), into, count);
    if (n < 0)
        throw EReadError();
    return n;
}

void TLoadableFile::RefuseIfShrunk() const {
    struct stat info {};
    // Growth passes, while a file that can no longer be looked at counts as changed.
    if (::fstat(file_.Get(), &info) != 0 || info.st_size < size_)
        throw EFChangedError(path_.Display());
}

void TLoadableFile::RefuseIfChanged() const {
    // A kernel file (size 0) changes as it likes and is read as it comes.
    if (size_ == 0)
        return;
    struct stat info {};
    if (::fstat(file_.Get(), &info) != 0 || info.st_size != size_ ||
        ModifiedNs(info) != modifiedNs_)
        throw EFChangedError(path_.Display());
    char notice[sizeof(inotify_event) + 256];
    // The descriptor does not block, so with no notice waiting the read fails at once and the file
    // passes. Reading takes notices off the queue, so a repeated call may not see a write already
    // reported.
    if (writes_.Valid() && ::read(writes_.Get(), notice, sizeof notice) > 0)
        throw EFChangedError(path_.Display());
}
