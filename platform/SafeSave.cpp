#include "platform/SafeSave.h"

#include "platform/Exceptions.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

// The file a write through path lands on: a symlink at its end is followed, and stays a link.
std::string FollowLinks(std::string path) {
    std::vector<char> target(4096);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) == target.size())
            return path;
        const std::string next(target.data(), static_cast<size_t>(n));
        path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
    }
    return path;
}

// A new file beside others of the folder, named after name with a random part; -1 with errno set
// when none can be made. The mode is taken through the umask and the folder's default ACL.
int CreateUnique(const std::string& folder, const std::string& name, const char* suffix,
                 mode_t mode, std::string& created) {
    // Room for the additions within the longest name a folder takes.
    const std::string stem = folder + "/." + name.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[4] = {};
        if (::getrandom(random, sizeof random, 0) != sizeof random)
            return -1;
        char part[9];
        std::snprintf(part, sizeof part, "%02x%02x%02x%02x", random[0], random[1], random[2],
                      random[3]);
        created = stem + part + suffix;
        const int fd =
            ::open(created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A file made for the save that goes away with the scope unless it is kept.
class TScratchFile {
public:
    ~TScratchFile() {
        file.Close();
        if (!path.empty() && !kept)
            ::unlink(path.c_str());
    }
    bool Create(const std::string& folder, const std::string& name, const char* suffix,
                mode_t mode) {
        file.Reset(CreateUnique(folder, name, suffix, mode, path));
        if (!file.Valid())
            path.clear();
        return file.Valid();
    }

    TFileDescriptor file;
    std::string path;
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
void MakeBackup(const std::string& target, int old, int64_t size, TScratchFile& backup) {
    const std::string name = NameOf(target);
    if (!backup.Create(FolderOf(target), name, ".bak", 0600)) {
        const std::string cache = CacheFolder();
        if (cache.empty() || !backup.Create(cache, name, ".bak", 0600))
            throw EFCreateError(target);
    }
    if (!CopyContents(old, backup.file.Get(), size) || ::fsync(backup.file.Get()) != 0)
        throw EWriteError();
}

bool WriteWhole(int fd, const TSaveContents& contents, const TSaveProgress& progress) {
    int64_t written = 0;
    const auto write = [&](const uint8_t* bytes, int64_t count) {
        const int64_t before = written;
        if (!WriteFully(fd, bytes, count, written,
                        progress ? [&](int64_t done) { progress(before + done); }
                                 : std::function<void(int64_t)>()))
            return false;
        written += count;
        return true;
    };
    return contents.blocks(write) && written == contents.count &&
           ::ftruncate(fd, contents.count) == 0 && ::fsync(fd) == 0;
}

// The careful editor's way, for a file that must stay the same file: copy it aside, write it in
// place, and on a failure put the copy back; the copy is kept only when even that failed.
void RewriteInPlace(const std::string& target, const struct stat& old,
                    const TSaveContents& contents, const TSaveProgress& progress) {
    TFileDescriptor out(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    TFileDescriptor in(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!out.Valid() || !in.Valid() || ::fstat(out.Get(), &opened) != 0 ||
        opened.st_ino != old.st_ino || opened.st_dev != old.st_dev)
        throw EFCreateError(target);
    TScratchFile backup;
    MakeBackup(target, in.Get(), opened.st_size, backup);
    if (WriteWhole(out.Get(), contents, progress))
        return;
    backup.kept =
        !(::ftruncate(out.Get(), opened.st_size) == 0 &&
          CopyContents(backup.file.Get(), out.Get(), opened.st_size) && ::fsync(out.Get()) == 0);
    throw EWriteError();
}

enum class TRenameResult { Done, NotTheSameFile };

// The ordinary way: a new file in the same folder, given the old one's identity, renamed over
// it, so that a failure at any point leaves the old file untouched.
TRenameResult ReplaceByRename(const std::string& target, const struct stat* old,
                              const TSaveContents& contents, const TSaveProgress& progress) {
    // A new file takes its mode from the umask and the folder's default ACL; one that stands in
    // for an old file is kept from everyone else until it has the old file's mode.
    TScratchFile temporary;
    if (!temporary.Create(FolderOf(target), NameOf(target), ".tmp", old ? 0600 : 0666)) {
        if (old && (errno == EACCES || errno == EPERM || errno == EROFS))
            return TRenameResult::NotTheSameFile;
        throw EFCreateError(target);
    }
    if (old && !CarryIdentity(target.c_str(), *old, temporary.file.Get()))
        return TRenameResult::NotTheSameFile;
    if (!WriteWhole(temporary.file.Get(), contents, progress) || !temporary.file.Close())
        throw EWriteError();
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
        // A sticky folder lets only the file's owner replace it.
        if (old && (errno == EACCES || errno == EPERM))
            return TRenameResult::NotTheSameFile;
        throw EWriteError();
    }
    temporary.kept = true;
    return TRenameResult::Done;
}

} // namespace

void SaveFileSafely(const TFilePath& path, const uint8_t* bytes, int64_t count,
                    const TSaveProgress& progress) {
    SaveFileSafely(
        path,
        {count, [bytes, count](const TSaveContents::TWrite& write) { return write(bytes, count); }},
        progress);
}

void SaveFileSafely(const TFilePath& path, const TSaveContents& contents,
                    const TSaveProgress& progress) {
    const std::string target = FollowLinks(path.Native());
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        throw EFCreateError(path.Display());
    if (exists && !S_ISREG(old.st_mode))
        throw EFCreateError(path.Display());
    try {
        const bool hasOtherNames = exists && old.st_nlink > 1;
        if (hasOtherNames || ReplaceByRename(target, exists ? &old : nullptr, contents, progress) ==
                                 TRenameResult::NotTheSameFile)
            RewriteInPlace(target, old, contents, progress);
    } catch (const EFCreateError&) {
        throw EFCreateError(path.Display());
    }
}
