// The save's design, which SafeSave, InPlaceSave, SaveJournal, SaveFiles and SaveRecovery carry
// out together:
//  1. Find where the path lands: the kernel walks the folders; a link at the end is followed hop
//     by hop from the folder it stands in, never one another user planted in a shared sticky
//     folder.
//  2. Take the file's identity (owner, group, mode, ACLs, attributes, capabilities), for what the
//     save writes to carry.
//  3. Where the contents know this very file at their length and only a few ranges changed, write
//     just those ranges in place, the old bytes of each journaled before it is written.
//  4. Else write a new file beside the old one, from memory or run by run (the source's own runs
//     copied file to file), give it the identity, sync it and rename it over the name.
//  5. Where a new file could not be the same file (another name links it, the folder is closed to
//     the user, an owner or attribute cannot be given), rewrite the whole file in place behind
//     the journal instead.
//  6. A failure at any step leaves the old file as it was: a new file is removed, a journaled
//     rewrite rolled back, and one that the program's end cut short is rolled back at the next
//     start.
#include "storage/SafeSave.h"

#include "storage/Exceptions.h"
#include "storage/FileDescriptor.h"
#include "storage/FileIdentity.h"
#include "storage/InPlaceSave.h"
#include "storage/ReleaseBehind.h"
#include "storage/SaveFiles.h"
#include "storage/SaveJournal.h"
#include "storage/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace SaveFiles;

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostHops = 40;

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

// Starts the disk writing what was written so far, a few MiB at a time, without waiting for it:
// the disk writes while the rest is copied, so the sync at the end waits for the last few MiB
// only, and the dirty pages of a large file never pile up until the kernel throttles the copy.
class WriteBehind {
public:
    explicit WriteBehind(int fd) : fd_(fd) {}
    void Reached(int64_t at) {
        constexpr int64_t kStep = int64_t{8} << 20;
        if (at - started_ < kStep)
            return;
        // A file system that cannot is synced at the end as ever.
        (void)::sync_file_range(fd_, started_, at - started_, SYNC_FILE_RANGE_WRITE);
        started_ = at;
    }

private:
    int fd_;
    int64_t started_ = 0;
};

// The source's own runs are copied file to file (a reflink where the file system gives one);
// the rest, and every run where the kernel cannot copy, go through one buffer.
bool WriteRuns(int fd, const TSaveSource& contents, const TSaveProgress& progress) {
    constexpr int64_t kPiece = int64_t{8} << 20;
    std::vector<uint8_t> buffer;
    bool copies = true;
    bool written = true;
    int64_t told = 0;
    WriteBehind behind(fd);
    const auto tell = [&](int64_t reached) {
        behind.Reached(reached);
        if (progress && reached - told >= kPiece) {
            progress(reached);
            told = reached;
        }
    };
    contents.runs(0, contents.count, [&](int64_t at, int64_t length, int64_t from) {
        for (int64_t done = 0; written && done < length;) {
            const int64_t piece = std::min(kPiece, length - done);
            if (from >= 0 && copies) {
                loff_t in = from + done;
                loff_t out = at + done;
                const ssize_t n = ::copy_file_range(contents.sourceFd, &in, fd, &out,
                                                    static_cast<size_t>(piece), 0);
                if (n > 0) {
                    done += n;
                    tell(at + done);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
                              errno == ENOSYS || errno == EBADF)) {
                    copies = false;
                    continue;
                }
                written = false; // an error, or the source ended before its bytes
                return;
            }
            buffer.resize(static_cast<size_t>(std::min(kPiece, contents.count)));
            contents.read(at + done, buffer.data(), piece);
            written = WriteFully(fd, buffer.data(), piece, at + done, {});
            done += piece;
            tell(at + done);
        }
    });
    if (written && progress)
        progress(contents.count);
    return written;
}

// Streamed in large pieces through one buffer, so that the new file costs no copy of itself.
// The file is given its whole size on the disk first, so that a full disk is found before a
// byte is written (a file system that cannot allocate ahead is written as it comes).
bool WriteContents(int fd, const TSaveSource& contents, const TSaveProgress& progress) {
    const int64_t count = contents.count;
    if (count > 0 && ::fallocate(fd, 0, 0, count) != 0 && errno != EOPNOTSUPP && errno != EINVAL &&
        errno != ENOSYS)
        return false;
    if (!Step("allocated", fd))
        return false;
    if (contents.whole) {
        WriteBehind behind(fd);
        const auto written = [&](int64_t done) {
            behind.Reached(done);
            if (progress)
                progress(done);
        };
        return WriteFully(fd, contents.whole, count, 0, written) && ::ftruncate(fd, count) == 0;
    }
    if (contents.sourceFd >= 0 && contents.runs)
        return WriteRuns(fd, contents, progress) && ::ftruncate(fd, count) == 0;
    constexpr int64_t kPiece = int64_t{8} << 20;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kPiece)));
    WriteBehind behind(fd);
    for (int64_t at = 0; at < count; at += kPiece) {
        const int64_t length = std::min(kPiece, count - at);
        contents.read(at, buffer.data(), length);
        if (!WriteFully(fd, buffer.data(), length, at, {}))
            return false;
        behind.Reached(at + length);
        if (progress)
            progress(at + length);
    }
    return ::ftruncate(fd, count) == 0;
}

// The most the in-place path lays out in memory: a quarter of the machine's.
int64_t MostLaidOut() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<int64_t>(pages) * page / 4 : int64_t{1} << 30;
}

// The in-place path's one run of the new contents: where they lie, or laid out here.
class TContentsInOneRun {
public:
    TContentsInOneRun(const TSaveSource& contents, const std::string& shown)
        : bytes_(contents.whole) {
        if (bytes_)
            return;
        if (contents.count > MostLaidOut())
            throw ETooLargeToLayOut(
                shown + " was not saved: it must be written in place (it has another name, or "
                        "its folder or its owner does not allow a new file beside it), and it is "
                        "too large to be held in memory for that. Save it under another name "
                        "instead. Nothing was written.");
        laid_.reset(static_cast<uint8_t*>(
            std::malloc(static_cast<size_t>(std::max<int64_t>(contents.count, 1)))));
        if (!laid_)
            throw EOutOfMemory();
        contents.read(0, laid_.get(), contents.count);
        bytes_ = laid_.get();
    }
    const uint8_t* Bytes() const { return bytes_; }

private:
    const uint8_t* bytes_;
    std::unique_ptr<uint8_t, decltype(&std::free)> laid_{nullptr, &std::free};
};

// The bytes copied from the contents' file are that file's as the contents read it only while no
// other program has written to it: else nothing is replaced.
void RequireSourceUnchanged(const TSaveSource& contents, const std::string& shown) {
    if (contents.sourceUnchanged && !contents.sourceUnchanged())
        throw ESourceWrittenMeanwhile(
            shown + " was not saved: another program wrote to the file that its unchanged bytes "
                    "are read from while they were being copied, so the copy could hold that "
                    "program's bytes in place of the ones you opened. Nothing was replaced, and "
                    "your changes are kept.");
}

enum class TRenameResult { Done, NotTheSameFile, NameTaken };

// The file fd holds is about to become the contents' file, at their length.
void TellCommitting(const TSaveSource& contents, int fd) {
    if (!contents.committing)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw EWriteError();
    FileIdentity file = FileIdentity::Of(info);
    file.size = contents.count;
    contents.committing(file);
}

// The ordinary way: a new file in the same folder, given the old one's identity, renamed over
// it, so that a failure at any point leaves the old file untouched.
TRenameResult ReplaceByRename(const TTarget& target, const std::string& shown,
                              const TFileIdentity& identity, const TSaveSource& contents,
                              const TSaveProgress& progress, TPrivilegesLost& lost) {
    const bool exists = target.Exists();
    // A new file takes its mode from the umask and the folder's default ACL; one that stands in
    // for an old file is kept from everyone else until it has the old file's ACLs.
    TScratchFile temporary;
    if (!temporary.Create(target.folder.Get(), target.name, ".tmp", exists ? 0600 : 0666)) {
        if (exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            return TRenameResult::NotTheSameFile;
        throw EFCreateError(shown, SystemReason(errno));
    }
    const int fd = temporary.file.Get();
    if (exists && !CarryOwnerAndAttributes(PathThrough(target.file.Get()).c_str(), identity, fd))
        return TRenameResult::NotTheSameFile;
    errno = 0;
    if (!WriteContents(fd, contents, progress))
        throw EWriteError(errno != 0 ? SystemReason(errno) : std::string());
    if (exists) {
        lost = RestoreModeAndPrivileges(identity, fd);
        if (lost.otherModeBits)
            return TRenameResult::NotTheSameFile;
    }
    if (!Sync(fd))
        throw EWriteError();
    TellCommitting(contents, fd);
    if (!temporary.file.Close())
        throw EWriteError();
    RequireSourceUnchanged(contents, shown);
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
    // A power cut must not take the rename back once the save has said it is done; a file
    // system that syncs no folder has nothing to do.
    (void)SyncFolder(target.folder.Get());
    (void)Step("renamed");
    return TRenameResult::Done;
}

// What the user hears of a save that lost part of the file's identity.
std::string LostPrivilegesNotice(const TPrivilegesLost& lost, const std::string& shown) {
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

// Whether only the changed ranges need writing: the file is the one the contents know, at their
// length, the ranges are few enough bytes to be held while they are written, and the state folder
// can keep the record of their journal (else the file is written anew instead).
bool TakesRanges(const TSaveSource& contents, const struct stat& info) {
    if (!contents.changed || !contents.opened.Known() || info.st_size != contents.count ||
        !(FileIdentity::Of(info) == contents.opened) || !OpenStateFolder().Valid())
        return false;
    int64_t total = 0;
    for (const TSaveRange& range : *contents.changed)
        total += range.length;
    return total <= kMostChangedInPlace;
}

// The contents' keeper of old bytes, when they read from the very file the save writes over.
TOldBytesKeeper KeepOldFor(const TSaveSource& contents, const TTarget& target) {
    struct stat source {};
    if (!contents.keepOld || contents.sourceFd < 0 || ::fstat(contents.sourceFd, &source) != 0 ||
        !SameFile(source, target.info))
        return {};
    return contents.keepOld;
}

// The file the name now holds, as the caller's next save knows it.
void TellSaved(const TSaveSource& contents, const TTarget& target) {
    struct stat now {};
    if (contents.saved &&
        ::fstatat(target.folder.Get(), target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(now.st_mode))
        contents.saved(FileIdentity::Of(now));
}

// The old file at target, if there is one, checked before anything is written: a regular file
// the user may write. Its identity is what the new file takes over.
TFileIdentity CheckedIdentity(const TTarget& target, const std::string& shown) {
    TFileIdentity identity;
    if (!target.Exists())
        return identity;
    if (!S_ISREG(target.info.st_mode))
        throw EFCreateError(shown, NotAFileReason(target.info.st_mode));
    // A file the user may not write is not replaced, though the folder would allow it.
    if (::faccessat(target.folder.Get(), target.name.c_str(), W_OK,
                    AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        throw EFCreateError(shown, SystemReason(errno));
    if (!TakeIdentity(PathThrough(target.file.Get()).c_str(), target.info, identity))
        throw EFCreateError(shown);
    return identity;
}

// Saves contents at target by the first way that fits: the changed ranges in place, a new file
// renamed over the old, the whole file in place for one with other names or that a rename would
// not keep. The notice of privileges lost, or nothing when another program made the file
// meanwhile, which the caller looks at again.
std::optional<std::string> SaveAt(TTarget& target, const std::string& shown,
                                  const TFileIdentity& identity, const TSaveSource& contents,
                                  const TSaveProgress& progress) {
    const bool exists = target.Exists();
    TPrivilegesLost lost;
    const TOldBytesKeeper keepOld = exists ? KeepOldFor(contents, target) : TOldBytesKeeper{};
    if (exists && TakesRanges(contents, target.info)) {
        TellCommitting(contents, target.file.Get());
        if (const std::optional<FileIdentity> saved =
                RewriteRangesInPlace(target.folder.Get(), target.name, shown, identity, contents,
                                     progress, keepOld, lost)) {
            if (contents.saved)
                contents.saved(*saved);
            return LostPrivilegesNotice(lost, shown);
        }
    }
    const bool hasOtherNames = exists && target.info.st_nlink > 1;
    const TRenameResult result =
        hasOtherNames ? TRenameResult::NotTheSameFile
                      : ReplaceByRename(target, shown, identity, contents, progress, lost);
    if (result == TRenameResult::NameTaken)
        return std::nullopt;
    if (result == TRenameResult::NotTheSameFile) {
        const TContentsInOneRun laid(contents, shown);
        RequireSourceUnchanged(contents, shown);
        TellCommitting(contents, target.file.Get());
        lost = RewriteInPlace(target.folder.Get(), target.name, shown, identity, laid.Bytes(),
                              contents.count, progress, keepOld);
    }
    TellSaved(contents, target);
    // The file renamed over is freed when its last reference goes, and the file system frees
    // a large one's blocks for as long as it took to write them: that is let go behind the
    // save, which has ended.
    if (result == TRenameResult::Done && exists)
        ReleaseBehind(std::make_shared<TFileDescriptor>(target.file.Release()), nullptr,
                      target.info.st_size);
    return LostPrivilegesNotice(lost, shown);
}

} // namespace

std::string SaveFileSafely(const TFilePath& path, const uint8_t* bytes, int64_t count,
                           const TSaveProgress& progress) {
    TSaveSource contents;
    contents.count = count;
    contents.whole = bytes;
    return SaveFileSafely(path, contents, progress);
}

std::string SaveFileSafely(const TFilePath& path, const TSaveSource& contents,
                           const TSaveProgress& progress) {
    for (int attempt = 0;; ++attempt) {
        TTarget target;
        if (!Locate(path.Native(), target))
            throw EFCreateError(path.Display(), SystemReason(errno));
        const std::string shown = target.Shown(path);
        RemoveLeftovers(target.folder.Get(), ".tmp");
        const TFileIdentity identity = CheckedIdentity(target, shown);
        if (std::optional<std::string> notice = SaveAt(target, shown, identity, contents, progress))
            return *notice;
        // Another program made the file meanwhile: it is looked at, as any existing file.
        if (attempt >= 3)
            throw EFCreateError(shown);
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
