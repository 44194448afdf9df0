/*
 * Remembers the last needle and its hit, and builds from them the search that goes on. Searches
 * report their result here first; Continued changes nothing, and its outcome goes to Found, which
 * replaces the hit only when there is one.
 */
#include "find/LastSearch.h"

void LastSearch::SearchedText(const std::string& text, std::optional<int64_t> hit) {
    Searched(Kind::Text, PatternOfBytes(text), hit);
}

void LastSearch::SearchedPattern(const BytePattern& pattern, std::optional<int64_t> hit) {
    Searched(Kind::Pattern, pattern, hit);
}

void LastSearch::SearchedWith(std::shared_ptr<const Finder> finder, ByteRange within,
                              std::optional<int64_t> hit) {
    if (hit || kind_ != Kind::Finder || finder != finder_)
        hit_ = hit;
    kind_ = Kind::Finder;
    finder_ = std::move(finder);
    within_ = within;
}

void LastSearch::Searched(Kind kind, const BytePattern& needle, std::optional<int64_t> hit) {
    if (hit || kind != kind_ || !(needle == needle_))
        hit_ = hit;
    kind_ = kind;
    needle_ = needle;
    finder_.reset();
}

NeedleSearch LastSearch::Continued(bool forward, int64_t cursor) const {
    // After a hit at 10, forward starts at 11; backward keeps 10, as hits are looked for below
    // from.
    const int64_t from = forward ? (hit_ ? *hit_ + 1 : cursor) : (hit_ ? *hit_ : cursor);
    if (kind_ == Kind::Finder)
        return {NeedleKind::Finder, {}, forward, from, finder_, within_};
    return {kind_ == Kind::Text ? NeedleKind::Text : NeedleKind::Bytes, needle_, forward, from};
}

std::optional<int64_t> LastSearch::Found(std::optional<int64_t> hit) {
    if (hit)
        hit_ = hit;
    return hit;
}
