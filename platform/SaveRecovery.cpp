// Rolling back the in-place saves that ended part-way, at the start and at the open of a file.
#include "platform/SafeSave.h"
#include "platform/SaveJournal.h"

#include "platform/FileDescriptor.h"

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SaveFiles;

namespace {

// Rolls back the save that the journal name in folder belongs to, unless a running save holds it;
// what was done is added to told.
void RecoverJournal(int folder, const std::string& name, std::vector<std::string>& told) {
    // Both callers pass names found on the disk, so whatever isn't named like a journal is dropped
    // before it is opened.
    if (!IsSaveFileName(name.c_str(), ".bak"))
        return;
    // O_NOFOLLOW refuses a symbolic link under the journal's name, and O_NONBLOCK keeps the open
    // from hanging on a FIFO.
    TFileDescriptor fd(
        ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    // The order counts: the lock is tried without waiting, so a journal that is locked elsewhere
    // is skipped, and the name is checked only once the lock is held, since it could have been
    // removed or given to another file between the open and the lock.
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
    // Opened for writing too, because RollBack writes through this descriptor. A folder or file
    // that won't open leaves it invalid, which counts below as no longer the same file.
    const TFileDescriptor target(
        targetFolder.Valid() ? ::openat(targetFolder.Get(), targetName.c_str(), O_RDWR | kFlags)
                             : -1);
    struct stat now {};
    // The path alone proves nothing: a file put in its place under the same name has another
    // inode, and the old bytes must not be laid over it.
    const bool sameFile = target.Valid() && ::fstat(target.Get(), &now) == 0 &&
                          now.st_dev == journal.device && now.st_ino == journal.inode;
    const bool changedSince = sameFile && !AsTheSaveLeftIt(fd.Get(), journal, target.Get());
    const bool same = sameFile && !changedSince;
    const std::string ended = "Orlimo ended while it was saving " + shown;
    // The journal is removed only after RollBack has succeeded. If the program ends during the
    // roll-back, the journal is still there for the next pass.
    if (same && RollBack(fd.Get(), journal, target.Get())) {
        (void)::fchmod(target.Get(), journal.mode);
        (void)::unlinkat(folder, name.c_str(), 0);
        told.push_back(ended + ". Its old contents have been put back.");
        return;
    }
    // With -1 only the journal's own bytes can make the copy, so it must hold them all: for an old
    // size of 10000, one stretch of 10000 will do, one of 4096 won't, and kept comes back empty.
    const std::string kept =
        KeepOldContents(folder, name, fd.Get(), journal, same ? target.Get() : -1);
    const std::string where = TFilePath::FromNative(kept).Display();
    // With no copy made, the journal stays on the disk, as it holds the old bytes that the
    // half-saved file has lost; a later pass tries again.
    if (same)
        told.push_back(
            ended + ", and its old contents could not be put back: " + shown + " may be damaged. " +
            (kept.empty()
                 ? "The old bytes of the parts it changed are kept in " +
                       TFilePath::FromNative(JoinPath(PathOf(folder), name)).Display() + "."
                 : "They are kept in " + where + "."));
    else {
        const std::string since = changedSince ? ", which another program has changed since"
                                               : ", which is no longer the file it was then";
        // Here the file is not to be touched and no copy could be made, so the journal goes; left
        // behind, it would bring the same notice at each pass.
        if (kept.empty())
            (void)::unlinkat(folder, name.c_str(), 0);
        told.push_back(
            ended + since +
            (kept.empty() ? "; it was left as it is."
                          : ". It was left as it is; its old contents are kept in " + where + "."));
    }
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
        // The size is checked before it sets the length of the string below, so a huge file under
        // a pointer's name allocates nothing.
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
        // Checked again so that a newer pointer that has taken this name meanwhile isn't deleted
        // in place of the one read.
        if (StillNamed(cache, name, fd.Get()))
            (void)::unlinkat(cache, name.c_str(), 0);
    });
}

} // namespace

// Looks through the file's own folder first, which finds journals there even when no pointer leads
// to them, then makes the general pass. A pointer whose journal the first step has removed finds
// nothing to open and is simply deleted.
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
    // A folder that can't be opened is passed over, and the others are still searched.
    if (const TFileDescriptor state = OpenStateFolder(); state.Valid())
        RecoverJournals(state.Get(), told);
    // Where the journals that could not stand beside their files used to go, and where the
    // pointers to those that could are kept.
    if (const TFileDescriptor cache = OpenCacheFolder(); cache.Valid()) {
        RecoverJournals(cache.Get(), told);
        FollowPointers(cache.Get(), told);
    }
    return told;
}
