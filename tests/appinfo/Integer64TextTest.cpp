/*
 * Pins down the grammar and range of ParseInteger64, which returns an optional: the value for
 * accepted text, nothing for refused text. One table, grouped by blanks, signs, prefixes, ranges
 * and other characters, runs through a single parameterized test. The near misses fix where a sign
 * or prefix may stand and where the range ends.
 */
#include "appinfo/core/Integer64Text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// One further from zero than kMax, so -kMax fits in an int64_t but the magnitude of kMin does not.
// The decimal row for kMin is accepted, while "-$8000000000000000", the same value, is refused.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct SyntaxCase {
    std::string text;
    std::optional<int64_t> value; // nothing: the text is refused
};

void PrintTo(const SyntaxCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class Integer64Syntax : public testing::TestWithParam<SyntaxCase> {};

TEST_P(Integer64Syntax, ReadsOrRefuses) {
    // An empty optional equals only another empty one, so a refusal cannot pass for a parsed 0.
    EXPECT_EQ(ParseInteger64(GetParam().text), GetParam().value);
}

// The "1\0" row states its length of 2, because a plain literal would end at the zero byte and
// test "1" instead. "18446744073709551616" is 2^64, which would wrap to 0 in an unchecked 64-bit
// accumulator.
INSTANTIATE_TEST_SUITE_P(
    Table, Integer64Syntax,
    testing::Values(
        // Blanks: only code 32 leads; nothing trails.
        SyntaxCase{"   42", 42}, SyntaxCase{"\t42", std::nullopt}, SyntaxCase{"\n42", std::nullopt},
        SyntaxCase{"42 ", std::nullopt}, SyntaxCase{"", std::nullopt},
        SyntaxCase{"   ", std::nullopt}, SyntaxCase{"4 2", std::nullopt},
        // Signs, also before a hexadecimal prefix, but only one and only before it.
        SyntaxCase{"+7", 7}, SyntaxCase{"-7", -7}, SyntaxCase{" -7", -7},
        SyntaxCase{"- 7", std::nullopt}, SyntaxCase{"+-7", std::nullopt},
        SyntaxCase{"--7", std::nullopt}, SyntaxCase{"+", std::nullopt},
        SyntaxCase{"-", std::nullopt}, SyntaxCase{"-$10", -16}, SyntaxCase{"+$10", 16},
        SyntaxCase{"-0x10", -16}, SyntaxCase{"$-10", std::nullopt},
        SyntaxCase{"0x-10", std::nullopt},
        // Prefixes: "$", "0x", "0X"; a lone "x" is none, and a prefix needs digits.
        SyntaxCase{"$aBcD", 0xABCD}, SyntaxCase{"0XfF", 255},
        SyntaxCase{"$00000000000000000001", 1}, SyntaxCase{"x10", std::nullopt},
        SyntaxCase{"X10", std::nullopt}, SyntaxCase{"$", std::nullopt},
        SyntaxCase{"0x", std::nullopt}, SyntaxCase{"-$", std::nullopt},
        SyntaxCase{"$$1", std::nullopt}, SyntaxCase{"$0x10", std::nullopt}, SyntaxCase{"0", 0},
        SyntaxCase{"00", 0}, SyntaxCase{"$g", std::nullopt}, SyntaxCase{"1f", std::nullopt},
        // Ranges: hexadecimal up to 2^63 - 1 before its sign, decimal the signed range.
        SyntaxCase{"$7fffffffffffffff", kMax}, SyntaxCase{"-$7fffffffffffffff", -kMax},
        SyntaxCase{"$8000000000000000", std::nullopt},
        SyntaxCase{"-$8000000000000000", std::nullopt},
        SyntaxCase{"$ffffffffffffffff", std::nullopt},
        SyntaxCase{"$10000000000000000", std::nullopt}, SyntaxCase{"9223372036854775807", kMax},
        SyntaxCase{"9223372036854775808", std::nullopt}, SyntaxCase{"-9223372036854775808", kMin},
        SyntaxCase{"-9223372036854775809", std::nullopt},
        SyntaxCase{"18446744073709551616", std::nullopt},
        SyntaxCase{"0009223372036854775807", kMax},
        // Other characters.
        SyntaxCase{"1.5", std::nullopt}, SyntaxCase{"1,5", std::nullopt},
        SyntaxCase{"1e3", std::nullopt}, SyntaxCase{std::string("1\0", 2), std::nullopt},
        SyntaxCase{"\xB2", std::nullopt}));

} // namespace
