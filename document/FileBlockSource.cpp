#include "document/FileBlockSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// The notices of our own writes are read off, and the file as our save left it (its times, and
// its length, when the save cut or grew it in place) becomes the one looked at from now on. A
// file another program changed before the save began stays refused.
void FileBlockSource::EndOwnWrite() const {
    {
        const std::lock_guard lock(identityMutex_);
        if (writes_ >= 0) {
            char notice[sizeof(inotify_event) + 256];
            while (::read(writes_, notice, sizeof notice) > 0) {
            }
        }
        struct stat status {};
        if (::fstat(fd_, &status) == 0) {
            identity_ = FileIdentity::Of(status);
            onDisk_.store(status.st_size, std::memory_order_release);
        } else {
            changed_.store(true, std::memory_order_release);
        }
    }
    --ownWrites_;
}

FileBlockSource::FileBlockSource(const std::string& path) : path_(path), blocks_(kBlocks) {
    // O_NONBLOCK: opening a pipe or a device must not wait for a writer before it is refused.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    Adopt();
}

FileBlockSource::FileBlockSource(const std::string& path, int descriptor)
    : path_(path), blocks_(kBlocks) {
    fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    Adopt();
}

void FileBlockSource::Adopt() {
    const std::string& path = path_;
    struct stat status {};
    const bool known = ::fstat(fd_, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        const int error = known ? EINVAL : errno;
        ::close(fd_);
        throw std::system_error(error, std::generic_category(), path + " is not a regular file");
    }
    size_ = status.st_size;
    onDisk_ = size_;
    identity_ = FileIdentity::Of(status);
    // Watched through the descriptor, so that the watch is on the very file opened, whatever
    // comes to stand at its path.
    writes_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const std::string opened = "/proc/self/fd/" + std::to_string(fd_);
    if (writes_ >= 0 && ::inotify_add_watch(writes_, opened.c_str(), IN_MODIFY) < 0) {
        ::close(writes_);
        writes_ = -1;
    }
}

FileBlockSource::~FileBlockSource() {
    if (writes_ >= 0)
        ::close(writes_);
    ::close(fd_);
}

// The kernel's notices tell every write, even one whose modification time was put back; where
// there are none, a change of the change time alone is taken for such a write, unless the file's
// links changed with it (a file renamed over this one, or a link made to it, changes the time and
// not a byte). With them, a change time that moved alone is a change of the file's mode, owner or
// attributes, which leaves its bytes as they were.
bool FileBlockSource::Changed() const {
    if (changed_.load(std::memory_order_acquire))
        return true;
    // Our own save is writing: what it changes is answered from the bytes it kept.
    if (InOwnWrite())
        return false;
    return LooksChanged();
}

bool FileBlockSource::ChangedEvenInOwnWrite() const {
    return changed_.load(std::memory_order_acquire) || LooksChanged();
}

bool FileBlockSource::LooksChanged() const {
    bool changed = false;
    if (writes_ >= 0) {
        char notice[sizeof(inotify_event) + 256];
        changed = ::read(writes_, notice, sizeof notice) > 0;
    }
    struct stat status {};
    if (!changed) {
        const std::lock_guard lock(identityMutex_);
        if (::fstat(fd_, &status) != 0) {
            changed = true;
        } else {
            const FileIdentity now = FileIdentity::Of(status);
            changed = !now.SameContents(identity_) ||
                      (writes_ < 0 && now.changedNs != identity_.changedNs &&
                       now.links == identity_.links);
            identity_.changedNs = now.changedNs;
            identity_.links = now.links;
        }
    }
    if (changed)
        changed_.store(true, std::memory_order_release);
    return changed;
}

void FileBlockSource::RefuseIfChanged() const {
    if (Changed())
        throw SourceReadError(path_ + " has changed on disk since it was opened");
}

// The file is looked at on both sides of the read, so that bytes another program wrote while
// they were read are never taken for the file's.
void FileBlockSource::ReadExactly(int64_t at, std::span<uint8_t> into) const {
    RefuseIfChanged();
    ReadFromDisk(at, into);
    RefuseIfChanged();
}

void FileBlockSource::ReadFromDisk(int64_t at, std::span<uint8_t> into) const {
    // Past the length our own save left, the bytes are only those it kept; they are laid over
    // what is read here.
    const int64_t onDisk = onDisk_.load(std::memory_order_acquire);
    const auto stored =
        static_cast<size_t>(std::clamp<int64_t>(onDisk - at, 0, static_cast<int64_t>(into.size())));
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(stored), into.end(), uint8_t{0});
    into = into.first(stored);
    size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done,
                                    static_cast<off_t>(at + static_cast<int64_t>(done)));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            throw SourceReadError("cannot read " + path_ + ": " + std::strerror(errno));
        if (got == 0) {
            changed_.store(true, std::memory_order_release);
            throw SourceReadError(path_ + " is shorter than when it was opened");
        }
        done += static_cast<size_t>(got);
    }
}

// The block of the given index, read now unless it is one of the last ones read; the one used
// longest ago makes room. The caller holds mutex_.
const FileBlockSource::Block& FileBlockSource::Cached(int64_t index) const {
    auto found = std::find_if(blocks_.begin(), blocks_.end(),
                              [index](const Block& block) { return block.index == index; });
    if (found == blocks_.end()) {
        found = std::min_element(blocks_.begin(), blocks_.end(),
                                 [](const Block& a, const Block& b) { return a.used < b.used; });
        if (!found->bytes)
            found->bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(kBlockSize));
        found->index = -1; // until it holds the block whole
        const int64_t start = index * kBlockSize;
        ReadExactly(start, std::span(found->bytes.get(),
                                     static_cast<size_t>(std::min(kBlockSize, size_ - start))));
        found->index = index;
    }
    found->used = ++clock_;
    return *found;
}

size_t FileBlockSource::Read(int64_t at, std::span<uint8_t> into) const {
    if (at < 0 || at >= size_ || into.empty())
        return 0;
    const auto count = static_cast<size_t>(std::min<int64_t>(size_ - at, into.size()));
    // A long read (a whole load, a save's copy, a search) goes straight to the file: through the
    // blocks it would only push out the ones about the page.
    if (count >= static_cast<size_t>(4 * kBlockSize)) {
        ReadAhead(at, static_cast<int64_t>(count));
        ReadExactly(at, into.first(count));
    } else {
        const std::lock_guard lock(mutex_);
        for (size_t done = 0; done < count;) {
            const int64_t offset = at + static_cast<int64_t>(done);
            const Block& block = Cached(offset / kBlockSize);
            const int64_t within = offset % kBlockSize;
            const auto part =
                static_cast<size_t>(std::min<int64_t>(kBlockSize - within, count - done));
            std::memcpy(into.data() + done, block.bytes.get() + within, part);
            done += part;
        }
    }
    LayKept(at, into.first(count));
    return count;
}

// A long read that goes on from the last one, either way, is a pass over the file (a search, a
// save's copy): the kernel is asked for the stretches after it as well, so that they come in
// while this one is looked at, and a disk busy with another program's work gets long requests
// rather than one at a time, each after the last was searched.
void FileBlockSource::ReadAhead(int64_t at, int64_t count) const {
    constexpr int64_t kStretches = 2;
    const int64_t end = at + count;
    const int64_t lastStart = lastLongStart_.exchange(at, std::memory_order_relaxed);
    const int64_t lastEnd = lastLongEnd_.exchange(end, std::memory_order_relaxed);
    // This stretch is read now, or was asked for with the last one.
    int64_t from = 0;
    int64_t to = 0;
    if (at == lastEnd) {
        from = end;
        to = std::min(size_, end + kStretches * count);
    } else if (end == lastStart) {
        from = std::max<int64_t>(0, at - kStretches * count);
        to = at;
    }
    if (from >= to)
        return;
    // Advice only: a kernel that cannot take it reads as it would have.
    (void)::posix_fadvise(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from),
                          POSIX_FADV_WILLNEED);
}

// Only the gaps between the runs kept already are taken: what an earlier save kept is the
// source's byte, while the file now holds what that save wrote.
void FileBlockSource::KeepOldBytes(int64_t at, std::span<const uint8_t> old) const {
    const int64_t end = at + static_cast<int64_t>(old.size());
    const std::lock_guard lock(keptMutex_);
    auto next = kept_.upper_bound(at);
    int64_t from = at;
    if (next != kept_.begin()) {
        const auto before = std::prev(next);
        from = std::max(from, before->first + static_cast<int64_t>(before->second.size()));
    }
    while (from < end) {
        const int64_t to = next == kept_.end() ? end : std::min(end, next->first);
        if (to > from) {
            const auto* first = old.data() + (from - at);
            kept_.emplace(from, std::vector<uint8_t>(first, first + (to - from)));
            keptBytes_ += to - from;
        }
        if (next == kept_.end())
            break;
        from = next->first + static_cast<int64_t>(next->second.size());
        ++next;
    }
}

int64_t FileBlockSource::KeptBytes() const {
    const std::lock_guard lock(keptMutex_);
    return keptBytes_;
}

void FileBlockSource::LayKept(int64_t at, std::span<uint8_t> into) const {
    const int64_t end = at + static_cast<int64_t>(into.size());
    const std::lock_guard lock(keptMutex_);
    if (kept_.empty())
        return;
    auto run = kept_.upper_bound(at);
    if (run != kept_.begin())
        --run;
    for (; run != kept_.end() && run->first < end; ++run) {
        const int64_t from = std::max(at, run->first);
        const int64_t to = std::min(end, run->first + static_cast<int64_t>(run->second.size()));
        if (from < to)
            std::memcpy(into.data() + (from - at), run->second.data() + (from - run->first),
                        static_cast<size_t>(to - from));
    }
}
