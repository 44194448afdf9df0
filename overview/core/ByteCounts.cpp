#include "overview/core/ByteCounts.h"

#include "overview/core/BandClass.h"

#include <algorithm>

namespace {
// Four tables in turn, so that a run of one value does not wait on its own last increment.
void AddPiece(std::array<uint64_t, 256>& counts, std::span<const uint8_t> bytes) {
    std::array<std::array<uint32_t, 256>, 4> tables{};
    size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) {
        ++tables[0][bytes[i]];
        ++tables[1][bytes[i + 1]];
        ++tables[2][bytes[i + 2]];
        ++tables[3][bytes[i + 3]];
    }
    for (; i < bytes.size(); ++i)
        ++tables[0][bytes[i]];
    for (size_t value = 0; value < 256; ++value)
        counts[value] +=
            uint64_t{tables[0][value]} + tables[1][value] + tables[2][value] + tables[3][value];
}
} // namespace

void ByteCounts::Add(std::span<const uint8_t> bytes) {
    // The tables count in 32 bits, so no piece may hold more bytes than that.
    constexpr size_t kPiece = size_t{1} << 30;
    for (size_t at = 0; at < bytes.size(); at += kPiece)
        AddPiece(counts, bytes.subspan(at, std::min(kPiece, bytes.size() - at)));
    length += bytes.size();
}

double ByteCounts::Entropy() const {
    return EntropyOf(counts, length);
}

bool ByteCounter::Step(const Document& document, const std::function<bool()>& goOn) {
    return walk_.Step(document, goOn,
                      [this](int64_t, std::span<const uint8_t> bytes) { counts_.Add(bytes); });
}
