// The forward search over the file image: where a search text, or any string of bytes, next
// stands whole in the image.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// The search looks at the image through windows of this many bytes, so no longer text is found.
inline constexpr int64_t SearchWindowSize = 255;

// The lowest offset at or after start at which text's bytes stand in image, with its last byte
// inside the image; nothing when there is none. A text that is empty, longer than
// SearchWindowSize or that holds a zero byte is never found. A negative start counts as 0.
// Runs in time linear in the image's size; never reads outside image.
std::optional<int64_t> FindForward(std::span<const uint8_t> image, int64_t start,
                                   std::string_view text);

// FindForward, step bytes of offsets at a time (step 1 or more), asking keepGoing with how many
// offsets from start have been looked at after each step but the last; nothing as soon as it
// says to stop.
std::optional<int64_t> FindForwardInSteps(std::span<const uint8_t> image, int64_t start,
                                          std::string_view text, int64_t step,
                                          const std::function<bool(int64_t done)>& keepGoing);
// Whether FindForward can ever find text: 1 to SearchWindowSize bytes, none of them zero.
bool SearchableText(std::string_view text);

// The lowest offset at or after start at which needle's bytes, any bytes and any number of them,
// stand whole in image; nothing when there is none or needle is empty. A negative start counts
// as 0. Linear in the image's size; never reads outside image.
std::optional<int64_t> FindBytesForward(std::span<const uint8_t> image, int64_t start,
                                        std::span<const uint8_t> needle);
