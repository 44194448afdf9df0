// The statistics of a range of bytes: its length, how often each value occurs and the entropy
// that follows, counted in a walk that can stop between blocks and go on later.
#pragma once

#include "document/ByteRange.h"
#include "overview/core/RangeWalk.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class Document;

struct ByteCounts {
    std::array<uint64_t, 256> counts{};
    uint64_t length = 0;

    void Add(std::span<const uint8_t> bytes);
    // Bits per byte, from 0 (one value only, or no bytes) to 8 (every value as often).
    double Entropy() const;
};

class ByteCounter {
public:
    explicit ByteCounter(ByteRange range) : walk_(range) {}
    // Counts on until goOn (asked after each block) says to stop; true once the range is
    // counted. Raises what the document's read raises.
    bool Step(const Document& document, const std::function<bool()>& goOn);
    const ByteCounts& Counts() const { return counts_; }
    ByteRange Range() const { return walk_.Range(); }
    int64_t Counted() const { return walk_.Next() - walk_.Range().start; }

private:
    RangeWalk walk_;
    ByteCounts counts_;
};
