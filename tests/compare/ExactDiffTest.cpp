/*
 * The tests hold ExactCommonRuns to a plain quadratic table that gives the length of a longest
 * common subsequence. Seeded random pairs go through both, and the runs must be in order, within
 * bounds, equal byte for byte and as long in sum as the table says. A second test sets the limits
 * on edits and work and the stop flag, and expects an empty result.
 */
#include "compare/ExactDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The length of a longest common subsequence, by the plain table.
int64_t LongestCommonLength(const Bytes& a, const Bytes& b) {
    // Row 0 and column 0 stay zero for an empty prefix, so the loops start at 1.
    std::vector<std::vector<int64_t>> table(a.size() + 1, std::vector<int64_t>(b.size() + 1));
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1
                                               : std::max(table[i - 1][j], table[i][j - 1]);
    return table[a.size()][b.size()];
}

Bytes RandomBytes(std::mt19937& random, int alphabet) {
    // Lengths run from 0 to 39, so empty inputs come up too.
    Bytes bytes(random() % 40);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random() % alphabet);
    return bytes;
}

TEST(ExactDiff, CommonRunsAreALongestCommonSubsequence) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const int alphabet = 2 + round % 4;
        const Bytes a = RandomBytes(random, alphabet);
        const Bytes b = RandomBytes(random, alphabet);
        const auto runs = ExactCommonRuns(a, b, {});
        ASSERT_TRUE(runs);
        int64_t common = 0;
        int64_t endA = 0;
        int64_t endB = 0;
        for (const CommonRun& run : *runs) {
            ASSERT_GT(run.length, 0);
            ASSERT_GE(run.atA, endA);
            ASSERT_GE(run.atB, endB);
            ASSERT_LE(run.atA + run.length, static_cast<int64_t>(a.size()));
            ASSERT_LE(run.atB + run.length, static_cast<int64_t>(b.size()));
            for (int64_t i = 0; i < run.length; ++i)
                ASSERT_EQ(a[run.atA + i], b[run.atB + i]) << "round " << round;
            endA = run.atA + run.length;
            endB = run.atB + run.length;
            common += run.length;
        }
        ASSERT_EQ(common, LongestCommonLength(a, b)) << "round " << round;
    }
}

TEST(ExactDiff, GivesUpPastItsLimits) {
    const Bytes a(100, 1);
    const Bytes b(100, 2);
    // The inputs share no byte: 100 deletes and 100 inserts make 200 edits, one more than allowed
    // here.
    EXPECT_FALSE(ExactCommonRuns(a, b, {.maxEdits = 199}));
    EXPECT_TRUE(ExactCommonRuns(a, b, {.maxEdits = 200}));
    // Two long runs that agree nowhere but by the byte cost the product of their lengths.
    Bytes x(2000);
    Bytes y(2000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<uint8_t>(i % 2);
        y[i] = static_cast<uint8_t>(i % 3);
    }
    // 2000 + 2000 bytes can't need over 4000 edits, so maxWork is the limit that ends this.
    EXPECT_FALSE(ExactCommonRuns(x, y, {.maxEdits = 4000, .maxWork = 10000}));
    std::atomic<bool> stopped{true};
    EXPECT_FALSE(ExactCommonRuns(a, b, {}, &stopped));
}

} // namespace
