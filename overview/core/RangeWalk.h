// A walk over a range of a document in blocks of at most 1 MiB that can stop after any block
// and go on later from where it stopped: the passes behind the window (the overview, the
// statistics, the strings) work through it a slice at a time between the window's events.
#pragma once

#include "document/ByteRange.h"

#include <cstdint>
#include <functional>
#include <span>

class Document;

class RangeWalk {
public:
    // Large enough that a file read on demand is read in few calls, small enough that a block
    // keeps the window waiting a few milliseconds at most.
    static constexpr int64_t kBlock = int64_t{1} << 20;
    using Take = std::function<void(int64_t at, std::span<const uint8_t> bytes)>;

    RangeWalk() = default;
    explicit RangeWalk(ByteRange range) : range_(range), next_(range.start) {}

    // Gives take the next blocks of the range, in order, until goOn (asked after each block)
    // says to stop or the range ends; true once it has ended. Raises what the document's read
    // raises, the walk then standing at the block that failed.
    bool Step(const Document& document, const std::function<bool()>& goOn, const Take& take);

    ByteRange Range() const { return range_; }
    // The first byte not yet given.
    int64_t Next() const { return next_; }
    bool Ended() const { return next_ >= range_.End(); }

private:
    ByteRange range_;
    int64_t next_ = 0;
};
