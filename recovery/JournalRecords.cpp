/*
 * Turns a journal's header and steps into little-endian byte records. The encoders build a record
 * in one vector, starting with room for the prefix and a kind byte, then the fields, and seal it
 * last, because the length and checksum are taken from the bytes already there. SealStep and
 * SealStepHead do the same in a buffer the caller holds, so that large inserted bytes need no
 * second copy. EncodeRecord goes the other way round from a parsed step, choosing the encoder by
 * its kind. No state is kept between calls.
 */
#include "recovery/JournalRecords.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace journal {
namespace {
// Appends the low bytes of value, lowest first whatever the host's byte order: Put(out, 0x1234, 4)
// appends 34 12 00 00. Higher bytes are dropped, and bytes must not exceed 8, the width of value.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

namespace {
// Seals the record whose first size bytes lie at record and whose last ones are tail.
void Seal(uint8_t* record, size_t size, std::span<const uint8_t> tail = {}) {
    // The length leaves out the prefix but counts the tail: a step head with a 5-byte tail gives
    // 17 + 5 = 22, as it would with those bytes in the same buffer. size must be at least
    // kRecordPrefix, or the subtraction wraps.
    const size_t payload = size - kRecordPrefix + tail.size();
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<uint8_t>(payload >> (8 * i));
    // The length is covered by the checksum too, so that a damaged length is not taken for a
    // shorter record that happens to check.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, record, 4);
    // Starting past the prefix keeps the checksum's own bytes out of it. Continuing one CRC over
    // the pieces gives the same value as a single pass over them joined.
    crc = crc32_z(crc, record + kRecordPrefix, size - kRecordPrefix);
    if (!tail.empty()) // zlib takes a null buffer for a request of the initial value
        crc = crc32_z(crc, tail.data(), tail.size());
    for (int i = 0; i < 4; ++i)
        record[4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// Behind the prefix come the kind at 0, at in 1 to 8 and removed in 9 to 16, the layout EncodeStep
// produces. Nothing is checked here: record must have room for kStepHead bytes.
void PutStepHead(uint8_t* record, RecordKind kind, int64_t at, int64_t removed) {
    record[kRecordPrefix] = static_cast<uint8_t>(kind);
    for (int i = 0; i < 8; ++i) {
        record[kRecordPrefix + 1 + i] = static_cast<uint8_t>(static_cast<uint64_t>(at) >> (8 * i));
        record[kRecordPrefix + 9 + i] =
            static_cast<uint8_t>(static_cast<uint64_t>(removed) >> (8 * i));
    }
}
} // namespace

void SealRecord(std::vector<uint8_t>& record) {
    Seal(record.data(), record.size());
}

// The span's size sets the stored length, so it must be exactly the record, with the inserted
// bytes already in place for the checksum.
void SealStep(std::span<uint8_t> record, RecordKind kind, int64_t at, int64_t removed) {
    PutStepHead(record.data(), kind, at, removed);
    Seal(record.data(), record.size());
}

// inserted must be the very bytes written straight after head, since the length and checksum
// sealed into head cover them.
void SealStepHead(std::span<uint8_t, kStepHead> head, RecordKind kind, int64_t at, int64_t removed,
                  std::span<const uint8_t> inserted) {
    PutStepHead(head.data(), kind, at, removed);
    Seal(head.data(), head.size(), inserted);
}

std::vector<uint8_t> EncodePreamble(const JournalHeader& header) {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    Put(out, kVersion, 4);
    const size_t start = out.size();
    out.resize(out.size() + kRecordPrefix);
    out.push_back(static_cast<uint8_t>(RecordKind::Header));
    Put(out, header.file.device, 8);
    Put(out, header.file.inode, 8);
    Put(out, static_cast<uint64_t>(header.file.size), 8);
    Put(out, static_cast<uint64_t>(header.file.modifiedNs), 8);
    Put(out, static_cast<uint64_t>(header.file.changedNs), 8);
    Put(out, static_cast<uint32_t>(header.pid), 4);
    Put(out, header.processStart, 8);
    Put(out, static_cast<uint64_t>(header.createdNs), 8);
    Put(out, header.path.size(), 4);
    out.insert(out.end(), header.path.begin(), header.path.end());
    // Sealing works from a record's first byte, but here the magic and version stand in front, so
    // the record is sealed in a copy. Its size does not change, and it fits back where it came
    // from.
    std::vector<uint8_t> record(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    SealRecord(record);
    std::memcpy(out.data() + start, record.data(), record.size());
    return out;
}

namespace {
// A record's prefix and its kind. The kind is set in place: a push_back onto the fresh prefix
// makes g++ 12 warn of bounds at -O2.
std::vector<uint8_t> RecordOf(RecordKind kind) {
    std::vector<uint8_t> out(kRecordPrefix + 1);
    out[kRecordPrefix] = static_cast<uint8_t>(kind);
    return out;
}
} // namespace

// For kinds other than these three the remaining arguments are ignored and the payload is the kind
// byte alone.
std::vector<uint8_t> EncodeStep(RecordKind kind, int64_t at, int64_t removed,
                                std::span<const uint8_t> inserted) {
    std::vector<uint8_t> out = RecordOf(kind);
    if (kind == RecordKind::Replace || kind == RecordKind::Undo || kind == RecordKind::Redo) {
        out.reserve(out.size() + 16 + inserted.size());
        Put(out, static_cast<uint64_t>(at), 8);
        Put(out, static_cast<uint64_t>(removed), 8);
        out.insert(out.end(), inserted.begin(), inserted.end());
    }
    SealRecord(out);
    return out;
}

// The payload is 25 bytes (1 + 3 * 8) however large the change.
std::vector<uint8_t> EncodeOwnStep(RecordKind kind, int64_t at, int64_t removed, int64_t inserted) {
    std::vector<uint8_t> out = RecordOf(kind);
    Put(out, static_cast<uint64_t>(at), 8);
    Put(out, static_cast<uint64_t>(removed), 8);
    Put(out, static_cast<uint64_t>(inserted), 8);
    SealRecord(out);
    return out;
}

std::vector<uint8_t> EncodeStepEdge(RecordKind kind, int64_t size, uint32_t checksum) {
    std::vector<uint8_t> out = RecordOf(kind);
    Put(out, static_cast<uint64_t>(size), 8);
    if (kind == RecordKind::StepEnd)
        Put(out, checksum, 4);
    SealRecord(out);
    return out;
}

std::vector<uint8_t> EncodeSaved(const SavedFile& saved) {
    std::vector<uint8_t> out = RecordOf(RecordKind::Saved);
    Put(out, saved.device, 8);
    Put(out, saved.inode, 8);
    Put(out, static_cast<uint64_t>(saved.size), 8);
    Put(out, saved.fingerprint, 8);
    // The count in front tells where the windows end and the path's length begins: two windows
    // take 4 + 2 * 16 = 36 bytes.
    Put(out, saved.windows.size(), 4);
    for (const ByteWindow& window : saved.windows) {
        Put(out, static_cast<uint64_t>(window.at), 8);
        Put(out, static_cast<uint64_t>(window.length), 8);
    }
    Put(out, saved.path.size(), 4);
    out.insert(out.end(), saved.path.begin(), saved.path.end());
    SealRecord(out);
    return out;
}

std::vector<uint8_t> EncodeNote(std::span<const uint8_t> note) {
    std::vector<uint8_t> out = RecordOf(RecordKind::Note);
    const size_t head = out.size();
    out.resize(head + note.size());
    std::copy(note.begin(), note.end(), out.begin() + static_cast<std::ptrdiff_t>(head));
    SealRecord(out);
    return out;
}

std::vector<uint8_t> EncodeRecord(const JournalStep& step) {
    switch (step.kind) {
    case RecordKind::UndoOwn:
    case RecordKind::RedoOwn:
        // These kinds carry a size without the bytes, so it comes from insertedSize; inserted is
        // not consulted.
        return EncodeOwnStep(step.kind, step.at, step.removed, step.insertedSize);
    case RecordKind::StepBegin:
    case RecordKind::StepEnd:
        return EncodeStepEdge(step.kind, step.insertedSize, step.checksum);
    case RecordKind::Saved:
        return EncodeSaved(step.saved);
    case RecordKind::Note:
        return EncodeNote(step.inserted);
    default:
        return EncodeStep(step.kind, step.at, step.removed, step.inserted);
    }
}
} // namespace journal
