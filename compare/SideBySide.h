// Two documents read side by side, a block of each at a time: how far two runs agree from their
// starts or back from their ends, and where they differ byte for byte at the same offsets.
#pragma once

#include "document/ByteRange.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class Document;

class SideBySide {
public:
    // stopped is asked between blocks; read is told the bytes read from both, as they are.
    SideBySide(const Document& a, const Document& b, std::function<bool()> stopped,
               std::function<void(int64_t bytes)> read);
    ~SideBySide();
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;

    // How many bytes from the starts of a's run and b's agree; as far as was looked once stopped.
    int64_t CommonStart(ByteRange inA, ByteRange inB);
    // How many bytes back from the ends of a's run and b's agree.
    int64_t CommonEnd(ByteRange inA, ByteRange inB);
    // The runs of offsets within range, which both documents hold, where their bytes differ, in
    // order, each whole (a run across two blocks is told once), none touching another.
    void DifferingRuns(ByteRange range, const std::function<void(ByteRange run)>& found);

private:
    // The bytes of length count at a's atA and b's atB, into the buffers; raises when a document
    // holds fewer.
    void ReadBoth(int64_t atA, int64_t atB, int64_t count);
    std::span<const uint8_t> BytesA(int64_t count) const { return {bufferA_.get(), size_t(count)}; }
    std::span<const uint8_t> BytesB(int64_t count) const { return {bufferB_.get(), size_t(count)}; }

    const Document& a_;
    const Document& b_;
    std::function<bool()> stopped_;
    std::function<void(int64_t)> read_;
    std::unique_ptr<uint8_t[]> bufferA_;
    std::unique_ptr<uint8_t[]> bufferB_;
};
