#include "storage/SaveFiles.h"

#include "storage/FilePath.h"
#include "storage/SafeSave.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SaveFiles {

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

// A new file of exactly name in folder, locked for as long as it is open, so that the sweep of
// ended saves' files passes it by; -1 with errno set when none can be made (EEXIST when the name
// is taken). The mode is taken through the umask and the folder's default ACL.
int CreateLocked(int folder, const std::string& name, mode_t mode) {
    TFileDescriptor fd(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.Valid())
        return -1;
    // A file system without locks has no sweep to fear from another Orlimo either.
    const bool locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (locked && StillNamed(folder, name, fd.Get()))
        return fd.Release();
    // A sweep took the file between its making and its lock.
    if (StillNamed(folder, name, fd.Get()))
        (void)::unlinkat(folder, name.c_str(), 0);
    errno = EEXIST;
    return -1;
}

// A new file beside others of the folder, named after name with a random part, as CreateLocked.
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
        const int fd = CreateLocked(folder, created, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Removes the files of one kind that ended saves left in folder: names a save makes, regular
// files owned by the user, that no running save holds locked.
void RemoveLeftovers(int folder, const char* suffix) {
    // Where another user may write, any file of ours may have been renamed or linked to such a
    // name: nothing there is taken for our leftover.
    struct stat place {};
    if (::fstat(folder, &place) != 0 || place.st_uid != ::geteuid() ||
        (place.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return;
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

TScratchFile::~TScratchFile() {
    Drop();
}

void TScratchFile::Drop() {
    file.Close();
    if (!name.empty() && !kept)
        (void)::unlinkat(folder.Get(), name.c_str(), 0);
    // Only now, with the name gone, may a sweep see the file unlocked.
    lock.Close();
    name.clear();
    kept = false;
}

bool TScratchFile::Create(int inFolder, const std::string& after, const char* suffix, mode_t mode) {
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

bool TScratchFile::CreateNamed(int inFolder, const std::string& exactName, mode_t mode) {
    folder.Reset(::fcntl(inFolder, F_DUPFD_CLOEXEC, 0));
    file.Reset(folder.Valid() ? CreateLocked(folder.Get(), exactName, mode) : -1);
    if (!file.Valid())
        return false;
    name = exactName;
    lock.Reset(::fcntl(file.Get(), F_DUPFD_CLOEXEC, 0));
    return true;
}

std::string TScratchFile::Shown() const {
    return TFilePath::FromNative(JoinPath(PathOf(folder.Get()), name)).Display();
}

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

// Where journals that could not stand beside their files went, and the pointers to those that
// could, before the state folder took them; only read now, and never made.
std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/orlimo";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache/orlimo";
    return {};
}

// The folder at path, opened, when it is the user's own and shut to everyone else: what stands in
// it is taken for the user's own work.
TFileDescriptor OpenPrivateFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 &&
        (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)) {
        ::close(fd);
        return TFileDescriptor(-1);
    }
    return TFileDescriptor(fd);
}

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

TFileDescriptor OpenCacheFolder() {
    const std::string cache = CacheFolder();
    return cache.empty() ? TFileDescriptor(-1) : OpenPrivateFolder(cache);
}

TFileDescriptor OpenStateFolder() {
    std::string home;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        home = state;
    else if (const char* user = std::getenv("HOME"); user && user[0] == '/')
        home = std::string(user) + "/.local/state";
    else if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        home = std::string(entry->pw_dir) + "/.local/state";
    if (home.empty())
        return TFileDescriptor(-1);
    for (size_t slash = home.find('/', 1); slash != std::string::npos;
         slash = home.find('/', slash + 1))
        (void)::mkdir(home.substr(0, slash).c_str(), 0700);
    (void)::mkdir(home.c_str(), 0700);
    const std::string folder = home + "/orlimo";
    (void)::mkdir(folder.c_str(), 0700);
    return OpenPrivateFolder(folder);
}

namespace {
TSaveStepObserver stepObserver = nullptr;
}

bool Sync(int fd) {
    if (!Step("sync", fd)) {
        errno = EIO;
        return false;
    }
    return ::fsync(fd) == 0;
}

bool Step(const char* step, int fd) {
    return !stepObserver || stepObserver(step, fd);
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

} // namespace SaveFiles

void SetSaveStepObserver(TSaveStepObserver observer) {
    SaveFiles::stepObserver = observer;
}
