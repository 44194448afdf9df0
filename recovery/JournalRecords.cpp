#include "recovery/JournalRecords.h"

#include <cstring>
#include <zlib.h>

namespace journal {
namespace {
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutAt(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

void SealRecord(std::vector<uint8_t>& record) {
    const size_t payload = record.size() - kRecordPrefix;
    PutAt(record, 0, static_cast<uint32_t>(payload));
    // The length is covered by the checksum too, so that a damaged length is not taken for a
    // shorter record that happens to check.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, record.data(), 4);
    crc = crc32_z(crc, record.data() + kRecordPrefix, payload);
    PutAt(record, 4, static_cast<uint32_t>(crc));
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
    std::vector<uint8_t> record(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    SealRecord(record);
    std::memcpy(out.data() + start, record.data(), record.size());
    return out;
}

std::vector<uint8_t> EncodeStep(RecordKind kind, int64_t at, int64_t removed,
                                std::span<const uint8_t> inserted) {
    std::vector<uint8_t> out(kRecordPrefix);
    out.push_back(static_cast<uint8_t>(kind));
    if (kind == RecordKind::Replace || kind == RecordKind::Undo || kind == RecordKind::Redo) {
        out.reserve(out.size() + 16 + inserted.size());
        Put(out, static_cast<uint64_t>(at), 8);
        Put(out, static_cast<uint64_t>(removed), 8);
        out.insert(out.end(), inserted.begin(), inserted.end());
    }
    SealRecord(out);
    return out;
}
} // namespace journal
