// The save journal's reader, its record's reader and the decision whether a journal found after a
// crash is rolled back, on any bytes, as a planted, forged or damaged journal and record arrive:
// a journal is used only when a record names it and its checksum, and a roll-back of one puts
// back just the bytes it holds, within the length it names.
//
// The input: a byte of choices, the record's text (ended by 0xFF), and the journal's bytes. The
// choices may make the record agree with the journal (its identity, its checksum, what its
// trailer names), so that the fuzzer reaches the roll-back with journals of any shape.

#include "fuzz/FuzzCheck.h"
#include "storage/SaveJournal.h"
#include "storage/SaveRecord.h"
#include "storage/SaveTrust.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace SaveFiles;

namespace {

constexpr int64_t kLargestRolledBack = int64_t{1} << 20;

enum : uint8_t {
    kNameIt = 1,           // the record names the journal's identity
    kAgreeWithTrailer = 2, // and what its trailer names
    kTrueChecksum = 4,     // and the journal's true checksum and size
    kAnotherOwner = 8,
    kSecondName = 16,
};

int FileOf(const std::string& bytes) {
    const int fd = ::memfd_create("journal", MFD_CLOEXEC);
    Require(fd >= 0, "a memory file is made");
    Require(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
            "the memory file takes the bytes");
    return fd;
}

// What the reader gives back lies within the journal it read.
void CheckRead(const TJournal& journal, int64_t size) {
    int64_t kept = 0;
    for (const TStretch& stretch : journal.stretches) {
        Require(stretch.offset >= 0 && stretch.length >= 0 &&
                    stretch.offset <= journal.size - stretch.length,
                "every stretch lies within the old size");
        kept += stretch.length;
    }
    Require(journal.Kept() == kept && kept <= size, "the old bytes lie within the journal");
    Require(journal.stateAt >= kept && journal.stateAt < size, "the state byte is in the trailer");
}

// Rolls the journal back into a file of its new size, when it is small enough to try.
void CheckRollBack(int fd, const TJournal& journal) {
    if (journal.size > kLargestRolledBack || journal.newSize > kLargestRolledBack)
        return;
    const int target = ::memfd_create("target", MFD_CLOEXEC);
    Require(target >= 0 && ::ftruncate(target, journal.newSize) == 0, "a target is made");
    (void)AsTheSaveLeftIt(fd, journal, target);
    if (RollBack(fd, journal, target, {}) && !journal.stretches.empty()) {
        struct stat info {};
        Require(::fstat(target, &info) == 0 && info.st_size == journal.size,
                "a roll-back gives the file its old length");
        const TStretch& first = journal.stretches.front();
        std::vector<uint8_t> old(static_cast<size_t>(first.length));
        std::vector<uint8_t> now(old.size());
        Require(ReadAt(fd, old.data(), first.length, 0) == first.length &&
                    ReadAt(target, now.data(), first.length, first.offset) == first.length &&
                    old == now,
                "a roll-back puts the journal's old bytes back where they stood");
    }
    ::close(target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t choices = input.Byte();
    const std::string recordText = input.Text(4096);
    const std::string bytes = input.Rest();

    TSaveRecord record;
    const bool parsed = ParseRecord(recordText, record);
    if (parsed) {
        TSaveRecord again;
        Require(ParseRecord(RecordText(record), again) && RecordText(again) == RecordText(record),
                "a record read is written again as it was");
    }

    const int fd = FileOf(bytes);
    struct stat info {};
    Require(::fstat(fd, &info) == 0, "the journal is looked at");
    info.st_uid = (choices & kAnotherOwner) ? ::geteuid() + 1 : ::geteuid();
    info.st_nlink = (choices & kSecondName) ? 2 : 1;

    TJournal direct;
    const bool readable = ReadJournal(fd, info.st_size, direct);
    if (readable)
        CheckRead(direct, info.st_size);
    if (parsed && (choices & kNameIt)) {
        record.journalDevice = info.st_dev;
        record.journalInode = info.st_ino;
    }
    if (parsed && readable && (choices & kAgreeWithTrailer)) {
        record.targetDevice = direct.device;
        record.targetInode = direct.inode;
        record.target = direct.path;
        record.stateAt = direct.stateAt;
    }
    if (parsed && (choices & kTrueChecksum) && record.phase == TRecordPhase::Ready) {
        record.journalSize = info.st_size;
        record.checksum = JournalChecksum(fd, info.st_size, record.stateAt);
    }

    TJournal journal;
    const TJudgement judged =
        JudgeJournal(fd, info, record.journal, parsed ? &record : nullptr, journal);
    const bool acted = judged.verdict == TJournalVerdict::Usable ||
                       judged.verdict == TJournalVerdict::Finished ||
                       judged.verdict == TJournalVerdict::Damaged;
    if (acted)
        Require(parsed && record.phase == TRecordPhase::Ready &&
                    !(choices & (kAnotherOwner | kSecondName)) &&
                    record.journalDevice == static_cast<uint64_t>(info.st_dev) &&
                    record.journalInode == static_cast<uint64_t>(info.st_ino),
                "only a ready record of the user's own journal lets it be judged on its bytes");
    if (judged.verdict == TJournalVerdict::Foreign)
        Require(!judged.why.empty(), "a journal not used is told why");
    if (judged.verdict == TJournalVerdict::Usable) {
        Require(readable && record.checksum == JournalChecksum(fd, info.st_size, record.stateAt) &&
                    journal.device == record.targetDevice && journal.inode == record.targetInode,
                "a journal rolled back is the one recorded, for the file recorded");
        CheckRollBack(fd, journal);
    } else if (readable) {
        CheckRollBack(fd, direct);
    }
    ::close(fd);
    return 0;
}
