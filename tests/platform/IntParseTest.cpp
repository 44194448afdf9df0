/*
 * Holds two integer parsers to one table of texts: TryStrToInt must give the listed value or
 * nothing, and StrToInt must give that same value or throw EConvertError. Each row runs as a test
 * of its own, so one failing text does not hide the rest.
 */
#include "platform/IntParse.h"
#include "storage/Exceptions.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    std::string text;
    std::optional<int32_t> value; // nothing: the text is refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. The quotes make blanks visible in a failure: "7 " against "7".
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class IntParse : public testing::TestWithParam<ParseCase> {};

TEST_P(IntParse, ReadsOrRefuses) {
    const ParseCase& c = GetParam();
    // Compares optionals, so a 0 returned for "abc" fails, while "0" must really hold 0.
    EXPECT_EQ(TryStrToInt(c.text), c.value);
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    try {
        (void)StrToInt(c.text);
        // Reached only when StrToInt returns; an exception of another type passes the handler and
        // GoogleTest fails the test.
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
        // The message repeats the text unchanged, blanks included: "7 " gives "'7 ' is not a valid
        // integer value".
        EXPECT_EQ(error.Message(), "'" + c.text + "' is not a valid integer value");
    }
}

// Tests are numbered by row, so a row put in the middle renumbers those after it. The hexadecimal
// limit is on the value, not the digit count: "$0000000010" has ten digits and gives 16,
// "$100000000" has nine and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, IntParse,
    testing::Values(
        // Decimal, within the signed 32-bit range.
        ParseCase{"300", 300}, ParseCase{"-1", -1}, ParseCase{"0", 0}, ParseCase{"-0", 0},
        ParseCase{"+5", 5}, ParseCase{"007", 7}, ParseCase{"2147483647", INT32_MAX},
        ParseCase{"2147483648", std::nullopt}, ParseCase{"-2147483648", INT32_MIN},
        ParseCase{"-2147483649", std::nullopt}, ParseCase{"99999999999999999999", std::nullopt},
        // Leading blanks are skipped; nothing may follow the digits.
        ParseCase{" 7", 7}, ParseCase{"   -7", -7}, ParseCase{"7 ", std::nullopt},
        ParseCase{"- 7", std::nullopt}, ParseCase{"7a", std::nullopt},
        // At least one digit.
        ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt}, ParseCase{"+", std::nullopt},
        ParseCase{"-", std::nullopt}, ParseCase{"abc", std::nullopt},
        ParseCase{"1.5", std::nullopt}, ParseCase{"1,5", std::nullopt},
        // Hexadecimal after "$", "x", "X", "0x", "0X", digits of either case.
        ParseCase{"$FF", 255}, ParseCase{"$ff", 255}, ParseCase{"0x1F", 31}, ParseCase{"x10", 16},
        ParseCase{"X10", 16}, ParseCase{"0X10", 16}, ParseCase{" $10", 16},
        ParseCase{"$0000000010", 16}, ParseCase{"$", std::nullopt}, ParseCase{"0x", std::nullopt},
        ParseCase{"x", std::nullopt}, ParseCase{"$G", std::nullopt}, ParseCase{"$1 ", std::nullopt},
        ParseCase{"$ 1", std::nullopt},
        // Up to FFFFFFFF, taken as two's complement.
        ParseCase{"$FFFFFFFF", -1}, ParseCase{"$80000000", INT32_MIN},
        ParseCase{"$7FFFFFFF", INT32_MAX}, ParseCase{"$100000000", std::nullopt},
        ParseCase{"$FFFFFFFFFFFFFFFFF", std::nullopt},
        // No sign before a hexadecimal prefix.
        ParseCase{"-$5", std::nullopt}, ParseCase{"+$5", std::nullopt},
        ParseCase{"-0x5", std::nullopt}, ParseCase{"-x5", std::nullopt},
        ParseCase{"$-5", std::nullopt}));

} // namespace
