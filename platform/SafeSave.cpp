#include "platform/SafeSave.h"

#include "platform/Exceptions.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIdentity.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostHops = 40;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A path that reaches the file open as fd, for the calls that take only paths.
std::string PathThrough(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The absolute path of an open folder, as the kernel names it.
std::string PathOf(int fd) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = ::readlink(PathThrough(fd).c_str(), buffer.data(), buffer.size());
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Whether name in folder is still the file open as fd.
bool StillNamed(int folder, const std::string& name, int fd) {
    struct stat named {};
    struct stat opened {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &opened) == 0 && SameFile(named, opened);
}

// Where a save lands: an open folder and a name in it that is no symlink, and the file there.
struct TTarget {
    TFileDescriptor folder;
    std::string name;
    // The existing file, opened as a path only (O_PATH), or none when the name is free.
    TFileDescriptor file;
    struct stat info {};
    // Whether a symlink led here, so that the file written is not the path the user named.
    bool followed = false;

    bool Exists() const { return file.Valid(); }
    std::string Shown(const TFilePath& path) const {
        return followed ? TFilePath::FromNative(JoinPath(PathOf(folder.Get()), name)).Display()
                        : path.Display();
    }
};

// The kernel's rule for protected symlinks, kept here too, since a system may leave it off: a
// link in a shared sticky folder is followed only when it is the user's own or the folder owner's.
// Otherwise another user could lead a save into any file the user may write.
bool PlantedByAnother(const struct stat& folder, const struct stat& link) {
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
           link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// Finds where a write through path lands. The kernel walks the folders; a link at the end is
// opened itself (O_PATH | O_NOFOLLOW), so that its owner and its text belong to one and the same
// link, and is followed from the folder it stands in. False with errno set when the path leads
// nowhere a save may go.
bool Locate(const std::string& path, TTarget& target) {
    std::string name = NameOf(path);
    target.folder.Reset(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int hop = 0;; ++hop) {
        if (!target.folder.Valid())
            return false;
        if (name.empty() || name == "." || name == "..") {
            errno = EISDIR;
            return false;
        }
        target.name = name;
        target.file.Reset(
            ::openat(target.folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!target.file.Valid())
            return errno == ENOENT;
        if (::fstat(target.file.Get(), &target.info) != 0)
            return false;
        if (!S_ISLNK(target.info.st_mode))
            return true;
        struct stat folderInfo {};
        if (hop == kMostHops || ::fstat(target.folder.Get(), &folderInfo) != 0) {
            errno = ELOOP;
            return false;
        }
        if (PlantedByAnother(folderInfo, target.info)) {
            errno = EACCES;
            return false;
        }
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t n = ::readlinkat(target.file.Get(), "", text.data(), text.size());
        if (n <= 0 || static_cast<size_t>(n) == text.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(text.data(), static_cast<size_t>(n));
        target.file.Reset(-1);
        target.followed = true;
        name = NameOf(next);
        target.folder.Reset(::openat(target.folder.Get(), FolderOf(next).c_str(),
                                     O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
}

// The names a save gives its files: "." NAME "." eight hex digits SUFFIX.
constexpr size_t kRandomDigits = 8;

bool IsSaveFileName(const char* name, const char* suffix) {
    const size_t length = std::strlen(name);
    const size_t suffixLength = std::strlen(suffix);
    const size_t tail = 1 + kRandomDigits + suffixLength;
    if (length < 2 + tail || name[0] != '.' ||
        std::strcmp(name + length - suffixLength, suffix) != 0 || name[length - tail] != '.')
        return false;
    for (size_t at = length - tail + 1; at < length - suffixLength; ++at) {
        if (!std::isdigit(static_cast<unsigned char>(name[at])) &&
            (name[at] < 'a' || name[at] > 'f'))
            return false;
    }
    return true;
}

// A new file beside others of the folder, named after name with a random part, and locked for
// as long as it is open, so that the sweep of ended saves' files passes it by; -1 with errno set
// when none can be made. The mode is taken through the umask and the folder's default ACL.
int CreateUnique(int folder, const std::string& name, const char* suffix, mode_t mode,
                 std::string& created) {
    // Room for the additions within the longest name a folder takes.
    const std::string stem = "." + name.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomDigits / 2] = {};
        if (::getrandom(random, sizeof random, 0) != sizeof random)
            return -1;
        char part[kRandomDigits + 1];
        std::snprintf(part, sizeof part, "%02x%02x%02x%02x", random[0], random[1], random[2],
                      random[3]);
        created = stem + part + suffix;
        TFileDescriptor fd(::openat(folder, created.c_str(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.Valid()) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // A file system without locks has no sweep to fear from another Orlimo either.
        const bool locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && StillNamed(folder, created, fd.Get()))
            return fd.Release();
        // A sweep took the file between its making and its lock.
        if (StillNamed(folder, created, fd.Get()))
            (void)::unlinkat(folder, created.c_str(), 0);
    }
    errno = EEXIST;
    return -1;
}

// Removes the files of one kind that ended saves left in folder: names a save makes, regular
// files owned by the user, that no running save holds locked.
void RemoveLeftovers(int folder, const char* suffix) {
    TFileDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* entries = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
    if (!entries)
        return;
    (void)listing.Release();
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(entries)) {
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) ||
            !IsSaveFileName(entry->d_name, suffix))
            continue;
        TFileDescriptor file(::openat(folder, entry->d_name,
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != user || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (StillNamed(folder, entry->d_name, file.Get()))
            (void)::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

// A file made for the save that goes away with the scope unless it is kept.
class TScratchFile {
public:
    ~TScratchFile() {
        file.Close();
        if (!name.empty() && !kept)
            (void)::unlinkat(folder.Get(), name.c_str(), 0);
        // Only now, with the name gone, may a sweep see the file unlocked.
        lock.Close();
    }
    bool Create(int inFolder, const std::string& after, const char* suffix, mode_t mode) {
        folder.Reset(::fcntl(inFolder, F_DUPFD_CLOEXEC, 0));
        file.Reset(folder.Valid() ? CreateUnique(folder.Get(), after, suffix, mode, name) : -1);
        if (!file.Valid()) {
            name.clear();
            return false;
        }
        // The lock lives with the open file, which this copy keeps open after file is closed.
        lock.Reset(::fcntl(file.Get(), F_DUPFD_CLOEXEC, 0));
        return true;
    }
    std::string Shown() const {
        return TFilePath::FromNative(JoinPath(PathOf(folder.Get()), name)).Display();
    }

    TFileDescriptor folder;
    TFileDescriptor file;
    TFileDescriptor lock;
    std::string name;
    bool kept = false;
};

bool CopyByKernel(int from, int to, int64_t end, loff_t& in, loff_t& out) {
    while (in < end) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(end - in), 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n == 0)
            return false; // the source ended early
        // No copying inside the kernel between these two files: the caller copies through a buffer.
        return errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
    }
    return true;
}

// Copies count bytes from one file at fromOffset onto another at toOffset.
bool CopyContents(int from, int64_t fromOffset, int to, int64_t toOffset, int64_t count) {
    loff_t in = fromOffset;
    loff_t out = toOffset;
    const int64_t end = fromOffset + count;
    if (!CopyByKernel(from, to, end, in, out))
        return false;
    std::vector<uint8_t> buffer(in < end ? 1 << 20 : 0);
    while (in < end) {
        const ssize_t n =
            ::pread(from, buffer.data(),
                    std::min<size_t>(buffer.size(), static_cast<size_t>(end - in)), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !WriteFully(to, buffer.data(), n, out, {}))
            return false;
        in += n;
        out += n;
    }
    return true;
}

// Where a copy of the old contents can go when the file's own folder takes no new file.
std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (cache && cache[0] == '/')
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        folder = std::string(home) + "/.cache";
    else
        return {};
    (void)::mkdir(folder.c_str(), 0700);
    folder += "/orlimo";
    (void)::mkdir(folder.c_str(), 0700);
    return folder;
}

// The in-place save's journal, ".NAME.XXXXXXXX.bak": the old bytes of each stretch of the file
// that the save changes (or cuts off), then a trailer naming the file, its identity, its old size,
// the stretches and the state of the save, so that a save that ended part-way (the program killed
// or crashed) is rolled back at the next start or at the next open of the file. Only what differs
// is copied aside and written, so that a save of a few edits costs a read of the file, not two
// writes of it. A journal beside the file is pointed to from the cache folder
// (".NAME.XXXXXXXX.ptr", holding the journal's path), so that the next start finds it. The
// trailer ends in its own length and a mark, so that it is found from the end; a journal without
// one is unfinished, and its save had not yet touched the file.
constexpr char kJournalMagic[] = "orlimo-save-journal 2\nstate ";
constexpr char kJournalMark[] = "ORLIMOJ\n";
constexpr size_t kJournalEnd = 8 + sizeof kJournalMark - 1; // the length in hex, and the mark
constexpr size_t kLongestTrailer = 65536;
enum : char { kSaving = 'S', kSaved = 'D' };

// The files are compared in blocks of this size; a changed block is a stretch, or part of one.
constexpr int64_t kCompareBlock = int64_t{64} << 10;
// More stretches than this are taken as one, from the first to the end of the last.
constexpr size_t kMostStretches = 512;

struct TStretch {
    int64_t offset = 0;
    int64_t length = 0;
};

struct TJournal {
    char state = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    mode_t mode = 0;
    std::vector<TStretch> stretches;
    std::string path;
    // Where the state byte stands in the journal.
    int64_t stateAt = 0;

    int64_t Kept() const {
        int64_t kept = 0;
        for (const TStretch& stretch : stretches)
            kept += stretch.length;
        return kept;
    }
    // Whether the journal holds every old byte, so that it is a copy of the whole old file.
    bool Whole() const {
        return size == 0 || (stretches.size() == 1 && stretches[0].length == size);
    }
};

int64_t ReadAt(int fd, uint8_t* into, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(fd, into + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

// The stretches of the old file (open as fd, of size oldSize) that the new bytes change, and
// the part the new size cuts off; false when the old file cannot be read.
bool ChangedStretches(int fd, int64_t oldSize, const uint8_t* bytes, int64_t count,
                      std::vector<TStretch>& stretches) {
    const auto add = [&](int64_t offset, int64_t length) {
        if (!stretches.empty() && stretches.back().offset + stretches.back().length == offset)
            stretches.back().length += length;
        else
            stretches.push_back({offset, length});
    };
    std::vector<uint8_t> buffer(size_t{1} << 20);
    const int64_t common = std::min(oldSize, count);
    for (int64_t at = 0; at < common;) {
        const int64_t piece = std::min(static_cast<int64_t>(buffer.size()), common - at);
        if (ReadAt(fd, buffer.data(), piece, at) != piece)
            return false;
        for (int64_t block = 0; block < piece; block += kCompareBlock) {
            const int64_t length = std::min(kCompareBlock, piece - block);
            if (std::memcmp(buffer.data() + block, bytes + at + block,
                            static_cast<size_t>(length)) != 0)
                add(at + block, length);
        }
        at += piece;
    }
    if (oldSize > count)
        add(count, oldSize - count);
    if (stretches.size() > kMostStretches) {
        const TStretch first = stretches.front();
        const TStretch last = stretches.back();
        stretches = {{first.offset, last.offset + last.length - first.offset}};
    }
    return true;
}

std::string JournalTrailer(const std::string& path, const struct stat& info,
                           const std::vector<TStretch>& stretches) {
    char fields[200];
    std::snprintf(
        fields, sizeof fields, "%c\ndevice %llu\ninode %llu\nsize %lld\nmode %o\nstretches %zu\n",
        kSaving, static_cast<unsigned long long>(info.st_dev),
        static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
        static_cast<unsigned>(info.st_mode & 07777), stretches.size());
    std::string trailer = kJournalMagic + std::string(fields);
    for (const TStretch& stretch : stretches) {
        std::snprintf(fields, sizeof fields, "%lld %lld\n", static_cast<long long>(stretch.offset),
                      static_cast<long long>(stretch.length));
        trailer += fields;
    }
    trailer += "path " + std::to_string(path.size()) + "\n" + path + "\n";
    char end[9];
    std::snprintf(end, sizeof end, "%08zx", trailer.size() + kJournalEnd);
    return trailer + end + kJournalMark;
}

// Reads "NAME VALUE\n" fields and "A B\n" pairs off the front of a trailer.
class TTrailerReader {
public:
    explicit TTrailerReader(const std::string& text, size_t at) : text_(text), at_(at) {}
    bool Field(const char* name, unsigned long long& value, int base = 10) {
        const size_t length = std::strlen(name);
        if (text_.compare(at_, length, name) != 0 || text_[at_ + length] != ' ')
            return false;
        at_ += length + 1;
        return Number(value, base) && Take('\n');
    }
    bool Pair(unsigned long long& a, unsigned long long& b) {
        return Number(a, 10) && Take(' ') && Number(b, 10) && Take('\n');
    }
    bool Bytes(size_t count, std::string& into) {
        if (at_ + count > text_.size())
            return false;
        into = text_.substr(at_, count);
        at_ += count;
        return Take('\n');
    }
    bool AtEnd() const { return at_ == text_.size(); }

private:
    bool Number(unsigned long long& value, int base) {
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        errno = 0;
        if (!std::isxdigit(static_cast<unsigned char>(*start)))
            return false;
        value = std::strtoull(start, &end, base);
        if (errno != 0 || end == start)
            return false;
        at_ += static_cast<size_t>(end - start);
        return true;
    }
    bool Take(char c) {
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }

    const std::string& text_;
    size_t at_;
};

bool ReadJournal(int fd, int64_t fileSize, TJournal& journal) {
    char end[kJournalEnd + 1] = {};
    if (fileSize < static_cast<int64_t>(kJournalEnd) ||
        ReadAt(fd, reinterpret_cast<uint8_t*>(end), kJournalEnd,
               fileSize - static_cast<int64_t>(kJournalEnd)) != static_cast<int64_t>(kJournalEnd) ||
        std::strcmp(end + 8, kJournalMark) != 0)
        return false;
    end[8] = '\0';
    char* parsed = nullptr;
    const unsigned long length = std::strtoul(end, &parsed, 16);
    if (parsed != end + 8 || length > static_cast<unsigned long>(fileSize) ||
        length > kLongestTrailer || length < sizeof kJournalMagic + kJournalEnd)
        return false;
    const int64_t start = fileSize - static_cast<int64_t>(length);
    std::string trailer(length - kJournalEnd, '\0');
    if (ReadAt(fd, reinterpret_cast<uint8_t*>(trailer.data()), static_cast<int64_t>(trailer.size()),
               start) != static_cast<int64_t>(trailer.size()) ||
        trailer.compare(0, sizeof kJournalMagic - 1, kJournalMagic) != 0 ||
        trailer[sizeof kJournalMagic] != '\n')
        return false;
    const size_t stateAt = sizeof kJournalMagic - 1;
    TTrailerReader reader(trailer, stateAt + 2);
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long size = 0;
    unsigned long long mode = 0;
    unsigned long long count = 0;
    unsigned long long pathLength = 0;
    if (!reader.Field("device", device) || !reader.Field("inode", inode) ||
        !reader.Field("size", size) || !reader.Field("mode", mode, 8) ||
        !reader.Field("stretches", count) || count > kMostStretches + 1)
        return false;
    journal.stretches.clear();
    for (unsigned long long i = 0; i < count; ++i) {
        unsigned long long offset = 0;
        unsigned long long stretch = 0;
        if (!reader.Pair(offset, stretch) || offset + stretch > size)
            return false;
        journal.stretches.push_back({static_cast<int64_t>(offset), static_cast<int64_t>(stretch)});
    }
    if (!reader.Field("path", pathLength) || !reader.Bytes(pathLength, journal.path) ||
        !reader.AtEnd())
        return false;
    journal.state = trailer[stateAt];
    journal.device = device;
    journal.inode = inode;
    journal.size = static_cast<int64_t>(size);
    journal.mode = static_cast<mode_t>(mode & 07777);
    journal.stateAt = start + static_cast<int64_t>(stateAt);
    return journal.Kept() == start;
}

bool MarkJournal(int fd, const TJournal& journal, char state) {
    return ::pwrite(fd, &state, 1, journal.stateAt) == 1;
}

TFileDescriptor OpenCacheFolder() {
    const std::string cache = CacheFolder();
    return TFileDescriptor(
        cache.empty() ? -1 : ::open(cache.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The old bytes of the stretches and the trailer, on the disk before the file is touched; and,
// for a journal beside the file, the pointer that the next start finds it by (where the cache
// takes one).
void MakeJournal(const TTarget& target, const std::string& shown, int old, const struct stat& info,
                 const std::vector<TStretch>& stretches, TScratchFile& journal,
                 TScratchFile& pointer, TJournal& written) {
    const TFileDescriptor cache = OpenCacheFolder();
    const bool beside = journal.Create(target.folder.Get(), target.name, ".bak", 0600);
    if (!beside && (!cache.Valid() || !journal.Create(cache.Get(), target.name, ".bak", 0600)))
        throw EFCreateError(shown);
    int64_t at = 0;
    for (const TStretch& stretch : stretches) {
        if (!CopyContents(old, stretch.offset, journal.file.Get(), at, stretch.length))
            throw EWriteError();
        at += stretch.length;
    }
    const std::string trailer =
        JournalTrailer(JoinPath(PathOf(target.folder.Get()), target.name), info, stretches);
    if (!WriteFully(journal.file.Get(), reinterpret_cast<const uint8_t*>(trailer.data()),
                    static_cast<int64_t>(trailer.size()), at, {}) ||
        ::fsync(journal.file.Get()) != 0 ||
        !ReadJournal(journal.file.Get(), at + static_cast<int64_t>(trailer.size()), written))
        throw EWriteError();
    if (!beside || !cache.Valid() || !pointer.Create(cache.Get(), target.name, ".ptr", 0600))
        return;
    const std::string path = JoinPath(PathOf(journal.folder.Get()), journal.name);
    if (!WriteFully(pointer.file.Get(), reinterpret_cast<const uint8_t*>(path.data()),
                    static_cast<int64_t>(path.size()), 0, {}) ||
        ::fsync(pointer.file.Get()) != 0)
        throw EWriteError();
}

// Puts the journal's old bytes back into the file open as fd.
bool RollBack(int journalFd, const TJournal& journal, int fd) {
    if (::ftruncate(fd, journal.size) != 0)
        return false;
    int64_t at = 0;
    for (const TStretch& stretch : journal.stretches) {
        if (!CopyContents(journalFd, at, fd, stretch.offset, stretch.length))
            return false;
        at += stretch.length;
    }
    return ::fsync(fd) == 0;
}

// When a file cannot be rolled back, its old contents are kept as a plain copy under a name of
// their own (".NAME.XXXXXXXX.old", which no sweep removes) beside the journal: the journal itself,
// when it holds them all; else the file's unchanged bytes (file, open for reading, or -1 when it
// is not the file any more) with the journal's laid over them. The copy's path, or empty when none
// could be made; the journal goes once the copy stands.
std::string KeepOldContents(int folder, const std::string& name, int journalFd,
                            const TJournal& journal, int file) {
    const std::string kept = name.substr(0, name.size() - 4) + ".old";
    if (journal.Whole()) {
        if (::ftruncate(journalFd, journal.size) != 0 || ::fsync(journalFd) != 0 ||
            ::renameat2(folder, name.c_str(), folder, kept.c_str(), RENAME_NOREPLACE) != 0)
            return {};
        return JoinPath(PathOf(folder), kept);
    }
    if (file < 0)
        return {};
    TFileDescriptor copy(
        ::openat(folder, kept.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat now {};
    if (!copy.Valid() || ::fstat(file, &now) != 0)
        return {};
    int64_t at = 0;
    bool made =
        CopyContents(file, 0, copy.Get(), 0, std::min<int64_t>(now.st_size, journal.size)) &&
        ::ftruncate(copy.Get(), journal.size) == 0;
    for (const TStretch& stretch : journal.stretches) {
        made = made && CopyContents(journalFd, at, copy.Get(), stretch.offset, stretch.length);
        at += stretch.length;
    }
    if (!made || ::fsync(copy.Get()) != 0) {
        (void)::unlinkat(folder, kept.c_str(), 0);
        return {};
    }
    (void)::unlinkat(folder, name.c_str(), 0);
    return JoinPath(PathOf(folder), kept);
}

// Writes the new bytes over the changed stretches and past the old end, telling progress the
// offset reached.
bool WriteStretches(int fd, const std::vector<TStretch>& stretches, int64_t oldSize,
                    const uint8_t* bytes, int64_t count, const TSaveProgress& progress) {
    std::vector<TStretch> writes;
    for (const TStretch& stretch : stretches) {
        if (stretch.offset < count)
            writes.push_back({stretch.offset, std::min(stretch.length, count - stretch.offset)});
    }
    if (count > oldSize) {
        if (!writes.empty() && writes.back().offset + writes.back().length == oldSize)
            writes.back().length += count - oldSize;
        else
            writes.push_back({oldSize, count - oldSize});
    }
    for (const TStretch& write : writes) {
        const auto told = [&](int64_t done) {
            if (progress)
                progress(write.offset + done);
        };
        if (!WriteFully(fd, bytes + write.offset, write.length, write.offset, told))
            return false;
    }
    if (::ftruncate(fd, count) != 0)
        return false;
    if (progress)
        progress(count);
    return true;
}

bool WriteContents(int fd, const uint8_t* bytes, int64_t count, const TSaveProgress& progress) {
    return WriteFully(fd, bytes, count, 0, progress) && ::ftruncate(fd, count) == 0;
}

// The careful editor's way, for a file that must stay the same file: copy the bytes it changes
// aside into a journal, write them in place, and on a failure put the old ones back; when even
// that fails, a copy of the old contents is kept, and the user is told where.
TPrivilegesLost RewriteInPlace(const TTarget& target, const std::string& shown,
                               const TFileIdentity& identity, const uint8_t* bytes, int64_t count,
                               const TSaveProgress& progress) {
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    TFileDescriptor out(::openat(target.folder.Get(), target.name.c_str(), O_WRONLY | kFlags));
    TFileDescriptor in(::openat(target.folder.Get(), target.name.c_str(), O_RDONLY | kFlags));
    struct stat opened {};
    struct stat read {};
    if (!out.Valid() || !in.Valid() || ::fstat(out.Get(), &opened) != 0 ||
        ::fstat(in.Get(), &read) != 0 || !SameFile(opened, identity.info) ||
        !SameFile(read, identity.info))
        throw EFCreateError(shown);
    std::vector<TStretch> stretches;
    if (!ChangedStretches(in.Get(), opened.st_size, bytes, count, stretches))
        throw EWriteError();
    // The pointer goes after the journal: a pointer to no journal is only passed by, while a
    // journal beside its file that nothing points to would wait for that file's next open.
    TScratchFile pointer;
    TScratchFile journal;
    TJournal written;
    MakeJournal(target, shown, in.Get(), opened, stretches, journal, pointer, written);
    if (WriteStretches(out.Get(), stretches, opened.st_size, bytes, count, progress)) {
        const TPrivilegesLost lost = RestoreModeAndPrivileges(identity, out.Get());
        if (::fsync(out.Get()) == 0) {
            (void)MarkJournal(journal.file.Get(), written, kSaved);
            return lost;
        }
    }
    const bool restored = RollBack(journal.file.Get(), written, out.Get());
    (void)RestoreModeAndPrivileges(identity, out.Get());
    if (restored) {
        (void)MarkJournal(journal.file.Get(), written, kSaved);
        throw EWriteError();
    }
    journal.kept = true;
    const std::string kept =
        KeepOldContents(journal.folder.Get(), journal.name, journal.file.Get(), written, in.Get());
    // A journal that stays is rolled back at the next start, which its pointer leads to.
    pointer.kept = kept.empty();
    throw EWriteDamaged(
        shown + " may be damaged: the save failed, and its old contents could not be put back. " +
        (kept.empty() ? "The old bytes of the parts it changed are kept in " + journal.Shown() +
                            ", and Orlimo puts them back when it next starts."
                      : "They are kept in " + TFilePath::FromNative(kept).Display() + "."));
}

// Rolls back the save that the journal name in folder belongs to, unless a running save holds it;
// what was done is added to told.
void RecoverJournal(int folder, const std::string& name, std::vector<std::string>& told) {
    if (!IsSaveFileName(name.c_str(), ".bak"))
        return;
    TFileDescriptor fd(
        ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        !StillNamed(folder, name, fd.Get()))
        return;
    TJournal journal;
    // An unfinished journal's save never touched its file; a finished save needs nothing.
    if (!ReadJournal(fd.Get(), info.st_size, journal) || journal.state == kSaved) {
        (void)::unlinkat(folder, name.c_str(), 0);
        return;
    }
    const std::string shown = TFilePath::FromNative(journal.path).Display();
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const TFileDescriptor targetFolder(
        ::open(FolderOf(journal.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string targetName = NameOf(journal.path);
    const TFileDescriptor target(
        targetFolder.Valid() ? ::openat(targetFolder.Get(), targetName.c_str(), O_RDWR | kFlags)
                             : -1);
    struct stat now {};
    const bool same = target.Valid() && ::fstat(target.Get(), &now) == 0 &&
                      now.st_dev == journal.device && now.st_ino == journal.inode;
    const std::string ended = "Orlimo ended while it was saving " + shown;
    if (same && RollBack(fd.Get(), journal, target.Get())) {
        (void)::fchmod(target.Get(), journal.mode);
        (void)::unlinkat(folder, name.c_str(), 0);
        told.push_back(ended + ". Its old contents have been put back.");
        return;
    }
    const std::string kept =
        KeepOldContents(folder, name, fd.Get(), journal, same ? target.Get() : -1);
    const std::string where = TFilePath::FromNative(kept).Display();
    if (same)
        told.push_back(
            ended + ", and its old contents could not be put back: " + shown + " may be damaged. " +
            (kept.empty()
                 ? "The old bytes of the parts it changed are kept in " +
                       TFilePath::FromNative(JoinPath(PathOf(folder), name)).Display() + "."
                 : "They are kept in " + where + "."));
    else if (!kept.empty())
        told.push_back(ended +
                       ", which is no longer the file it was then. Its old contents are "
                       "kept in " +
                       where + ".");
    else {
        (void)::unlinkat(folder, name.c_str(), 0);
        told.push_back(ended + ", which is no longer the file it was then; it was left as it is.");
    }
}

void ForEachEntry(int folder, const std::function<void(const std::string& name)>& visit) {
    TFileDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* entries = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
    if (!entries)
        return;
    (void)listing.Release();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries))
        names.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : names)
        visit(name);
}

void RecoverJournals(int folder, std::vector<std::string>& told) {
    ForEachEntry(folder, [&](const std::string& name) { RecoverJournal(folder, name, told); });
}

// The pointers to journals beside their files: each journal is recovered, and the pointer goes.
void FollowPointers(int cache, std::vector<std::string>& told) {
    ForEachEntry(cache, [&](const std::string& name) {
        if (!IsSaveFileName(name.c_str(), ".ptr"))
            return;
        TFileDescriptor fd(
            ::openat(cache, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || info.st_size > PATH_MAX ||
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            return;
        std::string path(static_cast<size_t>(info.st_size), '\0');
        if (::pread(fd.Get(), path.data(), path.size(), 0) == info.st_size) {
            const TFileDescriptor folder(
                ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.Valid())
                RecoverJournal(folder.Get(), NameOf(path), told);
        }
        if (StillNamed(cache, name, fd.Get()))
            (void)::unlinkat(cache, name.c_str(), 0);
    });
}

enum class TRenameResult { Done, NotTheSameFile, NameTaken };

// The ordinary way: a new file in the same folder, given the old one's identity, renamed over
// it, so that a failure at any point leaves the old file untouched.
TRenameResult ReplaceByRename(const TTarget& target, const std::string& shown,
                              const TFileIdentity& identity, const uint8_t* bytes, int64_t count,
                              const TSaveProgress& progress, TPrivilegesLost& lost) {
    const bool exists = target.Exists();
    // A new file takes its mode from the umask and the folder's default ACL; one that stands in
    // for an old file is kept from everyone else until it has the old file's ACLs.
    TScratchFile temporary;
    if (!temporary.Create(target.folder.Get(), target.name, ".tmp", exists ? 0600 : 0666)) {
        if (exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            return TRenameResult::NotTheSameFile;
        throw EFCreateError(shown);
    }
    const int fd = temporary.file.Get();
    if (exists && !CarryOwnerAndAttributes(PathThrough(target.file.Get()).c_str(), identity, fd))
        return TRenameResult::NotTheSameFile;
    if (!WriteContents(fd, bytes, count, progress))
        throw EWriteError();
    if (exists) {
        lost = RestoreModeAndPrivileges(identity, fd);
        if (lost.otherModeBits)
            return TRenameResult::NotTheSameFile;
    }
    if (::fsync(fd) != 0 || !temporary.file.Close())
        throw EWriteError();
    // A name that was free must still be, or the save would replace a file it never looked at.
    int renamed = ::renameat2(target.folder.Get(), temporary.name.c_str(), target.folder.Get(),
                              target.name.c_str(), exists ? 0 : RENAME_NOREPLACE);
    if (renamed != 0 && !exists && errno == EINVAL) // a file system without RENAME_NOREPLACE
        renamed = ::renameat(target.folder.Get(), temporary.name.c_str(), target.folder.Get(),
                             target.name.c_str());
    if (renamed != 0) {
        if (!exists && errno == EEXIST)
            return TRenameResult::NameTaken;
        // A sticky folder lets only the file's owner replace it; a file mounted over its name
        // (EBUSY) or a name on another file system (EXDEV) cannot be replaced at all.
        if (exists && (errno == EACCES || errno == EPERM || errno == EBUSY || errno == EXDEV))
            return TRenameResult::NotTheSameFile;
        throw EWriteError();
    }
    temporary.kept = true;
    return TRenameResult::Done;
}

// What the user hears of a save that lost part of the file's identity.
std::string Told(const TPrivilegesLost& lost, const std::string& shown) {
    std::vector<std::string> parts;
    if (lost.setUserId)
        parts.emplace_back("set-user-ID bit");
    if (lost.setGroupId)
        parts.emplace_back("set-group-ID bit");
    if (lost.capability)
        parts.emplace_back("file capabilities");
    if (parts.empty())
        return {};
    std::string list = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        list += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return shown + " was saved without its " + list + ", which could not be given back.";
}

} // namespace

std::string SaveFileSafely(const TFilePath& path, const uint8_t* bytes, int64_t count,
                           const TSaveProgress& progress) {
    for (int attempt = 0;; ++attempt) {
        TTarget target;
        if (!Locate(path.Native(), target))
            throw EFCreateError(path.Display());
        const std::string shown = target.Shown(path);
        RemoveLeftovers(target.folder.Get(), ".tmp");
        const bool exists = target.Exists();
        if (exists && !S_ISREG(target.info.st_mode))
            throw EFCreateError(shown);
        // A file the user may not write is not replaced, though the folder would allow it.
        if (exists && ::faccessat(target.folder.Get(), target.name.c_str(), W_OK,
                                  AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
            throw EFCreateError(shown);
        TFileIdentity identity;
        if (exists && !TakeIdentity(PathThrough(target.file.Get()).c_str(), target.info, identity))
            throw EFCreateError(shown);
        TPrivilegesLost lost;
        const bool hasOtherNames = exists && target.info.st_nlink > 1;
        const TRenameResult result =
            hasOtherNames ? TRenameResult::NotTheSameFile
                          : ReplaceByRename(target, shown, identity, bytes, count, progress, lost);
        if (result == TRenameResult::NameTaken) {
            // Another program made the file meanwhile: it is looked at, as any existing file.
            if (attempt < 3)
                continue;
            throw EFCreateError(shown);
        }
        if (result == TRenameResult::NotTheSameFile)
            lost = RewriteInPlace(target, shown, identity, bytes, count, progress);
        return Told(lost, shown);
    }
}

TFilePath FileWrittenBy(const TFilePath& path) {
    TTarget target;
    if (!Locate(path.Native(), target) || !target.followed)
        return path;
    return TFilePath::FromNative(JoinPath(PathOf(target.folder.Get()), target.name));
}

std::vector<std::string> RecoverInterruptedSaves(const TFilePath& file) {
    std::vector<std::string> told;
    const TFileDescriptor folder(
        ::open(FolderOf(file.Native()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        RecoverJournals(folder.Get(), told);
    for (std::string& notice : RecoverInterruptedSaves())
        told.push_back(std::move(notice));
    return told;
}

std::vector<std::string> RecoverInterruptedSaves() {
    std::vector<std::string> told;
    if (const TFileDescriptor cache = OpenCacheFolder(); cache.Valid()) {
        RecoverJournals(cache.Get(), told);
        FollowPointers(cache.Get(), told);
    }
    return told;
}

void RemoveLeftoverSaveFiles(const TFilePath& file) {
    const TFileDescriptor folder(
        ::open(FolderOf(file.Native()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        RemoveLeftovers(folder.Get(), ".tmp");
}
