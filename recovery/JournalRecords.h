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
// Length and CRC-32 in front of payload, which must begin with room for them (kRecordPrefix
// bytes, filled here).
void SealRecord(std::vector<uint8_t>& record);
} // namespace journal
