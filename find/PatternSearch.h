// The byte pattern search over the file image, forward and backward. A pattern without wildcards
// goes to the forward search's own fast path; wildcards are filtered on two fixed places.
#pragma once

#include "find/BytePattern.h"

#include <cstdint>
#include <optional>
#include <span>

// The lowest offset at or after start at which pattern matches whole inside image; nothing when
// there is none. A negative start counts as 0. An empty pattern matches nowhere.
// Linear in the image's size (times the pattern's length in 64-byte words, for long patterns).
std::optional<int64_t> FindPatternForward(std::span<const uint8_t> image, int64_t start,
                                          const BytePattern& pattern);

// The highest offset below before at which pattern matches whole inside image; nothing when
// there is none. A before past the end counts as the end; one at or below 0 finds nothing. Same
// cost as the forward search.
std::optional<int64_t> FindPatternBackward(std::span<const uint8_t> image, int64_t before,
                                           const BytePattern& pattern);
