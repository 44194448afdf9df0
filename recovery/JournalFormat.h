// What a recovery journal holds, as the writer and the reader share it. The file begins with the
// magic and the version, then records: a length (of the payload), the CRC-32 of the payload, and
// the payload, whose first byte tells its kind. The first record names the file the journal
// belongs to; every later one is a step made to its document. An undo or a redo of a step the
// journal itself holds may leave out the bytes it puts back (UndoOwn, RedoOwn: the change's
// numbers alone), as a replay makes it as the undo or redo it is. Zeros may follow the last record:
// room the writer set aside and had not filled. Numbers are little-endian.
#pragma once

#include "document/FileIdentity.h"

#include <cstdint>
#include <string>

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
    RedoOwn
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
