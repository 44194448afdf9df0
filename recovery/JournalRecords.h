// The journal's records as bytes: what the writer appends and the tests and the fuzz target build
// journals from.
#pragma once

#include "recovery/JournalFormat.h"

#include <cstdint>
#include <span>
#include <vector>

namespace journal {
// The magic, the version, and the header record.
std::vector<uint8_t> EncodePreamble(const JournalHeader& header);
// A step: for Replace, Undo and Redo the change made (at, removed) and the bytes it put in place,
// so that each can be applied again as a replace on its own; no fields for a group's edges.
std::vector<uint8_t> EncodeStep(RecordKind kind, int64_t at = 0, int64_t removed = 0,
                                std::span<const uint8_t> inserted = {});
// An UndoOwn or RedoOwn: the change made, and how many bytes it put back, without them.
std::vector<uint8_t> EncodeOwnStep(RecordKind kind, int64_t at, int64_t removed, int64_t inserted);
// A StepBegin (size and checksum left out) or a StepEnd framing a change of size inserted bytes.
std::vector<uint8_t> EncodeStepEdge(RecordKind kind, int64_t size, uint32_t checksum = 0);
std::vector<uint8_t> EncodeSaved(const SavedFile& saved);
std::vector<uint8_t> EncodeNote(std::span<const uint8_t> note);
// Any step's record, as the writer writes it.
std::vector<uint8_t> EncodeRecord(const JournalStep& step);
// The bytes of a Replace, Undo or Redo record in front of its inserted bytes.
inline constexpr size_t kStepHead = kRecordPrefix + 1 + 16;
// Fills the first kStepHead bytes of record, whose inserted bytes follow them, and seals it.
void SealStep(std::span<uint8_t> record, RecordKind kind, int64_t at, int64_t removed);
// The same for a record whose inserted bytes lie elsewhere: head is all of it in front of them.
void SealStepHead(std::span<uint8_t, kStepHead> head, RecordKind kind, int64_t at, int64_t removed,
                  std::span<const uint8_t> inserted);
// Length and CRC-32 in front of payload, which must begin with room for them (kRecordPrefix
// bytes, filled here).
void SealRecord(std::vector<uint8_t>& record);
} // namespace journal
