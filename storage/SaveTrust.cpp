#include "storage/SaveTrust.h"

#include <unistd.h>

namespace SaveFiles {

namespace {

// Whether record names the journal of identity info at place.
bool Names(const TSaveRecord& record, const struct stat& info, const std::string& place) {
    if (record.phase == TRecordPhase::Making)
        return record.journal == place;
    return record.journalDevice == static_cast<uint64_t>(info.st_dev) &&
           record.journalInode == static_cast<uint64_t>(info.st_ino);
}

// Whether the ready journal is, byte for byte, the one its record was made for.
bool AsRecorded(int fd, const struct stat& info, const TSaveRecord& record, TJournal& journal) {
    return info.st_size == record.journalSize &&
           JournalChecksum(fd, info.st_size, record.stateAt) == record.checksum &&
           ReadJournal(fd, info.st_size, journal) && journal.stateAt == record.stateAt &&
           journal.device == record.targetDevice && journal.inode == record.targetInode &&
           journal.path == record.target && (journal.state == kSaving || journal.state == kSaved);
}

} // namespace

TJudgement JudgeJournal(int fd, const struct stat& info, const std::string& place,
                        const TSaveRecord* record, TJournal& journal) {
    if (info.st_uid != ::geteuid())
        return {TJournalVerdict::Foreign, "it belongs to another user"};
    if (info.st_nlink != 1)
        return {TJournalVerdict::Foreign, "it has more than one name"};
    if (!record || !Names(*record, info, place))
        return {TJournalVerdict::Foreign, "Orlimo has no record of writing it"};
    switch (record->phase) {
    case TRecordPhase::Making:
        // Our save died between making the journal's name and naming its identity: only an empty
        // file can be that journal.
        if (info.st_size == 0)
            return {TJournalVerdict::Unstarted, {}};
        return {TJournalVerdict::Foreign, "Orlimo has no record of writing it"};
    case TRecordPhase::Made:
        return {TJournalVerdict::Unstarted, {}};
    case TRecordPhase::Ready:
        break;
    }
    if (!AsRecorded(fd, info, *record, journal))
        return {TJournalVerdict::Damaged, {}};
    return {journal.state == kSaved ? TJournalVerdict::Finished : TJournalVerdict::Usable, {}};
}

} // namespace SaveFiles
