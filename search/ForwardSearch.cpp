/*
 * Looks for a text in an image with a single memmem over everything from the start offset on, and
 * returns the hit as an offset from the image's first byte.
 */
#include "search/ForwardSearch.h"

#include <cstring>

namespace {

// Zero bytes end every window the search looks through, so a text holding one never matches.
bool Searchable(std::string_view text) {
    return !text.empty() && static_cast<int64_t>(text.size()) <= SearchWindowSize &&
           text.find('\0') == std::string_view::npos;
}

} // namespace

std::optional<int64_t> FindForward(std::span<const uint8_t> image, int64_t start,
                                   std::string_view text) {
    if (!Searchable(text))
        return std::nullopt;
    const auto size = static_cast<int64_t>(image.size());
    const int64_t from = start < 0 ? 0 : start;
    // The first test keeps the difference positive; in an image of 10 bytes, a text of 3 can start
    // at 7 at the latest.
    if (from >= size || size - from < static_cast<int64_t>(text.size()))
        return std::nullopt;
    const uint8_t* rest = image.data() + from;
    const void* hit = memmem(rest, static_cast<size_t>(size - from), text.data(), text.size());
    if (!hit)
        return std::nullopt;
    return from + (static_cast<const uint8_t*>(hit) - rest);
}
