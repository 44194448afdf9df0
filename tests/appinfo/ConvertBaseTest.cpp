/*
 * Checks ConvertBase, whose second argument picks the conversion. Mode 0 turns an integer text
 * into lower-case hexadecimal and raises EConvertError when the text is no integer; mode 1 gives
 * the decimal value and answers "0" instead of raising. Other modes give an empty text. The tables
 * pair each input with its result, and both modes accept decimal as well as "$" and "0x" input.
 */
#include "appinfo/AppInfo.h"

#include "storage/Exceptions.h"

#include <gtest/gtest.h>

namespace {

struct ConversionCase {
    std::string text;
    std::string result;
};

// Only the input is printed, since a failed comparison already shows the expected result.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ConvertBaseTest : public testing::Test {
protected:
    TAppInfo about{nullptr};
};

class ToHexadecimal : public ConvertBaseTest, public testing::WithParamInterface<ConversionCase> {};

TEST_P(ToHexadecimal, GivesLowerCaseDigits) {
    EXPECT_EQ(about.ConvertBase(GetParam().text, 0), GetParam().result);
}

// Leading blanks, a plus sign and leading zeros are accepted and dropped. The last case is the
// edge of 64 bits: its magnitude, 8000000000000000, does not fit a signed 64-bit integer, so
// simply negating the value would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, ToHexadecimal,
    testing::Values(
        ConversionCase{"0", "0"}, ConversionCase{"15", "f"}, ConversionCase{"16", "10"},
        ConversionCase{"255", "ff"}, ConversionCase{"256", "100"}, ConversionCase{"4096", "1000"},
        ConversionCase{"9223372036854775807", "7fffffffffffffff"}, ConversionCase{"$FF", "ff"},
        ConversionCase{"0x1F", "1f"}, ConversionCase{" 42", "2a"}, ConversionCase{"+7", "7"},
        ConversionCase{"$000F", "f"},
        // Negative values: a minus sign before the digits of the magnitude.
        ConversionCase{"-1", "-1"}, ConversionCase{"-$10", "-10"}, ConversionCase{"-255", "-ff"},
        ConversionCase{"-0", "0"}, ConversionCase{"-9223372036854775808", "-8000000000000000"}));

class ToHexadecimalRefused : public ConvertBaseTest,
                             public testing::WithParamInterface<std::string> {};

TEST_P(ToHexadecimalRefused, RaisesTheConversionError) {
    const std::string text = GetParam();
    // EXPECT_THROW would check only the type, while the message must also quote the text exactly
    // as given, blanks included.
    try {
        (void)about.ConvertBase(text, 0);
        FAIL() << "no error for \"" << text << '"';
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
    }
}

// A trailing blank is refused although a leading one is not, and the last number is one more than
// a signed 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(Table, ToHexadecimalRefused,
                         testing::Values("abc", "", "12 ", "$", "x10", "9223372036854775808"));

class ToDecimal : public ConvertBaseTest, public testing::WithParamInterface<ConversionCase> {};

TEST_P(ToDecimal, GivesTheValueOrZero) {
    EXPECT_EQ(about.ConvertBase(GetParam().text, 1), GetParam().result);
}

// The sign goes before the prefix: "-$10" is -16 but "$-1" gives 0. "$8000000000000000" also gives
// 0 and does not wrap to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Table, ToDecimal,
    testing::Values(ConversionCase{"$ff", "255"}, ConversionCase{"$FF", "255"},
                    ConversionCase{"$100", "256"}, ConversionCase{"$", "0"},
                    ConversionCase{"$-1", "0"}, ConversionCase{"$ ff", "0"},
                    ConversionCase{"$ff ", "0"}, ConversionCase{"$0x10", "0"},
                    ConversionCase{"$7fffffffffffffff", "9223372036854775807"},
                    ConversionCase{"$8000000000000000", "0"}, ConversionCase{"12", "12"},
                    ConversionCase{"-5", "-5"}, ConversionCase{"-$10", "-16"},
                    ConversionCase{"0x1F", "31"}, ConversionCase{"x10", "0"},
                    ConversionCase{"-0", "0"}, ConversionCase{" 7", "7"},
                    ConversionCase{"9223372036854775808", "0"},
                    ConversionCase{"-9223372036854775808", "-9223372036854775808"},
                    ConversionCase{"abc", "0"}, ConversionCase{"", "0"}));

TEST_F(ConvertBaseTest, OtherModesGiveTheEmptyTextWhateverTheText) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int mode = 2; mode <= 255; ++mode)
        for (const char* text : {"255", "abc", "", "$ff"})
            EXPECT_EQ(about.ConvertBase(text, static_cast<uint8_t>(mode)), "")
                << "mode " << mode << ", text \"" << text << '"';
}

TEST_F(ConvertBaseTest, SameResultOnAnyInstance) {
    TAppInfo other(nullptr);
    other.TaraOras = "changed";
    EXPECT_EQ(other.ConvertBase("$ff", 1), about.ConvertBase("$ff", 1));
    EXPECT_EQ(other.ConvertBase("4096", 0), about.ConvertBase("4096", 0));
}

} // namespace
