#include "compare/ExactDiff.h"

#include <algorithm>

namespace {

// The furthest x reached on each diagonal k = x - y after d edits, for every d so far, kept so
// that the path can be walked back: round d's 2d + 1 values start at d * d.
class Frontiers {
public:
    int32_t At(int32_t d, int32_t k) const { return values_[Index(d, k)]; }
    void StartRound(int32_t d) { values_.resize(static_cast<size_t>(d + 1) * (d + 1)); }
    void Set(int32_t d, int32_t k, int32_t x) { values_[Index(d, k)] = x; }

private:
    static size_t Index(int32_t d, int32_t k) {
        return static_cast<size_t>(d) * d + static_cast<size_t>(k + d);
    }
    std::vector<int32_t> values_;
};

// Whether the step into diagonal k at round d comes down (an insertion, from k + 1) rather than
// across (a deletion, from k - 1).
bool ComesDown(const Frontiers& frontiers, int32_t d, int32_t k) {
    return k == -d || (k != d && frontiers.At(d - 1, k - 1) < frontiers.At(d - 1, k + 1));
}

std::vector<CommonRun> WalkBack(const Frontiers& frontiers, int32_t rounds, int32_t n, int32_t m) {
    std::vector<CommonRun> runs;
    int32_t x = n;
    int32_t y = m;
    for (int32_t d = rounds; d > 0; --d) {
        const int32_t k = x - y;
        const int32_t previousK = ComesDown(frontiers, d, k) ? k + 1 : k - 1;
        const int32_t previousX = frontiers.At(d - 1, previousK);
        const int32_t snakeX = previousK == k + 1 ? previousX : previousX + 1;
        if (x > snakeX)
            runs.push_back({snakeX, snakeX - k, x - snakeX});
        x = previousX;
        y = previousX - previousK;
    }
    if (x > 0)
        runs.push_back({0, 0, x});
    std::reverse(runs.begin(), runs.end());
    return runs;
}

} // namespace

std::optional<std::vector<CommonRun>> ExactCommonRuns(std::span<const uint8_t> a,
                                                      std::span<const uint8_t> b,
                                                      const ExactDiffLimits& limits,
                                                      const std::atomic<bool>* stopped) {
    const int64_t n = static_cast<int64_t>(a.size());
    const int64_t m = static_cast<int64_t>(b.size());
    if (n > INT32_MAX / 2 || m > INT32_MAX / 2)
        return std::nullopt;
    const int64_t most = std::min(n + m, limits.maxEdits);
    int64_t work = 0;
    Frontiers frontiers;
    for (int32_t d = 0; d <= most; ++d) {
        if (stopped && stopped->load(std::memory_order_relaxed))
            return std::nullopt;
        frontiers.StartRound(d);
        for (int32_t k = -d; k <= d; k += 2) {
            int32_t x = 0;
            if (d > 0)
                x = ComesDown(frontiers, d, k) ? frontiers.At(d - 1, k + 1)
                                               : frontiers.At(d - 1, k - 1) + 1;
            int32_t y = x - k;
            const int32_t start = x;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            work += x - start + 1;
            frontiers.Set(d, k, x);
            if (x >= n && y >= m)
                return WalkBack(frontiers, d, static_cast<int32_t>(n), static_cast<int32_t>(m));
        }
        if (work > limits.maxWork)
            return std::nullopt;
    }
    return std::nullopt;
}
