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

// The in-place save's journal, ".NAME.XXXXXXXX.bak": the old contents, then a trailer naming the
// file, its identity and the state of the save, so that a save that ended part-way (the program
// killed or crashed) is rolled back at the next start or at the next open of the file. A journal
// in the file's own folder is found at the start through a pointer in the cache folder
// (".NAME.XXXXXXXX.ptr", holding the journal's path). The trailer ends in its own length and a
// mark, so that it is found from the end; a journal without one is unfinished, and its save had
// not yet touched the file.
constexpr char kJournalMagic[] = "orlimo-save-journal 1\nstate ";
constexpr char kJournalMark[] = "ORLIMOJ\n";
constexpr size_t kJournalEnd = 8 + sizeof kJournalMark - 1; // the length in hex, and the mark
enum : char { kSaving = 'S', kSaved = 'D' };

struct TJournal {
    char state = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    mode_t mode = 0;
    std::string path;
    // Where the state byte stands in the journal.
    int64_t stateAt = 0;
};

std::string JournalTrailer(const std::string& path, const struct stat& info) {
    char fields[200];
    std::snprintf(
        fields, sizeof fields, "%c\ndevice %llu\ninode %llu\nsize %lld\nmode %o\npath %zu\n",
        kSaving, static_cast<unsigned long long>(info.st_dev),
        static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
        static_cast<unsigned>(info.st_mode & 07777), path.size());
    std::string trailer = kJournalMagic + std::string(fields) + path + "\n";
    char end[9];
    std::snprintf(end, sizeof end, "%08zx", trailer.size() + kJournalEnd);
    return trailer + end + kJournalMark;
}

bool ReadJournal(int fd, int64_t fileSize, TJournal& journal) {
    char end[kJournalEnd + 1] = {};
    if (fileSize < static_cast<int64_t>(kJournalEnd) ||
        ::pread(fd, end, kJournalEnd, fileSize - static_cast<int64_t>(kJournalEnd)) !=
            static_cast<ssize_t>(kJournalEnd) ||
        std::strcmp(end + 8, kJournalMark) != 0)
        return false;
    end[8] = '\0';
    char* parsed = nullptr;
    const unsigned long length = std::strtoul(end, &parsed, 16);
    if (parsed != end + 8 || length > static_cast<unsigned long>(fileSize) || length > 16384 ||
        length < sizeof kJournalMagic + kJournalEnd)
        return false;
    const int64_t start = fileSize - static_cast<int64_t>(length);
    std::string trailer(length - kJournalEnd, '\0');
    if (::pread(fd, trailer.data(), trailer.size(), start) !=
            static_cast<ssize_t>(trailer.size()) ||
        trailer.compare(0, sizeof kJournalMagic - 1, kJournalMagic) != 0)
        return false;
    const size_t stateAt = sizeof kJournalMagic - 1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    unsigned mode = 0;
    size_t pathLength = 0;
    int used = 0;
    if (std::sscanf(trailer.c_str() + stateAt + 1,
                    "\ndevice %llu\ninode %llu\nsize %lld\nmode %o\npath %zu%n", &device, &inode,
                    &size, &mode, &pathLength, &used) != 5)
        return false;
    const size_t pathAt = stateAt + 1 + static_cast<size_t>(used) + 1;
    if (size != start || pathAt + pathLength + 1 != trailer.size())
        return false;
    journal.state = trailer[stateAt];
    journal.device = device;
    journal.inode = inode;
    journal.size = size;
    journal.mode = static_cast<mode_t>(mode & 07777);
    journal.path = trailer.substr(pathAt, pathLength);
    journal.stateAt = start + static_cast<int64_t>(stateAt);
    return true;
}

bool MarkJournal(int fd, const TJournal& journal, char state) {
    return ::pwrite(fd, &state, 1, journal.stateAt) == 1;
}

TFileDescriptor OpenCacheFolder() {
    const std::string cache = CacheFolder();
    return TFileDescriptor(
        cache.empty() ? -1 : ::open(cache.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The old contents and the trailer, on the disk before the file is touched; and, for a journal
// beside the file, the pointer that the next start finds it by (where the cache takes one).
void MakeJournal(const TTarget& target, const std::string& shown, int old, const struct stat& info,
                 TScratchFile& journal, TScratchFile& pointer, TJournal& written) {
    const TFileDescriptor cache = OpenCacheFolder();
    const bool beside = journal.Create(target.folder.Get(), target.name, ".bak", 0600);
    if (!beside && (!cache.Valid() || !journal.Create(cache.Get(), target.name, ".bak", 0600)))
        throw EFCreateError(shown);
    const std::string trailer =
        JournalTrailer(JoinPath(PathOf(target.folder.Get()), target.name), info);
    if (!CopyContents(old, 0, journal.file.Get(), 0, info.st_size) ||
        !WriteFully(journal.file.Get(), reinterpret_cast<const uint8_t*>(trailer.data()),
                    static_cast<int64_t>(trailer.size()), info.st_size, {}) ||
        ::fsync(journal.file.Get()) != 0 ||
        !ReadJournal(journal.file.Get(), info.st_size + static_cast<int64_t>(trailer.size()),
                     written))
        throw EWriteError();
    if (!beside || !cache.Valid() || !pointer.Create(cache.Get(), target.name, ".ptr", 0600))
        return;
    const std::string path = JoinPath(PathOf(journal.folder.Get()), journal.name);
    if (!WriteFully(pointer.file.Get(), reinterpret_cast<const uint8_t*>(path.data()),
                    static_cast<int64_t>(path.size()), 0, {}) ||
        ::fsync(pointer.file.Get()) != 0)
        throw EWriteError();
}

// A journal whose file could not be rolled back is kept as a plain copy of the old contents,
// under a name of its own (".NAME.XXXXXXXX.old") that no sweep removes; its path, or empty.
std::string KeepOldContents(int folder, const std::string& name, int fd, int64_t size) {
    const std::string kept = name.substr(0, name.size() - 4) + ".old";
    if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0 ||
        ::renameat2(folder, name.c_str(), folder, kept.c_str(), RENAME_NOREPLACE) != 0)
        return JoinPath(PathOf(folder), name);
    return JoinPath(PathOf(folder), kept);
}

bool WriteContents(int fd, const uint8_t* bytes, int64_t count, const TSaveProgress& progress) {
    return WriteFully(fd, bytes, count, 0, progress) && ::ftruncate(fd, count) == 0;
}

// The careful editor's way, for a file that must stay the same file: copy it aside into a
// journal, write it in place, and on a failure put the copy back; the copy is kept only when even
// that failed, and the user is told where.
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
    // The pointer goes after the journal: a pointer to no journal is only passed by, while a
    // journal beside its file that nothing points to would wait for that file's next open.
    TScratchFile pointer;
    TScratchFile journal;
    TJournal written;
    MakeJournal(target, shown, in.Get(), opened, journal, pointer, written);
    if (WriteContents(out.Get(), bytes, count, progress)) {
        const TPrivilegesLost lost = RestoreModeAndPrivileges(identity, out.Get());
        if (::fsync(out.Get()) == 0) {
            (void)MarkJournal(journal.file.Get(), written, kSaved);
            return lost;
        }
    }
    const bool restored = ::ftruncate(out.Get(), opened.st_size) == 0 &&
                          CopyContents(journal.file.Get(), 0, out.Get(), 0, opened.st_size) &&
                          ::fsync(out.Get()) == 0;
    (void)RestoreModeAndPrivileges(identity, out.Get());
    if (restored) {
        (void)MarkJournal(journal.file.Get(), written, kSaved);
        throw EWriteError();
    }
    journal.kept = true;
    const std::string kept =
        KeepOldContents(journal.folder.Get(), journal.name, journal.file.Get(), opened.st_size);
    throw EWriteDamaged(shown +
                        " may be damaged: the save failed, and its old contents could not be put "
                        "back. They are kept in " +
                        TFilePath::FromNative(kept).Display() + ".");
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
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const TFileDescriptor targetFolder(
        ::open(FolderOf(journal.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const TFileDescriptor target(
        targetFolder.Valid() ? ::openat(targetFolder.Get(), NameOf(journal.path).c_str(), kFlags)
                             : -1);
    struct stat now {};
    const bool same = target.Valid() && ::fstat(target.Get(), &now) == 0 &&
                      now.st_dev == journal.device && now.st_ino == journal.inode;
    if (same && ::ftruncate(target.Get(), journal.size) == 0 &&
        CopyContents(fd.Get(), 0, target.Get(), 0, journal.size) && ::fsync(target.Get()) == 0) {
        (void)::fchmod(target.Get(), journal.mode);
        (void)::unlinkat(folder, name.c_str(), 0);
        told.push_back("Orlimo ended while it was saving " + shown +
                       ". Its old contents have been put back.");
        return;
    }
    const std::string kept =
        TFilePath::FromNative(KeepOldContents(folder, name, fd.Get(), journal.size)).Display();
    told.push_back(same ? "Orlimo ended while it was saving " + shown +
                              ", and its old contents could not be put back: " + shown +
                              " may be damaged. They are kept in " + kept + "."
                        : "Orlimo ended while it was saving " + shown +
                              ", which is no longer "
                              "the file it was then. Its old contents are kept in " +
                              kept + ".");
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
