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

bool CopyByKernel(int from, int to, int64_t count, loff_t& in, loff_t& out) {
    while (in < count) {
        const ssize_t n =
            ::copy_file_range(from, &in, to, &out, static_cast<size_t>(count - in), 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n == 0)
            return false; // the source ended early
        // No copying inside the kernel between these two files: the caller copies through a buffer.
        return errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
    }
    return true;
}

// Copies count bytes from the start of one file onto the start of another.
bool CopyContents(int from, int to, int64_t count) {
    loff_t in = 0;
    loff_t out = 0;
    if (!CopyByKernel(from, to, count, in, out))
        return false;
    std::vector<uint8_t> buffer(in < count ? 1 << 20 : 0);
    while (in < count) {
        const ssize_t n =
            ::pread(from, buffer.data(),
                    std::min<size_t>(buffer.size(), static_cast<size_t>(count - in)), in);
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

// The old contents, copied aside and on the disk before the file is touched.
void MakeBackup(const TTarget& target, const std::string& shown, int old, int64_t size,
                TScratchFile& backup) {
    if (!backup.Create(target.folder.Get(), target.name, ".bak", 0600)) {
        const std::string cache = CacheFolder();
        const TFileDescriptor folder(
            cache.empty() ? -1 : ::open(cache.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Valid() || !backup.Create(folder.Get(), target.name, ".bak", 0600))
            throw EFCreateError(shown);
    }
    if (!CopyContents(old, backup.file.Get(), size) || ::fsync(backup.file.Get()) != 0)
        throw EWriteError();
}

bool WriteContents(int fd, const uint8_t* bytes, int64_t count, const TSaveProgress& progress) {
    return WriteFully(fd, bytes, count, 0, progress) && ::ftruncate(fd, count) == 0;
}

// The careful editor's way, for a file that must stay the same file: copy it aside, write it in
// place, and on a failure put the copy back; the copy is kept only when even that failed, and
// the user is told where.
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
    TScratchFile backup;
    MakeBackup(target, shown, in.Get(), opened.st_size, backup);
    if (WriteContents(out.Get(), bytes, count, progress)) {
        const TPrivilegesLost lost = RestoreModeAndPrivileges(identity, out.Get());
        if (::fsync(out.Get()) == 0)
            return lost;
    }
    const bool restored = ::ftruncate(out.Get(), opened.st_size) == 0 &&
                          CopyContents(backup.file.Get(), out.Get(), opened.st_size) &&
                          ::fsync(out.Get()) == 0;
    (void)RestoreModeAndPrivileges(identity, out.Get());
    if (restored)
        throw EWriteError();
    backup.kept = true;
    throw EWriteDamaged(shown +
                        " may be damaged: the save failed, and its old contents could not be put "
                        "back. They are kept in " +
                        backup.Shown() + ".");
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

void RemoveLeftoverSaveFiles(const TFilePath& file) {
    const TFileDescriptor folder(
        ::open(FolderOf(file.Native()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        RemoveLeftovers(folder.Get(), ".tmp");
}
