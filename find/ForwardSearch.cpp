#include "find/ForwardSearch.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

std::optional<int64_t> OffsetOf(const void* hit, const uint8_t* image) {
    if (!hit)
        return std::nullopt;
    return static_cast<const uint8_t*>(hit) - image;
}

// glibc's two-way search: linear on any data.
std::optional<int64_t> SearchRest(const uint8_t* image, int64_t size, int64_t from,
                                  std::span<const uint8_t> text) {
    if (size - from < static_cast<int64_t>(text.size()))
        return std::nullopt;
    return OffsetOf(
        memmem(image + from, static_cast<size_t>(size - from), text.data(), text.size()), image);
}

#if defined(__x86_64__)
// Checking the candidates may cost this many bytes compared for each byte scanned (plus a start
// allowance) before the search hands the rest to SearchRest, which keeps the whole linear on
// data made of the text's own bytes.
constexpr int64_t kCompareAllowancePerByte = 4;
constexpr int64_t kCompareAllowanceAtStart = 4096;
constexpr int64_t kBlock = 32;

// Looks at 32 offsets at a time for the text's first and last bytes standing together, and
// compares the rest only there; most data passes that filter rarely. text has 2 bytes or more.
__attribute__((target("avx2"))) std::optional<int64_t>
FilteredSearch(const uint8_t* image, int64_t size, int64_t from, std::span<const uint8_t> text) {
    const auto length = static_cast<int64_t>(text.size());
    const __m256i first = _mm256_set1_epi8(static_cast<char>(text.front()));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(text.back()));
    int64_t compared = 0;
    int64_t at = from;
    for (; at + length - 1 + kBlock <= size; at += kBlock) {
        const auto* starts = reinterpret_cast<const __m256i*>(image + at);
        const auto* ends = reinterpret_cast<const __m256i*>(image + at + length - 1);
        const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(starts), first),
                                              _mm256_cmpeq_epi8(_mm256_loadu_si256(ends), last));
        auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(both));
        if (mask == 0)
            continue;
        compared += length * __builtin_popcount(mask);
        for (; mask; mask &= mask - 1) {
            const int64_t offset = at + __builtin_ctz(mask);
            if (std::memcmp(image + offset + 1, text.data() + 1, text.size() - 2) == 0)
                return offset;
        }
        if (compared > kCompareAllowanceAtStart + (at - from) * kCompareAllowancePerByte)
            return SearchRest(image, size, at + kBlock, text);
    }
    return SearchRest(image, size, at, text);
}
#endif

} // namespace

// Zero bytes end every window the search looks through, so a text holding one never matches.
bool SearchableText(std::string_view text) {
    return !text.empty() && static_cast<int64_t>(text.size()) <= SearchWindowSize &&
           text.find('\0') == std::string_view::npos;
}

std::optional<int64_t> FindForward(std::span<const uint8_t> image, int64_t start,
                                   std::string_view text) {
    if (!SearchableText(text))
        return std::nullopt;
    return FindBytesForward(image, start,
                            {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::optional<int64_t> FindBytesForward(std::span<const uint8_t> image, int64_t start,
                                        std::span<const uint8_t> needle) {
    if (needle.empty())
        return std::nullopt;
    const auto size = static_cast<int64_t>(image.size());
    const int64_t from = start < 0 ? 0 : start;
    if (from >= size || size - from < static_cast<int64_t>(needle.size()))
        return std::nullopt;
    if (needle.size() == 1)
        return OffsetOf(
            std::memchr(image.data() + from, needle.front(), static_cast<size_t>(size - from)),
            image.data());
#if defined(__x86_64__)
    static const bool filtered = __builtin_cpu_supports("avx2");
    if (filtered)
        return FilteredSearch(image.data(), size, from, needle);
#endif
    return SearchRest(image.data(), size, from, needle);
}

// Each step searches the offsets [at, at + step) of the image cut just past the last byte a text
// starting there can reach, so the steps together find what one search would.
std::optional<int64_t> FindForwardInSteps(std::span<const uint8_t> image, int64_t start,
                                          std::string_view text, int64_t step,
                                          const std::function<bool(int64_t done)>& keepGoing) {
    const auto size = static_cast<int64_t>(image.size());
    const int64_t from = start < 0 ? 0 : start;
    const auto reach = static_cast<int64_t>(text.size()) - 1;
    for (int64_t at = from; at < size; at += step) {
        const int64_t end = std::min(size, at + step + reach);
        if (const auto hit = FindForward(image.first(static_cast<size_t>(end)), at, text))
            return hit;
        if (end < size && !keepGoing(at + step - from))
            return std::nullopt;
    }
    return std::nullopt;
}
