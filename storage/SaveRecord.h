// The note an in-place save keeps of its journal in the user's own state folder, which no other
// user can write: the only proof that a journal found after a crash is this user's own work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FileIdentity;

namespace SaveFiles {

// A record goes through three steps, each written over the last: making, before its journal
// exists (naming the path it will have); made, once the journal exists (naming its identity);
// ready, once the journal's contents are on the disk (with their size and checksum), synced
// before the first byte of the file is touched. A save that ends removes its journal, then its
// record.
enum class TRecordPhase : char { Making = 'm', Made = 'a', Ready = 'r' };

struct TSaveRecord {
    TRecordPhase phase = TRecordPhase::Making;
    std::string journal; // the journal's path
    uint64_t journalDevice = 0;
    uint64_t journalInode = 0;
    std::string target; // the saved file's path, as the journal names it
    uint64_t targetDevice = 0;
    uint64_t targetInode = 0;
    int64_t journalSize = 0;
    // Where the journal's state byte stands; the checksum takes it as the save's first state.
    int64_t stateAt = 0;
    std::string checksum; // SHA-256 of the journal, in lower-case hexadecimal
    // The file's times before the save: those its roll-back gives back, and its status change
    // time, which no roll-back can (-1 when a record of an earlier version did not say).
    int64_t accessedNs = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = -1;
};

std::string RecordText(const TSaveRecord& record);
// False when text is no whole record.
bool ParseRecord(std::string_view text, TSaveRecord& record);

// A journal ".NAME.XXXXXXXX.bak" has the record ".NAME.XXXXXXXX.rec", and the other way round.
std::string RecordName(const std::string& journalName);
std::string JournalName(const std::string& recordName);

// Makes record the whole contents of the file open as fd, synced when sync is set.
bool WriteRecord(int fd, const TSaveRecord& record, bool sync);
// Reads the record name in the state folder; false when there is none or it is no whole record.
bool ReadRecord(int state, const std::string& name, TSaveRecord& record);
// Reads the record in the file open as fd.
bool ReadRecord(int fd, TSaveRecord& record);

// The SHA-256 of the first size bytes of the file open as fd, the byte at stateAt taken as the
// save's first state; empty when they cannot be read.
std::string JournalChecksum(int fd, int64_t size, int64_t stateAt);

// A roll-back gives a file back its bytes, length and times, but its own writes move its status
// change time, which nothing can set back. It notes the file as it was before the save and as the
// roll-back left it, in the state folder under the file's device and inode, so that the file is
// not taken for one another program changed for as long as it is just as the roll-back left it.
bool WriteRollBackNote(int state, const FileIdentity& before, const FileIdentity& after);
// The same for the file open as fd, just rolled back to before, in the state folder; quietly
// nothing when it cannot be noted, the file then taken for one another program changed.
void NoteRollBack(const FileIdentity& before, int fd);
// The note of the roll-back of the file of device and inode; false when there is none whole, or
// it is not the user's own.
bool ReadRollBackNote(int state, const FileIdentity& file, FileIdentity& before,
                      FileIdentity& after);
void RemoveRollBackNote(int state, const FileIdentity& file);
// The name of the note of the roll-back of file, and whether name is one's.
std::string RollBackNoteName(const FileIdentity& file);
bool IsRollBackNoteName(std::string_view name);

} // namespace SaveFiles
