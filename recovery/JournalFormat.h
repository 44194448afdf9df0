// What a recovery journal holds, as the writer and the reader share it. The file begins with the
// magic and the version, then records: a length (of the payload), the CRC-32 of the payload, and
// the payload, whose first byte tells its kind. The first record names the file the journal
// belongs to; every later one is a step made to its document. An undo or a redo of a step the
// journal itself holds may leave out the bytes it puts back (UndoOwn, RedoOwn: the change's
// numbers alone), as a replay makes it as the undo or redo it is. A change too large for one record
// is framed by a StepBegin (its inserted size) and a StepEnd (that size again and the CRC-32 of all
// its inserted bytes): it is valid only whole. A Saved record tells that the steps before it are
// saved as a file the record names. A Note carries what the program keeps beside the bytes (the
// bookmarks, as they stood then), for the steps after it to move as they move the bytes; a reader
// of the records before it needs none. Zeros may follow the last record: room the writer set
// aside and had not filled. Numbers are little-endian.
#pragma once

#include "document/FileIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace journal {
inline constexpr char kMagic[8] = {'O', 'R', 'L', 'I', 'M', 'O', 'J', '\n'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kPreambleSize = sizeof kMagic + 4;
inline constexpr size_t kRecordPrefix = 8; // length and CRC-32
// The most bytes one step's record carries, so that a record costs at most this much memory; a
// larger change is written as several records of its kind in one group, each made as a replace.
inline constexpr size_t kLargestStepBytes = size_t(1) << 20;

enum class RecordKind : uint8_t {
    Header = 1,
    Replace,
    Undo,
    Redo,
    GroupBegin,
    GroupEnd,
    UndoOwn,
    RedoOwn,
    StepBegin,
    StepEnd,
    Saved,
    Note
};
} // namespace journal

// Who wrote a journal and for which file.
struct JournalHeader {
    std::string path; // native bytes
    FileIdentity file;
    int32_t pid = 0;
    // The writer's start, as the system counts it, so that a later process given the same id
    // is not taken for the writer.
    uint64_t processStart = 0;
    int64_t createdNs = 0; // wall clock

    friend bool operator==(const JournalHeader&, const JournalHeader&) = default;
};

// A stretch of a saved file whose bytes a fingerprint covers.
struct ByteWindow {
    int64_t at = 0;
    int64_t length = 0;

    friend bool operator==(const ByteWindow&, const ByteWindow&) = default;
};

// A file that the steps before a Saved record were saved as: which file it is (a new one after a
// rename, the same one rewritten in place), its size, and a fingerprint of its bytes in windows,
// so that a file still holding the old bytes, or half-written ones, is not taken for it.
struct SavedFile {
    std::string path; // native bytes
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    uint64_t fingerprint = 0;
    std::vector<ByteWindow> windows;

    friend bool operator==(const SavedFile&, const SavedFile&) = default;
};

struct JournalStep {
    journal::RecordKind kind = journal::RecordKind::Replace;
    int64_t at = 0;
    int64_t removed = 0;
    std::vector<uint8_t> inserted;
    // For UndoOwn and RedoOwn, which leave the bytes out: how many the step put back; for
    // StepBegin and StepEnd, the framed change's inserted size.
    int64_t insertedSize = 0;
    uint32_t checksum = 0; // StepEnd: the CRC-32 of the framed change's inserted bytes
    SavedFile saved;       // Saved
    // A Note's bytes are in inserted.
};
