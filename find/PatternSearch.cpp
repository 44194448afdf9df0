#include "find/PatternSearch.h"

#include "find/ForwardSearch.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The pattern as the scans use it: where its first and last fixed bytes stand, which the filter
// looks for before comparing the rest.
struct Prepared {
    const BytePattern& pattern;
    int64_t length;
    int64_t first;
    int64_t last;

    explicit Prepared(const BytePattern& p)
        : pattern(p), length(static_cast<int64_t>(p.Size())),
          first(std::find(p.masks.begin(), p.masks.end(), 0xFF) - p.masks.begin()),
          last(p.masks.rend() - std::find(p.masks.rbegin(), p.masks.rend(), 0xFF) - 1) {}

    bool MatchesAt(const uint8_t* at) const {
        if (at[first] != pattern.bytes[first] || at[last] != pattern.bytes[last])
            return false;
        for (int64_t i = 0; i < length; ++i)
            if ((at[i] & pattern.masks[i]) != pattern.bytes[i])
                return false;
        return true;
    }
};

// Shift-And: bit j of the state says that the pattern's first j + 1 places match the bytes just
// scanned. Linear in the bytes scanned times the pattern's length in 64-bit words, whatever the
// data; the filtered scans hand over to it when candidates come too thick.
class ShiftAnd {
public:
    // reversed: the pattern is read from its end, for a scan from high offsets to low.
    ShiftAnd(const BytePattern& pattern, bool reversed)
        : length_(pattern.Size()), words_((length_ + 63) / 64), table_(256 * words_, 0) {
        for (size_t j = 0; j < length_; ++j) {
            const size_t place = reversed ? length_ - 1 - j : j;
            for (int byte = 0; byte < 256; ++byte)
                if ((byte & pattern.masks[place]) == pattern.bytes[place])
                    table_[byte * words_ + j / 64] |= uint64_t{1} << (j % 64);
        }
    }

    // The first offset from `from` on (step +1) or from `from` down (step -1) at which the
    // scanned bytes complete the pattern; -1 when none does before the scan passes `to`.
    int64_t Scan(const uint8_t* image, int64_t from, int64_t to, int step) const {
        std::vector<uint64_t> state(words_, 0);
        const uint64_t done = uint64_t{1} << ((length_ - 1) % 64);
        for (int64_t i = from; step > 0 ? i <= to : i >= to; i += step) {
            const uint64_t* masks = &table_[image[i] * words_];
            uint64_t carry = 1;
            for (size_t w = 0; w < words_; ++w) {
                const uint64_t next = state[w] >> 63;
                state[w] = ((state[w] << 1) | carry) & masks[w];
                carry = next;
            }
            if (state[words_ - 1] & done)
                return i;
        }
        return -1;
    }

private:
    size_t length_;
    size_t words_;
    std::vector<uint64_t> table_;
};

std::optional<int64_t> Hit(int64_t offset) {
    if (offset < 0)
        return std::nullopt;
    return offset;
}

// Candidates from..to, image large enough for a whole pattern at each.
std::optional<int64_t> ShiftAndForward(const uint8_t* image, int64_t from, int64_t to,
                                       const Prepared& p) {
    const int64_t end = ShiftAnd(p.pattern, false).Scan(image, from, to + p.length - 1, 1);
    return Hit(end < 0 ? -1 : end - p.length + 1);
}

// Candidates from down to 0.
std::optional<int64_t> ShiftAndBackward(const uint8_t* image, int64_t from, const Prepared& p) {
    return Hit(ShiftAnd(p.pattern, true).Scan(image, from + p.length - 1, 0, -1));
}

#if defined(__x86_64__)
// As in the forward text search: the candidates may cost this many bytes compared for each byte
// scanned (plus a start allowance) before the scan hands the rest to Shift-And.
constexpr int64_t kCompareAllowancePerByte = 4;
constexpr int64_t kCompareAllowanceAtStart = 4096;
constexpr int64_t kBlock = 32;

// The candidates among the 32 offsets from at on whose first and last fixed bytes are in place.
__attribute__((target("avx2"))) inline uint32_t Candidates(const uint8_t* at, const Prepared& p,
                                                           __m256i first, __m256i last) {
    const auto* firsts = reinterpret_cast<const __m256i*>(at + p.first);
    const auto* lasts = reinterpret_cast<const __m256i*>(at + p.last);
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(firsts), first),
                                              _mm256_cmpeq_epi8(_mm256_loadu_si256(lasts), last))));
}

__attribute__((target("avx2"))) std::optional<int64_t>
FilteredForward(const uint8_t* image, int64_t from, int64_t to, const Prepared& p) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(p.pattern.bytes[p.first]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(p.pattern.bytes[p.last]));
    int64_t compared = 0;
    int64_t at = from;
    for (; at + kBlock - 1 <= to; at += kBlock) {
        uint32_t mask = Candidates(image + at, p, first, last);
        if (mask == 0)
            continue;
        compared += p.length * __builtin_popcount(mask);
        for (; mask; mask &= mask - 1)
            if (p.MatchesAt(image + at + __builtin_ctz(mask)))
                return at + __builtin_ctz(mask);
        if (compared > kCompareAllowanceAtStart + (at - from) * kCompareAllowancePerByte)
            return at + kBlock <= to ? ShiftAndForward(image, at + kBlock, to, p) : std::nullopt;
    }
    for (; at <= to; ++at)
        if (p.MatchesAt(image + at))
            return at;
    return std::nullopt;
}

__attribute__((target("avx2"))) std::optional<int64_t>
FilteredBackward(const uint8_t* image, int64_t from, const Prepared& p) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(p.pattern.bytes[p.first]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(p.pattern.bytes[p.last]));
    int64_t compared = 0;
    int64_t top = from; // the highest candidate not yet looked at
    for (; top - kBlock + 1 >= 0; top -= kBlock) {
        const int64_t at = top - kBlock + 1;
        uint32_t mask = Candidates(image + at, p, first, last);
        if (mask == 0)
            continue;
        compared += p.length * __builtin_popcount(mask);
        for (; mask; mask &= ~(uint32_t{1} << (31 - __builtin_clz(mask))))
            if (p.MatchesAt(image + at + 31 - __builtin_clz(mask)))
                return at + 31 - __builtin_clz(mask);
        if (compared > kCompareAllowanceAtStart + (from - at) * kCompareAllowancePerByte)
            return at > 0 ? ShiftAndBackward(image, at - 1, p) : std::nullopt;
    }
    for (; top >= 0; --top)
        if (p.MatchesAt(image + top))
            return top;
    return std::nullopt;
}

bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

bool Searchable(const BytePattern& pattern) {
    return pattern.Size() > 0 && pattern.masks.size() == pattern.Size() &&
           std::find(pattern.masks.begin(), pattern.masks.end(), 0xFF) != pattern.masks.end();
}

} // namespace

std::optional<int64_t> FindPatternForward(std::span<const uint8_t> image, int64_t start,
                                          const BytePattern& pattern) {
    if (!Searchable(pattern))
        return std::nullopt;
    if (!pattern.HasWildcards())
        return FindBytesForward(image, start, pattern.bytes);
    const Prepared p(pattern);
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = static_cast<int64_t>(image.size()) - p.length; // the last candidate
    if (from > to)
        return std::nullopt;
#if defined(__x86_64__)
    if (HasAvx2())
        return FilteredForward(image.data(), from, to, p);
#endif
    return ShiftAndForward(image.data(), from, to, p);
}

std::optional<int64_t> FindPatternBackward(std::span<const uint8_t> image, int64_t before,
                                           const BytePattern& pattern) {
    // Nothing stands before 0; a before at the lowest value would also overflow the highest
    // candidate's sum.
    if (!Searchable(pattern) || before <= 0)
        return std::nullopt;
    const Prepared p(pattern);
    const int64_t from =
        std::min(before, static_cast<int64_t>(image.size()) - p.length + 1) - 1; // highest
    if (from < 0)
        return std::nullopt;
#if defined(__x86_64__)
    if (HasAvx2())
        return FilteredBackward(image.data(), from, p);
#endif
    return ShiftAndBackward(image.data(), from, p);
}
