/*
 * Runs one search, for a text, a byte pattern or a finder's matches, over a span or a Document, in
 * steps with a stop question between them. Over a span, Run picks a stepping function by kind and
 * direction. Over a document, a finder gets the step passed on, while other needles are looked for
 * in the blocks that Document::Visit hands over. Extent gives the number of offsets against which
 * the counts told to keepGoing can be measured.
 */
#include "find/NeedleSearch.h"

#include "document/Document.h"
#include "find/ForwardSearch.h"
#include "find/HitList.h"
#include "find/PatternSearch.h"

#include <algorithm>
#include <string_view>

namespace {
std::string_view TextOf(const BytePattern& needle) {
    return {reinterpret_cast<const char*>(needle.bytes.data()), needle.bytes.size()};
}
} // namespace

int64_t NeedleSearch::Extent(int64_t imageSize) const {
    if (kind == NeedleKind::Finder) {
        // In a range from 100 to 200, forward from 50 looks at 100 offsets and from 150 at 50;
        // backward from 150 also gives 50, the part below.
        const ByteRange range = within.Within({0, imageSize});
        return forward ? std::max<int64_t>(0, range.End() - std::max(from, range.start))
                       : std::clamp<int64_t>(from - range.start, 0, range.size);
    }
    if (forward)
        return std::max<int64_t>(0, imageSize - std::max<int64_t>(0, from));
    return std::clamp<int64_t>(from, 0, imageSize);
}

std::optional<int64_t> NeedleSearch::Run(std::span<const uint8_t> image) const {
    return Run(image, std::max<int64_t>(1, static_cast<int64_t>(image.size())),
               [](int64_t) { return true; });
}

std::optional<int64_t> NeedleSearch::Run(std::span<const uint8_t> image, int64_t step,
                                         const std::function<bool(int64_t)>& keepGoing) const {
    const bool text = kind == NeedleKind::Text;
    // FindForward refuses such a text itself, but the backward pattern search would take it, so
    // the limits of a text are checked here.
    if (text && !forward && !SearchableText(TextOf(needle)))
        return std::nullopt;
    if (text && forward)
        return FindForwardInSteps(image, from, TextOf(needle), step, keepGoing);
    if (forward)
        return FindPatternForwardInSteps(image, from, needle, step, keepGoing);
    return FindPatternBackwardInSteps(image, from, needle, step, keepGoing);
}

// Each step looks at the candidates [at, at + step) in the image cut just past the last byte a
// match starting there can reach, so the steps together find what one search would.
std::optional<int64_t> FindPatternForwardInSteps(std::span<const uint8_t> image, int64_t start,
                                                 const BytePattern& pattern, int64_t step,
                                                 const std::function<bool(int64_t)>& keepGoing) {
    const auto size = static_cast<int64_t>(image.size());
    const int64_t from = std::max<int64_t>(start, 0);
    const auto reach = std::max<int64_t>(static_cast<int64_t>(pattern.Size()) - 1, 0);
    for (int64_t at = from; at < size; at += step) {
        // With 4 bytes to match and a step of 10, candidates 0 to 9 need bytes up to 12, so the
        // cut stands at 13 and a match starting at 10 does not fit.
        const int64_t end = std::min(size, at + step + reach);
        if (const auto hit = FindPatternForward(image.first(static_cast<size_t>(end)), at, pattern))
            return hit;
        if (end < size && !keepGoing(at + step - from))
            return std::nullopt;
    }
    return std::nullopt;
}

// Each step looks at the candidates [low, top) in the image from low on, the highest first.
std::optional<int64_t> FindPatternBackwardInSteps(std::span<const uint8_t> image, int64_t before,
                                                  const BytePattern& pattern, int64_t step,
                                                  const std::function<bool(int64_t)>& keepGoing) {
    const int64_t highest = std::min(before, static_cast<int64_t>(image.size()));
    for (int64_t top = highest; top > 0; top -= step) {
        const int64_t low = std::max<int64_t>(0, top - step);
        // The span runs on to the image's end, so a match that starts below top may reach past it;
        // offsets count from low, hence the sum below.
        const auto hit =
            FindPatternBackward(image.subspan(static_cast<size_t>(low)), top - low, pattern);
        if (hit)
            return *hit + low;
        if (low > 0 && !keepGoing(highest - low))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int64_t> NeedleSearch::Run(const Document& document) const {
    return Run(document, std::max<int64_t>(1, document.Size()), [](int64_t) { return true; });
}

// Each block holds the candidates it owns and the bytes a match starting at the last of them can
// reach, so the finders see every match whole, and only once.
std::optional<int64_t> NeedleSearch::Run(const Document& document, int64_t step,
                                         const std::function<bool(int64_t)>& keepGoing) const {
    if (kind == NeedleKind::Finder && all) {
        finder->Matches(
            document, within, from, step,
            [this](const Match& match) {
                // The sink never stops the scan; a stop comes through keepGoing, and what was
                // added by then stays in the list.
                all->Add(match);
                return true;
            },
            keepGoing);
        return std::nullopt;
    }
    if (kind == NeedleKind::Finder) {
        const std::optional<Match> match =
            forward ? finder->First(document, within, from, step, keepGoing)
                    : finder->Last(document, within, from, step, keepGoing);
        return match ? std::optional<int64_t>(match->at) : std::nullopt;
    }
    const bool text = kind == NeedleKind::Text;
    if (text && !forward && !SearchableText(TextOf(needle)))
        return std::nullopt;
    const int64_t size = document.Size();
    const int64_t first = std::max<int64_t>(from, 0);
    const ByteRange range = forward ? ByteRange{first, std::max<int64_t>(size - first, 0)}
                                    : ByteRange{0, std::clamp<int64_t>(from, 0, size)};
    // An empty needle would give -1 here, so reach is held at 0.
    const auto reach = std::max<int64_t>(static_cast<int64_t>(needle.Size()) - 1, 0);
    std::optional<int64_t> hit;
    int64_t done = 0;
    document.Visit(range, reach, step, !forward, [&](const DocumentBlock& block) {
        std::optional<int64_t> found;
        // block.own as the limit leaves a match that starts in the extra bytes to the block that
        // owns it; forward needs no limit, since reach bytes are one too few for a whole match.
        if (!forward)
            found = FindPatternBackward(block.bytes, block.own, needle);
        else if (text)
            found = FindForward(block.bytes, 0, TextOf(needle));
        else
            found = FindPatternForward(block.bytes, 0, needle);
        if (found) {
            // block.at turns the place in the block into an offset in the document; false ends the
            // visit.
            hit = block.at + *found;
            return false;
        }
        done += block.own;
        // The last block skips keepGoing, as there is nothing left to stop.
        return done >= range.size || keepGoing(done);
    });
    return hit;
}

int64_t NeedleSearch::HitLength(const Document& document, int64_t hit) const {
    if (kind != NeedleKind::Finder)
        return static_cast<int64_t>(needle.Size());
    // A match's length can depend on the bytes there, so the finder matches again at hit; 0 when
    // it finds none.
    const std::optional<Match> match = finder->At(document, within, hit);
    return match ? match->length : 0;
}
