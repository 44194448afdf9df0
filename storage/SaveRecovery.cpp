// Rolling back the in-place saves that ended part-way, at the start and at the open of a file.
#include "storage/SafeSave.h"
#include "storage/SaveJournal.h"
#include "storage/SaveRecord.h"
#include "storage/SaveTrust.h"

#include "storage/FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace SaveFiles;

namespace {

constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// One pass over the places journals stand in: each journal is looked at once, whichever way it
// was found.
struct TRecovery {
    TFileDescriptor state = OpenStateFolder();
    std::set<std::pair<uint64_t, uint64_t>> seen;
    std::vector<std::string> told;
};

std::string Shown(const std::string& native) {
    return TFilePath::FromNative(native).Display();
}

void RemoveRecord(const TRecovery& run, const std::string& journalName) {
    if (run.state.Valid())
        (void)::unlinkat(run.state.Get(), RecordName(journalName).c_str(), 0);
}

void TellNotUsed(TRecovery& run, const std::string& place, const std::string& why) {
    run.told.push_back("A journal of an interrupted save was found at " + Shown(place) +
                       " and not used, since " + why +
                       ". It was left as it is, and no file was changed from it.");
}

void TellDamaged(TRecovery& run, const std::string& place, const TSaveRecord& record) {
    const std::string file = Shown(record.target);
    run.told.push_back("Orlimo ended while it was saving " + file +
                       ", and the journal that holds its old bytes, " + Shown(place) +
                       ", is damaged, so they were not put back: " + file +
                       " may be half-saved. The journal was left where it is, and nothing was "
                       "written into the file.");
}

// Puts the old contents of a usable journal back, or keeps them aside when the file is no longer
// as the save left it; what was done is told.
void RollBackUsable(TRecovery& run, int folder, const std::string& name, int fd,
                    const TJournal& journal, const TSaveRecord& record) {
    const std::string shown = Shown(journal.path);
    const TFileDescriptor targetFolder(
        ::open(FolderOf(journal.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string targetName = NameOf(journal.path);
    const TFileDescriptor target(
        targetFolder.Valid() ? ::openat(targetFolder.Get(), targetName.c_str(), O_RDWR | kFlags)
                             : -1);
    struct stat now {};
    const bool sameFile = target.Valid() && ::fstat(target.Get(), &now) == 0 &&
                          S_ISREG(now.st_mode) && now.st_dev == journal.device &&
                          now.st_ino == journal.inode;
    const bool changedSince = sameFile && !AsTheSaveLeftIt(fd, journal, target.Get());
    const bool same = sameFile && !changedSince;
    const std::string ended = "Orlimo ended while it was saving " + shown;
    if (same && RollBack(fd, journal, target.Get(), {record.accessedNs, record.modifiedNs})) {
        NoteRollBack({record.targetDevice, record.targetInode, journal.size, record.modifiedNs,
                      record.changedNs},
                     target.Get());
        (void)::unlinkat(folder, name.c_str(), 0);
        RemoveRecord(run, name);
        run.told.push_back(ended + ". Its old contents have been put back.");
        return;
    }
    const std::string kept = KeepOldContents(folder, name, fd, journal, same ? target.Get() : -1);
    const std::string where = Shown(kept);
    if (same) {
        if (!kept.empty())
            RemoveRecord(run, name);
        run.told.push_back(ended + ", and its old contents could not be put back: " + shown +
                           " may be damaged. " +
                           (kept.empty() ? "The old bytes of the parts it changed are kept in " +
                                               Shown(JoinPath(PathOf(folder), name)) + "."
                                         : "They are kept in " + where + "."));
        return;
    }
    const std::string since = changedSince ? ", which another program has changed since"
                                           : ", which is no longer the file it was then";
    if (kept.empty())
        (void)::unlinkat(folder, name.c_str(), 0);
    RemoveRecord(run, name);
    run.told.push_back(
        ended + since +
        (kept.empty() ? "; it was left as it is."
                      : ". It was left as it is; its old contents are kept in " + where + "."));
}

// Opens and locks the journal name in folder into fd, unless this run has met it already or a
// running save holds it; info is what it is.
bool ClaimJournal(TRecovery& run, int folder, const std::string& name, TFileDescriptor& fd,
                  struct stat& info) {
    fd.Reset(::openat(folder, name.c_str(), O_RDWR | kFlags));
    if (!fd.Valid())
        fd.Reset(::openat(folder, name.c_str(), O_RDONLY | kFlags));
    return fd.Valid() && ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
           run.seen.emplace(info.st_dev, info.st_ino).second &&
           ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, name, fd.Get());
}

// Acts on the journal name in folder as its record allows, unless a running save holds it; what
// was done is told. A journal that cannot be read is nobody's business here.
void RecoverJournal(TRecovery& run, int folder, const std::string& name) {
    if (!IsSaveFileName(name.c_str(), ".bak"))
        return;
    TFileDescriptor fd;
    struct stat info {};
    if (!ClaimJournal(run, folder, name, fd, info))
        return;
    const std::string place = JoinPath(PathOf(folder), name);
    TSaveRecord record;
    const bool recorded =
        run.state.Valid() && ReadRecord(run.state.Get(), RecordName(name), record);
    TJournal journal;
    const TJudgement judged =
        JudgeJournal(fd.Get(), info, place, recorded ? &record : nullptr, journal);
    switch (judged.verdict) {
    case TJournalVerdict::Foreign:
        TellNotUsed(run, place, judged.why);
        return;
    case TJournalVerdict::Damaged:
        TellDamaged(run, place, record);
        return;
    case TJournalVerdict::Unstarted:
    case TJournalVerdict::Finished:
        (void)::unlinkat(folder, name.c_str(), 0);
        RemoveRecord(run, name);
        return;
    case TJournalVerdict::Usable:
        RollBackUsable(run, folder, name, fd.Get(), journal, record);
        return;
    }
}

void RecoverJournals(TRecovery& run, int folder) {
    ForEachEntry(folder, [&](const std::string& name) { RecoverJournal(run, folder, name); });
}

// Whether name in folder still is the journal record names (for a record still making its
// journal, whether anything stands there).
bool JournalStands(int folder, const std::string& name, const TSaveRecord& record) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno != ENOENT;
    return record.phase == TRecordPhase::Making ||
           (record.journalDevice == static_cast<uint64_t>(info.st_dev) &&
            record.journalInode == static_cast<uint64_t>(info.st_ino));
}

// The records of the state folder lead to their journals, wherever they stand. A record whose
// journal is gone goes too; one whose journal's folder is not there now (a disk not mounted)
// waits for it; one that a running save holds is passed by.
void FollowRecords(TRecovery& run) {
    const int state = run.state.Get();
    ForEachEntry(state, [&](const std::string& name) {
        if (!IsSaveFileName(name.c_str(), ".rec"))
            return;
        TFileDescriptor fd(::openat(state, name.c_str(), O_RDONLY | kFlags));
        struct stat info {};
        if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
            !StillNamed(state, name, fd.Get()))
            return;
        TSaveRecord record;
        if (!ReadRecord(fd.Get(), record) || NameOf(record.journal) != JournalName(name)) {
            (void)::unlinkat(state, name.c_str(), 0); // cut short as it was first written
            return;
        }
        const TFileDescriptor folder(
            ::open(FolderOf(record.journal).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Valid())
            return;
        RecoverJournal(run, folder.Get(), NameOf(record.journal));
        if (StillNamed(state, name, fd.Get()) &&
            !JournalStands(folder.Get(), NameOf(record.journal), record))
            (void)::unlinkat(state, name.c_str(), 0);
    });
}

// Earlier versions pointed to the journals beside their files from the cache folder; such a
// journal has no record, and is told of where it stands. The pointer goes.
void FollowPointers(TRecovery& run, int cache) {
    ForEachEntry(cache, [&](const std::string& name) {
        if (!IsSaveFileName(name.c_str(), ".ptr"))
            return;
        TFileDescriptor fd(::openat(cache, name.c_str(), O_RDONLY | kFlags));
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
                RecoverJournal(run, folder.Get(), NameOf(path));
        }
        if (StillNamed(cache, name, fd.Get()))
            (void)::unlinkat(cache, name.c_str(), 0);
    });
}

void RecoverEverywhere(TRecovery& run) {
    if (run.state.Valid()) {
        FollowRecords(run);
        RecoverJournals(run, run.state.Get());
    }
    if (const TFileDescriptor cache = OpenCacheFolder(); cache.Valid()) {
        RecoverJournals(run, cache.Get());
        FollowPointers(run, cache.Get());
    }
}

} // namespace

std::vector<std::string> RecoverInterruptedSaves(const TFilePath& file) {
    TRecovery run;
    const TFileDescriptor folder(
        ::open(FolderOf(file.Native()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        RecoverJournals(run, folder.Get());
    RecoverEverywhere(run);
    // What ended saves left beside the file goes with their journals.
    RemoveLeftoverSaveFiles(file);
    return std::move(run.told);
}

std::vector<std::string> RecoverInterruptedSaves() {
    TRecovery run;
    RecoverEverywhere(run);
    return std::move(run.told);
}

bool RolledBackTo(const FileIdentity& before, const FileIdentity& now) {
    const TFileDescriptor state = OpenStateFolder();
    FileIdentity notedBefore;
    FileIdentity notedAfter;
    if (!state.Valid() || !ReadRollBackNote(state.Get(), now, notedBefore, notedAfter))
        return false;
    if (!(notedAfter == now)) { // the file has changed since
        RemoveRollBackNote(state.Get(), now);
        return false;
    }
    FileIdentity timesPutBack = now;
    timesPutBack.changedNs = before.changedNs;
    return notedBefore == before && timesPutBack == before;
}

void ForgetRollBack(const FileIdentity& file) {
    if (const TFileDescriptor state = OpenStateFolder(); state.Valid())
        RemoveRollBackNote(state.Get(), file);
}

void ForgetRollBacksBut(const std::vector<FileIdentity>& files) {
    const TFileDescriptor state = OpenStateFolder();
    if (!state.Valid())
        return;
    std::set<std::string> kept;
    for (const FileIdentity& file : files)
        kept.insert(RollBackNoteName(file));
    ForEachEntry(state.Get(), [&](const std::string& name) {
        if (IsRollBackNoteName(name) && !kept.contains(name))
            (void)::unlinkat(state.Get(), name.c_str(), 0);
    });
}
