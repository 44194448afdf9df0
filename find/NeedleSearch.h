// One search of Find Next, Find Previous or Find Bytes, whole in itself so that it can run on a
// worker: a text found as Search finds it, or a byte pattern, forward from an offset or backward
// from below one, in steps between which it can be stopped.
#pragma once

#include "document/ByteRange.h"
#include "find/BytePattern.h"
#include "find/Finder.h"

class Document;
class HitList;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

// What a needle is: a text is found only as Search finds one (whole, 255 bytes at most, no zero
// byte); bytes, wildcards included, anywhere; a finder of Find and Replace, its matches in its
// range.
enum class NeedleKind { Bytes, Text, Finder };

struct NeedleSearch {
    NeedleKind kind = NeedleKind::Bytes;
    BytePattern needle;
    bool forward = true;
    // Forward: the first offset looked at; backward: hits are looked for below it.
    int64_t from = 0;
    // For a finder: what finds, and the range its matches lie in.
    std::shared_ptr<const Finder> finder = nullptr;
    ByteRange within = {};
    // When set, every match of the finder goes to it (Find All), and no hit is returned.
    std::shared_ptr<HitList> all = nullptr;

    // How many offsets the search looks at, at most, in an image of imageSize bytes.
    int64_t Extent(int64_t imageSize) const;
    // The hit, in one go. A finder searches a document only: in a span it finds nothing.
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
    // How long the hit at hit is: the needle's size, or the finder's match there.
    int64_t HitLength(const Document& document, int64_t hit) const;
};

// FindPatternForward and FindPatternBackward in steps, as NeedleSearch::Run takes them.
std::optional<int64_t> FindPatternForwardInSteps(std::span<const uint8_t> image, int64_t start,
                                                 const BytePattern& pattern, int64_t step,
                                                 const std::function<bool(int64_t)>& keepGoing);
std::optional<int64_t> FindPatternBackwardInSteps(std::span<const uint8_t> image, int64_t before,
                                                  const BytePattern& pattern, int64_t step,
                                                  const std::function<bool(int64_t)>& keepGoing);
