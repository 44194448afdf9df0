// One search of Find Next, Find Previous or Find Bytes, whole in itself so that it can run on a
// worker: a text found as Search finds it, or a byte pattern, forward from an offset or backward
// from below one, in steps between which it can be stopped.
#pragma once

#include "find/BytePattern.h"

class Document;

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// What a needle is: a text is found only as Search finds one (whole, 255 bytes at most, no zero
// byte); bytes, wildcards included, anywhere.
enum class NeedleKind { Bytes, Text };

struct NeedleSearch {
    NeedleKind kind = NeedleKind::Bytes;
    BytePattern needle;
    bool forward = true;
    // Forward: the first offset looked at; backward: hits are looked for below it.
    int64_t from = 0;

    // How many offsets the search looks at, at most, in an image of imageSize bytes.
    int64_t Extent(int64_t imageSize) const;
    // The hit, in one go.
    std::optional<int64_t> Run(std::span<const uint8_t> image) const;
    // The same hit, step offsets at a time (step 1 or more), asking keepGoing after each step but
    // the last with how many offsets have been looked at; nothing as soon as it says to stop.
    std::optional<int64_t> Run(std::span<const uint8_t> image, int64_t step,
                               const std::function<bool(int64_t done)>& keepGoing) const;
    // The same hits in a document, looked at block by block: a hit across two of its pieces is
    // found as one in a contiguous image would be.
    std::optional<int64_t> Run(const Document& document) const;
    std::optional<int64_t> Run(const Document& document, int64_t step,
                               const std::function<bool(int64_t done)>& keepGoing) const;
};

// FindPatternForward and FindPatternBackward in steps, as NeedleSearch::Run takes them.
std::optional<int64_t> FindPatternForwardInSteps(std::span<const uint8_t> image, int64_t start,
                                                 const BytePattern& pattern, int64_t step,
                                                 const std::function<bool(int64_t)>& keepGoing);
std::optional<int64_t> FindPatternBackwardInSteps(std::span<const uint8_t> image, int64_t before,
                                                  const BytePattern& pattern, int64_t step,
                                                  const std::function<bool(int64_t)>& keepGoing);
