/*
 * Remembers the bytes around a bookmark's start and later uses them to put the bookmark back on
 * those bytes. TakeAnchor fills the anchor and the count of its bytes that lie before the mark;
 * FindByAnchor subtracts that count from the offset to get where the anchor should start. It
 * compares there first, searches around that place when the bytes differ, and sets the mark's
 * place from the outcome.
 */
#include "bookmarks/Anchors.h"

#include "document/Document.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

void TakeAnchor(Bookmark& mark, const Document& document) {
    // Clamped at the document's start: for offset 5 in a document of 100 bytes, from is 0 and to
    // is 21, so the anchor holds 21 bytes and anchorBefore is 5.
    const int64_t from = std::max<int64_t>(0, mark.offset - kAnchorBefore);
    const int64_t to = std::min(document.Size(), mark.offset + kAnchorFrom);
    mark.anchor.assign(static_cast<size_t>(std::max<int64_t>(0, to - from)), 0);
    mark.anchor.resize(document.Read(from, mark.anchor));
    mark.anchorBefore = mark.offset - from;
}

namespace {
// Whether the anchor lies at at; where the document now ends inside it, its part up to the end
// will do as long as that holds the mark's first byte.
bool AnchorAt(const Bookmark& mark, const Document& document, int64_t at) {
    std::vector<uint8_t> bytes(mark.anchor.size());
    if (at < 0)
        return false;
    const size_t read = document.Read(at, bytes);
    // With anchorBefore 16, at least 17 bytes must be read, or the mark's first byte would not be
    // among those compared.
    return static_cast<int64_t>(read) > mark.anchorBefore &&
           std::equal(bytes.begin(), bytes.begin() + static_cast<long>(read), mark.anchor.begin());
}

// The start of the anchor's copy nearest to near within reach, if any.
std::optional<int64_t> NearestAnchor(const Bookmark& mark, const Document& document, int64_t near) {
    const auto length = static_cast<int64_t>(mark.anchor.size());
    const int64_t from = std::clamp<int64_t>(near - kAnchorReach, 0, document.Size());
    // The anchor's length is added so that a copy starting exactly kAnchorReach after near still
    // fits whole in the window.
    const int64_t to = std::clamp<int64_t>(near + kAnchorReach + length, from, document.Size());
    std::vector<uint8_t> window(static_cast<size_t>(to - from));
    window.resize(document.Read(from, window));
    const std::boyer_moore_horspool_searcher searcher(mark.anchor.begin(), mark.anchor.end());
    std::optional<int64_t> nearest;
    for (auto at = window.begin();;) {
        const auto found = std::search(at, window.end(), searcher);
        if (found == window.end())
            break;
        const int64_t place = from + (found - window.begin());
        // The strict comparison leaves a tie with the earlier copy.
        if (!nearest || std::abs(place - near) < std::abs(*nearest - near))
            nearest = place;
        if (place > near)
            break; // the later ones lie farther still
        // One byte on, not a whole anchor, so that overlapping copies are found too.
        at = found + 1;
    }
    return nearest;
}

void CutToDocument(Bookmark& mark, const Document& document) {
    mark.length = std::max<int64_t>(1, std::min(mark.length, document.Size() - mark.offset));
}
} // namespace

void FindByAnchor(Bookmark& mark, const Document& document) {
    const int64_t size = document.Size();
    const auto pastEnd = [&] { return mark.offset >= size; };
    if (mark.anchor.empty()) {
        mark.place = pastEnd() ? BookmarkPlace::PastEnd : BookmarkPlace::Placed;
    } else if (const int64_t old = mark.offset - mark.anchorBefore; AnchorAt(mark, document, old)) {
        mark.place = BookmarkPlace::Placed;
    } else if (const std::optional<int64_t> found =
                   old <= size ? NearestAnchor(mark, document, old) : std::nullopt) {
        mark.offset = *found + mark.anchorBefore;
        mark.place = BookmarkPlace::Placed;
    } else {
        mark.place = pastEnd() ? BookmarkPlace::PastEnd : BookmarkPlace::NotFound;
    }
    if (mark.Placed())
        CutToDocument(mark, document);
}
