/*
 * Reads two documents in step into one pair of buffers and compares what was read. CommonStart and
 * CommonEnd take growing blocks until one holds a difference, DifferingRuns takes full blocks at
 * equal offsets, and all three read through ReadBoth, which overwrites the buffers. An object
 * therefore serves one call at a time. Stopping cuts a result short without marking it, so callers
 * have to check for it themselves.
 */
#include "compare/SideBySide.h"

#include "document/Document.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int64_t kBlock = int64_t{1} << 20;
// The first blocks of a look are small, so that the many short looks between anchors read little.
constexpr int64_t kFirstBlock = int64_t{4} << 10;

constexpr size_t kPiece = 256;

// The count of leading bytes that x and y share: memcmp finds the piece that differs, bytes the
// place in it.
int64_t SharedStart(std::span<const uint8_t> x, std::span<const uint8_t> y) {
    const size_t length = std::min(x.size(), y.size());
    size_t at = 0;
    // For a first difference at 600, two pieces of 256 match, the third does not, and the byte
    // loop goes from 512 to 600.
    while (at + kPiece <= length && std::memcmp(x.data() + at, y.data() + at, kPiece) == 0)
        at += kPiece;
    while (at < length && x[at] == y[at])
        ++at;
    return static_cast<int64_t>(at);
}

int64_t SharedEnd(std::span<const uint8_t> x, std::span<const uint8_t> y) {
    const size_t length = std::min(x.size(), y.size());
    const uint8_t* xEnd = x.data() + x.size();
    const uint8_t* yEnd = y.data() + y.size();
    size_t back = 0;
    while (back + kPiece <= length &&
           std::memcmp(xEnd - back - kPiece, yEnd - back - kPiece, kPiece) == 0)
        back += kPiece;
    // back is cast to a signed type first: in size_t, -1 - back would wrap to a huge index.
    while (back < length &&
           xEnd[-1 - static_cast<ptrdiff_t>(back)] == yEnd[-1 - static_cast<ptrdiff_t>(back)])
        ++back;
    return static_cast<int64_t>(back);
}

} // namespace

SideBySide::SideBySide(const Document& a, const Document& b, std::function<bool()> stopped,
                       std::function<void(int64_t bytes)> read)
    : a_(a), b_(b), stopped_(std::move(stopped)), read_(std::move(read)),
      bufferA_(new uint8_t[kBlock]), bufferB_(new uint8_t[kBlock]) {}

SideBySide::~SideBySide() = default;

// count must not exceed kBlock, the size of each buffer.
void SideBySide::ReadBoth(int64_t atA, int64_t atB, int64_t count) {
    const auto want = static_cast<size_t>(count);
    if (a_.Read(atA, {bufferA_.get(), want}) != want ||
        b_.Read(atB, {bufferB_.get(), want}) != want)
        throw std::out_of_range("a compared run lies past a document's end");
    if (read_)
        read_(2 * count);
}

int64_t SideBySide::CommonStart(ByteRange inA, ByteRange inB) {
    const int64_t length = std::min(inA.size, inB.size);
    int64_t agreed = 0;
    for (int64_t block = kFirstBlock; agreed < length && !stopped_();
         block = std::min(block * 2, kBlock)) {
        const int64_t count = std::min(block, length - agreed);
        ReadBoth(inA.start + agreed, inB.start + agreed, count);
        const int64_t shared = SharedStart(BytesA(count), BytesB(count));
        agreed += shared;
        if (shared < count)
            break;
    }
    return agreed;
}

// Start and end are measured independently and can overlap: for aaa and aa both give 2. Set the
// common start aside before asking for the end.
int64_t SideBySide::CommonEnd(ByteRange inA, ByteRange inB) {
    const int64_t length = std::min(inA.size, inB.size);
    int64_t agreed = 0;
    for (int64_t block = kFirstBlock; agreed < length && !stopped_();
         block = std::min(block * 2, kBlock)) {
        const int64_t count = std::min(block, length - agreed);
        // The runs may differ in length, so each offset counts back from its own run's end.
        ReadBoth(inA.End() - agreed - count, inB.End() - agreed - count, count);
        const int64_t shared = SharedEnd(BytesA(count), BytesB(count));
        agreed += shared;
        if (shared < count)
            break;
    }
    return agreed;
}

void SideBySide::DifferingRuns(ByteRange range, const std::function<void(ByteRange run)>& found) {
    // -1 means no run is open. Kept outside the block loop so that a run crossing a block's edge
    // stays one.
    int64_t runStart = -1;
    for (int64_t at = range.start; at < range.End() && !stopped_(); at += kBlock) {
        const int64_t count = std::min(kBlock, range.End() - at);
        ReadBoth(at, at, count);
        const uint8_t* x = bufferA_.get();
        const uint8_t* y = bufferB_.get();
        for (int64_t i = 0; i < count;) {
            if (runStart < 0) {
                // Most bytes agree: find the next that does not a block at a time.
                i +=
                    SharedStart(BytesA(count).subspan(size_t(i)), BytesB(count).subspan(size_t(i)));
                if (i < count)
                    runStart = at + i;
            } else {
                while (i < count && x[i] != y[i])
                    ++i;
                if (i < count) {
                    // Differences at 5, 6 and 7 open a run at 5 and close it at 8, telling {5, 3}.
                    found({runStart, at + i - runStart});
                    runStart = -1;
                }
            }
        }
    }
    // A run still open here reaches the range's end; after a stop its true end is unknown, so it
    // is not told.
    if (runStart >= 0 && !stopped_())
        found({runStart, range.End() - runStart});
}
