/*
 * Keeps the last needle with its latest hit, so that Next and Previous can step from hit to hit.
 * Texts and patterns share one byte form, and the kind decides which search runs.
 */
#include "search/LastSearch.h"

#include "search/ForwardSearch.h"
#include "search/PatternSearch.h"

#include <string_view>

void LastSearch::SearchedText(const std::string& text, std::optional<int64_t> hit) {
    Searched(Kind::Text, PatternOfBytes(text), hit);
}

void LastSearch::SearchedPattern(const BytePattern& pattern, std::optional<int64_t> hit) {
    Searched(Kind::Pattern, pattern, hit);
}

void LastSearch::Searched(Kind kind, const BytePattern& needle, std::optional<int64_t> hit) {
    // A miss for the same needle keeps the old hit as the place to step from; a new needle drops
    // it.
    if (hit || kind != kind_ || !(needle == needle_))
        hit_ = hit;
    kind_ = kind;
    needle_ = needle;
}

std::optional<int64_t> LastSearch::Next(std::span<const uint8_t> image, int64_t cursor) {
    // One past the hit, so that overlapping matches are found: "AA" in "AAA" hits at 0, then at 1.
    const int64_t start = hit_ ? *hit_ + 1 : cursor;
    if (kind_ == Kind::Text) {
        const std::string_view text(reinterpret_cast<const char*>(needle_.bytes.data()),
                                    needle_.bytes.size());
        return Found(FindForward(image, start, text));
    }
    return Found(FindPatternForward(image, start, needle_));
}

std::optional<int64_t> LastSearch::Previous(std::span<const uint8_t> image, int64_t cursor) {
    const int64_t before = hit_ ? *hit_ : cursor;
    if (kind_ == Kind::Text) {
        const std::string_view text(reinterpret_cast<const char*>(needle_.bytes.data()),
                                    needle_.bytes.size());
        if (!SearchableText(text))
            return std::nullopt;
    }
    return Found(FindPatternBackward(image, before, needle_));
}

std::optional<int64_t> LastSearch::Found(std::optional<int64_t> hit) {
    // A miss leaves the position alone, so the opposite direction still works from the last hit.
    if (hit)
        hit_ = hit;
    return hit;
}
