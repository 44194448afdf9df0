// The overview of a whole document: a fixed number of bands from its first byte to its last, each
// classed by what its bytes are, filled in one pass of 64 KiB chunks that can stop between any
// two blocks read and go on later, and redone where an edit touched. Its memory stays the same
// whatever the document's size: a class and a flag for each band.
#pragma once

#include "document/ByteRange.h"
#include "overview/core/BandClass.h"
#include "overview/core/RangeWalk.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Document;
struct DocumentChange;

// A run of neighbouring bands of one class.
struct OverviewRegion {
    ByteRange range;
    BandClass kind = BandClass::Pending;
    friend bool operator==(const OverviewRegion&, const OverviewRegion&) = default;
};

class OverviewMap {
public:
    static constexpr int kBands = 1024;
    // A band holds at least this many bytes where the file has them, so that its entropy means
    // something.
    static constexpr int64_t kLeastBand = 256;
    // The bytes classed as one: a band is the most common class of its chunks.
    static constexpr int64_t kChunk = int64_t{64} << 10;

    // bands: the most bands the map divides a document into (1 or more).
    explicit OverviewMap(int bands = kBands);

    // A document of size bytes, every band pending.
    void Reset(int64_t size);
    // After change, with the document now size bytes: an overwrite makes the bands it touched
    // pending; a change of the size moves every band's bytes, so all are. A band keeps the
    // class it had until it is done again, so the strip does not blank while it catches up.
    void Changed(const DocumentChange& change, int64_t size);

    // Works through the pending bands, in order from where it left off, until goOn (asked after
    // each block read) says to stop; true once none is pending. A band whose bytes cannot be read
    // is classed unreadable and the pass goes on with the next.
    bool Fill(const Document& document, const std::function<bool()>& goOn);

    int64_t Size() const { return size_; }
    // The bands asked for, or fewer for a file of fewer than kLeastBand bytes a band; at least
    // one for any bytes, none for no bytes.
    int BandCount() const { return static_cast<int>(classes_.size()); }
    // Band i's bytes, for 0 <= i < BandCount().
    ByteRange BandRange(int band) const;
    // The band offset lies in (clamped to the bands); -1 with none.
    int BandAt(int64_t offset) const;
    BandClass Class(int band) const { return classes_[static_cast<size_t>(band)]; }
    bool Pending(int band) const { return pending_[static_cast<size_t>(band)] != 0; }
    bool Done() const { return pendingCount_ == 0; }
    // How many bands are done, for a progress bar.
    int DoneCount() const { return BandCount() - pendingCount_; }
    // How many bands could not be read.
    int UnreadableCount() const;

    // The runs of bands of one class, in order; a pending band counts as its class so far.
    std::vector<OverviewRegion> Regions() const;
    // The regions as a screen reader hears them: "0 to 1F3F: text; 1F40 to 8FFFF: high entropy,
    // compressed or encrypted", offsets in hex, both ends within the region.
    std::string RegionsText() const;

private:
    void StartBand(int band);
    void FinishBand(BandClass kind);
    void Take(int64_t at, std::span<const uint8_t> bytes);
    std::optional<int> NextPending(int from) const;

    int most_;
    int64_t size_ = 0;
    std::vector<BandClass> classes_;
    std::vector<uint8_t> pending_;
    int pendingCount_ = 0;
    // The band being read, its walk, the chunk being tallied and the bytes of each class so far.
    int current_ = -1;
    RangeWalk walk_;
    std::optional<ChunkTally> chunk_;
    int64_t chunkEnd_ = 0;
    int64_t chunkSize_ = 0;
    std::array<int64_t, 6> classBytes_{};
};

// Offset in upper-case hex without a prefix, as the overview's texts give offsets.
std::string HexOffset(int64_t offset);
