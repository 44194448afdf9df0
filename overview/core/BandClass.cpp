#include "overview/core/BandClass.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int64_t kSampleSize = 4096;
// A sample's entropy within this share of its greatest is taken for compressed or encrypted data.
constexpr double kHighShare = 0.9;
// Fewer samples than this say nothing of their entropy.
constexpr int64_t kFewestSamples = 16;
} // namespace

const char* BandClassName(BandClass kind) {
    switch (kind) {
    case BandClass::Pending:
        return "not yet read";
    case BandClass::Zeros:
        return "zeros";
    case BandClass::Text:
        return "text";
    case BandClass::LowEntropy:
        return "low entropy";
    case BandClass::HighEntropy:
        return "high entropy, compressed or encrypted";
    case BandClass::Unreadable:
        return "unreadable";
    }
    return "";
}

ChunkTally::ChunkTally(int64_t size) : stride_(std::max<int64_t>(1, size / kSampleSize)) {}

void ChunkTally::Add(std::span<const uint8_t> bytes) {
    // Plain operators over bytes, with no branch, so that the compiler takes many at a time; the
    // text is counted in a byte for each 255 bytes, so that it takes as many at a time as the
    // zeros do.
    uint8_t any = 0;
    for (size_t done = 0; done < bytes.size();) {
        const size_t end = done + std::min<size_t>(255, bytes.size() - done);
        uint8_t text = 0;
        for (size_t i = done; i < end; ++i) {
            const uint8_t byte = bytes[i];
            any |= byte;
            text += static_cast<uint8_t>((static_cast<uint8_t>(byte - 0x20) < 0x5F) |
                                         (byte == '\t') | (byte == '\n') | (byte == '\r'));
        }
        text_ += text;
        done = end;
    }
    any_ |= any;
    // The sample takes the bytes at multiples of the stride from the chunk's start.
    const int64_t size = static_cast<int64_t>(bytes.size());
    int64_t first = (stride_ - seen_ % stride_) % stride_;
    for (int64_t i = first; i < size; i += stride_)
        ++sample_[bytes[static_cast<size_t>(i)]];
    sampled_ += first < size ? (size - first + stride_ - 1) / stride_ : 0;
    seen_ += size;
}

BandClass ChunkTally::Class() const {
    if (any_ == 0)
        return BandClass::Zeros;
    if (text_ * 10 >= seen_ * 9)
        return BandClass::Text;
    if (sampled_ < kFewestSamples)
        return BandClass::LowEntropy;
    std::array<uint64_t, 256> counts{};
    std::copy(sample_.begin(), sample_.end(), counts.begin());
    const double most = std::min(8.0, std::log2(static_cast<double>(sampled_)));
    // A small sample shows fewer values than the data holds: the Miller-Madow correction adds
    // back what that costs, so a few hundred random bytes count as random.
    const auto seen = static_cast<double>(
        std::count_if(counts.begin(), counts.end(), [](uint64_t count) { return count > 0; }));
    const double entropy = EntropyOf(counts, static_cast<uint64_t>(sampled_)) +
                           (seen - 1) / (2 * static_cast<double>(sampled_) * std::log(2.0));
    return entropy >= kHighShare * most ? BandClass::HighEntropy : BandClass::LowEntropy;
}

double EntropyOf(std::span<const uint64_t> counts, uint64_t total) {
    if (total == 0)
        return 0;
    double entropy = 0;
    const double whole = static_cast<double>(total);
    for (const uint64_t count : counts) {
        if (count == 0)
            continue;
        const double p = static_cast<double>(count) / whole;
        entropy -= p * std::log2(p);
    }
    return entropy;
}
