// What a stretch of bytes is, as the overview strip shows it, and the running tally that tells
// it from the bytes: all zeros, text, or data of low or high entropy (compressed or encrypted).
#pragma once

#include <array>
#include <cstdint>
#include <span>

enum class BandClass : uint8_t { Pending, Zeros, Text, LowEntropy, HighEntropy, Unreadable };

// The class as the strip's tooltip and its screen reader text say it ("high entropy, compressed
// or encrypted"); "not yet read" for a band still pending.
const char* BandClassName(BandClass kind);

// Tallies one chunk of bytes given in pieces in order, then tells its class. Zeros and text are
// counted over every byte; the entropy over an even sample of at most about 4096 bytes, which
// tells random data from structured data as well as the whole would, at a fraction of the cost.
class ChunkTally {
public:
    // A chunk of size bytes (1 or more) is about to be given.
    explicit ChunkTally(int64_t size);

    // The chunk's next bytes; together they make at most its size.
    void Add(std::span<const uint8_t> bytes);
    // All zeros; else at least nine in ten bytes printable ASCII, tab or line ends; else high
    // entropy when its sample's entropy (with the small-sample correction) is within a tenth of
    // the most its sample can have.
    BandClass Class() const;

private:
    int64_t stride_;
    int64_t seen_ = 0;
    int64_t text_ = 0;
    int64_t sampled_ = 0;
    uint8_t any_ = 0;
    std::array<uint32_t, 256> sample_{};
};

// Shannon entropy in bits per symbol of counts, whose sum is total (0 for an empty total).
double EntropyOf(std::span<const uint64_t> counts, uint64_t total);
