// The inspector's values, checked against readings worked out here byte by byte.
#include "editor/ByteValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
// Checks the conversion between bytes and the text of the inspector's rows, in both directions.
// Text formats bytes, Parsed expects a typed text to be accepted, and Refusal expects it to be
// refused and returns the message; all three find their row by name through Row. An unknown name
// records a failure and falls back to the first row, so there is still a reference to return and
// the test goes on. Expected values come from shifts or literals written here, not from the code
// under test.
const ValueRow& Row(const std::string& name) {
    for (const ValueRow& row : ValueRows())
        if (name == row.name)
            return row;
    ADD_FAILURE() << "no row " << name;
    return ValueRows()[0];
}

std::string Text(const std::string& name, const std::vector<uint8_t>& bytes) {
    return ValueText(Row(name), bytes);
}

// A refusal is recorded as a failure and gives an empty vector, so the optional is not read while
// empty and the caller's comparison fails as well.
std::vector<uint8_t> Parsed(const std::string& name, const std::string& text) {
    const ValueParse parse = ParseValue(Row(name), text);
    EXPECT_TRUE(parse.bytes) << name << " refused " << text << ": " << parse.refusal;
    return parse.bytes.value_or(std::vector<uint8_t>{});
}

std::string Refusal(const std::string& name, const std::string& text) {
    const ValueParse parse = ParseValue(Row(name), text);
    EXPECT_FALSE(parse.bytes) << name << " took " << text;
    return parse.refusal;
}

// An ELF header's first bytes, then bytes with the high bit set.
const std::vector<uint8_t> Sample{0x7F, 0x45, 0x4C, 0x46, 0x02, 0x01, 0x01, 0x00, 0xFE};
} // namespace

TEST(ByteValuesTest, IntegersOfBothOrdersReadAsUnpackedByHand) {
    // Bytes 0, 1, 3 and 7 have the high bit set, and one of them is the top byte in each width and
    // order, so signed and unsigned readings differ throughout.
    const std::vector<uint8_t> b{0xFE, 0xFF, 0x7F, 0x80, 0x01, 0x02, 0x03, 0x84};
    // Little endian puts b[0] lowest; big endian puts it highest.
    const uint16_t le16 = static_cast<uint16_t>(b[0] | b[1] << 8);
    const uint16_t be16 = static_cast<uint16_t>(b[0] << 8 | b[1]);
    // Each byte is widened before the shift, since 0x80 << 24 does not fit a signed int. The
    // result is 0x807FFFFE.
    const uint32_t le32 =
        uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    const uint32_t be32 =
        uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
    uint64_t le64 = 0;
    uint64_t be64 = 0;
    // Byte i moves up by 8 * i for little endian and by 8 * (7 - i) for big endian, so b[7] = 0x84
    // is the top byte of le64 and the lowest of be64.
    for (int i = 0; i < 8; ++i) {
        le64 |= uint64_t{b[static_cast<size_t>(i)]} << (8 * i);
        be64 |= uint64_t{b[static_cast<size_t>(i)]} << (8 * (7 - i));
    }
    // One-byte rows read b[0] = 0xFE alone: -2 signed, 254 unsigned, and 376 in octal, as 3 * 64 +
    // 7 * 8 + 6 = 254.
    const struct {
        const char* row;
        std::string expected;
    } cases[] = {
        {"int8", "-2"},
        {"uint8", "254"},
        {"int16 LE", std::to_string(static_cast<int16_t>(le16))},
        {"int16 BE", std::to_string(static_cast<int16_t>(be16))},
        {"uint16 LE", std::to_string(le16)},
        {"uint16 BE", std::to_string(be16)},
        {"int32 LE", std::to_string(static_cast<int32_t>(le32))},
        {"int32 BE", std::to_string(static_cast<int32_t>(be32))},
        {"uint32 LE", std::to_string(le32)},
        {"uint32 BE", std::to_string(be32)},
        {"int64 LE", std::to_string(static_cast<int64_t>(le64))},
        {"int64 BE", std::to_string(static_cast<int64_t>(be64))},
        {"uint64 LE", std::to_string(le64)},
        {"uint64 BE", std::to_string(be64)},
        {"binary", "11111110"},
        {"octal", "376"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.row, b), c.expected) << c.row;
    // Literals would show a mistake in the shifts above: the first two bytes are 0xFFFE in little
    // endian, -2 as int16, and 0xFEFF in big endian, 65279.
    EXPECT_EQ(Text("int16 LE", b), "-2");
    EXPECT_EQ(Text("uint16 BE", b), "65279");
    EXPECT_EQ(Text("uint32 LE", Sample), "1179403647");
    EXPECT_EQ(Text("uint32 BE", Sample), "2135247942");
}

TEST(ByteValuesTest, FloatsReadInBothOrders) {
    // 1.5f is 0x3FC00000; -2.0 as a double is 0xC000000000000000.
    EXPECT_EQ(Text("float32 LE", {0x00, 0x00, 0xC0, 0x3F}), "1.5");
    EXPECT_EQ(Text("float32 BE", {0x3F, 0xC0, 0x00, 0x00}), "1.5");
    EXPECT_EQ(Text("float64 BE", {0xC0, 0, 0, 0, 0, 0, 0, 0}), "-2");
    EXPECT_EQ(Text("float64 LE", {0, 0, 0, 0, 0, 0, 0, 0xC0}), "-2");
    // An exponent of all ones means NaN with a nonzero fraction, as in 0x7FC00000, and infinity
    // with a zero one, as in 0xFF800000, where the top bit adds the minus sign.
    EXPECT_EQ(Text("float32 BE", {0x7F, 0xC0, 0x00, 0x00}), "NaN");
    EXPECT_EQ(Text("float32 BE", {0xFF, 0x80, 0x00, 0x00}), "-Infinity");
    EXPECT_EQ(Text("float64 BE", {0x7F, 0xF0, 0, 0, 0, 0, 0, 0}), "Infinity");
    // 0.1 keeps its digits so that what is shown reads back as the same bits.
    EXPECT_EQ(Text("float64 LE", {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}),
              "0.10000000000000001");
}

TEST(ByteValuesTest, Utf8CharactersAndInvalidOnes) {
    // The row shows the first character and ignores what follows, so 41 FF is A. For E2 82 AC the
    // payload bits are 2, 02 and 2C: 0x2000 + 0x80 + 0x2C = 0x20AC.
    const struct {
        std::vector<uint8_t> bytes;
        std::string expected;
    } cases[] = {
        {{0x41, 0xFF}, "A U+0041"},
        {{0xC3, 0xA9}, "\xC3\xA9 U+00E9"},
        {{0xE2, 0x82, 0xAC}, "\xE2\x82\xAC U+20AC"},
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80 U+1F600"},
        {{0x0A}, "U+000A"},                    // a control character is shown by its code only
        {{0x80}, "invalid"},                   // a continuation byte first
        {{0xC0, 0x80}, "invalid"},             // overlong
        {{0xED, 0xA0, 0x80}, "invalid"},       // a surrogate
        {{0xF4, 0x90, 0x80, 0x80}, "invalid"}, // past U+10FFFF
        {{0xE2, 0x82}, "invalid"},             // cut off by the document's end
        {{0xC3, 0x41}, "invalid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text("UTF-8", c.bytes), c.expected);
}

TEST(ByteValuesTest, UnixTimes) {
    // 2026-12-25T01:02:03Z: 20812 days after 1970-01-01 (56 years with 14 leap days, and 358 days
    // into 2026), plus 3723 seconds: 1798160523 = 0x6B2DC08B.
    const int64_t seconds = (int64_t{56} * 365 + 14 + 358) * 86400 + 3723;
    ASSERT_EQ(seconds, 1798160523);
    EXPECT_EQ(Text("Unix time 32 LE", {0x8B, 0xC0, 0x2D, 0x6B}), "2026-12-25T01:02:03Z");
    EXPECT_EQ(Text("Unix time 32 BE", {0x6B, 0x2D, 0xC0, 0x8B}), "2026-12-25T01:02:03Z");
    // The 32-bit time is signed: all ones is -1, one second before 1970, and 0x80000000 is
    // -2147483648, the earliest time that fits.
    EXPECT_EQ(Text("Unix time 32 LE", {0xFF, 0xFF, 0xFF, 0xFF}), "1969-12-31T23:59:59Z");
    EXPECT_EQ(Text("Unix time 32 BE", {0x80, 0, 0, 0}), "1901-12-13T20:45:52Z");
    EXPECT_EQ(Text("Unix time 64 LE", {0, 0, 0, 0, 0, 0, 0, 0}), "1970-01-01T00:00:00Z");
    // 2000-02-29 (a leap day of a year divisible by 400): 11016 days.
    EXPECT_EQ(IsoTimeText(int64_t{11016} * 86400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(IsoTimeText(std::numeric_limits<int64_t>::max()), "+292277026596-12-04T15:30:07Z");
    EXPECT_EQ(Parsed("Unix time 32 LE", "2026-12-25T01:02:03Z"),
              (std::vector<uint8_t>{0x8B, 0xC0, 0x2D, 0x6B}));
    // A blank may replace the T and the Z may be left out; the next check shows that a plain count
    // of seconds is taken too.
    EXPECT_EQ(Parsed("Unix time 64 BE", "1970-01-01 00:00:01"),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Parsed("Unix time 32 BE", "-1"), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // 03:14:07Z is second 2147483647, the last in a signed 32-bit count. One second more is
    // refused, and the message names that last time.
    EXPECT_NE(Refusal("Unix time 32 LE", "2038-01-19T03:14:08Z").find("2038-01-19T03:14:07Z"),
              std::string::npos);
    Refusal("Unix time 64 LE", "2026-02-29T00:00:00Z");
    Refusal("Unix time 64 LE", "2026-13-01T00:00:00Z");
    Refusal("Unix time 64 LE", "2026-12-25T24:00:00Z");
    Refusal("Unix time 64 LE", "yesterday");
}

TEST(ByteValuesTest, RowsAreBlankWhereTheDocumentEndsFirst) {
    const std::vector<uint8_t> three{0x41, 0x42, 0x43};
    // With three bytes, wider rows are blank rather than read in part, and the others show
    // something. An empty input leaves each row blank.
    for (const ValueRow& row : ValueRows()) {
        const std::string text = ValueText(row, three);
        if (row.width > 3)
            EXPECT_EQ(text, "") << row.name;
        else
            EXPECT_NE(text, "") << row.name;
        EXPECT_EQ(ValueText(row, {}), "") << row.name;
    }
}

TEST(ByteValuesTest, TypedValuesBecomeTheirBytes) {
    using Bytes = std::vector<uint8_t>;
    EXPECT_EQ(Parsed("int8", "-128"), (Bytes{0x80}));
    EXPECT_EQ(Parsed("uint8", "255"), (Bytes{0xFF}));
    EXPECT_EQ(Parsed("int16 LE", "-2"), (Bytes{0xFE, 0xFF}));
    // Blanks around a number are skipped; 258 is 0x0102.
    EXPECT_EQ(Parsed("int16 BE", " 258 "), (Bytes{0x01, 0x02}));
    EXPECT_EQ(Parsed("uint32 LE", "1179403647"), (Bytes{0x7F, 0x45, 0x4C, 0x46}));
    EXPECT_EQ(Parsed("uint32 BE", "0x7F454C46"), (Bytes{0x7F, 0x45, 0x4C, 0x46}));
    EXPECT_EQ(Parsed("int64 BE", "-9223372036854775808"), (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Parsed("uint64 LE", "18446744073709551615"), Bytes(8, 0xFF));
    EXPECT_EQ(Parsed("float32 BE", "1.5"), (Bytes{0x3F, 0xC0, 0x00, 0x00}));
    EXPECT_EQ(Parsed("float64 LE", "-2"), (Bytes{0, 0, 0, 0, 0, 0, 0, 0xC0}));
    EXPECT_EQ(Parsed("float32 BE", "-inf"), (Bytes{0xFF, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Parsed("float64 BE", "Infinity"), (Bytes{0x7F, 0xF0, 0, 0, 0, 0, 0, 0}));
    // NaN has many bit patterns, so the exact bytes are left open and just their number and how
    // they read back are checked.
    const Bytes nan = Parsed("float32 LE", "NaN");
    ASSERT_EQ(nan.size(), 4u);
    EXPECT_EQ(Text("float32 LE", nan), "NaN");
    EXPECT_EQ(Parsed("binary", "1010"), (Bytes{0x0A}));
    EXPECT_EQ(Parsed("octal", "377"), (Bytes{0xFF}));
    EXPECT_EQ(Parsed("UTF-8", "\xE2\x82\xAC"), (Bytes{0xE2, 0x82, 0xAC}));
    EXPECT_EQ(Parsed("UTF-8", "U+00E9"), (Bytes{0xC3, 0xA9}));
    EXPECT_EQ(Parsed("UTF-8", " "), (Bytes{0x20}));
    // What is shown reads back as the same bytes, in every row.
    for (const ValueRow& row : ValueRows()) {
        // Sample has nine bytes, enough to fill the 8-byte rows, so none of the texts is blank.
        const std::string shown = ValueText(row, Sample);
        if (row.type == ValueType::Utf8)
            continue; // shown with its code point beside it
        const ValueParse back = ParseValue(row, shown);
        ASSERT_TRUE(back.bytes) << row.name << ": " << back.refusal;
        EXPECT_EQ(*back.bytes, Bytes(Sample.begin(), Sample.begin() + row.width)) << row.name;
    }
}

TEST(ByteValuesTest, ValuesOutOfRangeOrUnreadableAreRefusedNamingTheRange) {
    // Most numbers stand just past an end of the range, such as 128 for int8, and -1 is refused
    // for uint8 rather than wrapped to 255. Text that is no whole number gets the same message.
    // Binary 100000000 and octal 400 are both 256, one more than a byte holds.
    const struct {
        const char* row;
        const char* text;
        const char* refusal;
    } cases[] = {
        {"int8", "128", "int8 takes -128 to 127"},
        {"int8", "-129", "int8 takes -128 to 127"},
        {"uint8", "256", "uint8 takes 0 to 255"},
        {"uint8", "-1", "uint8 takes 0 to 255"},
        {"int16 LE", "32768", "int16 LE takes -32768 to 32767"},
        {"int16 BE", "-32769", "int16 BE takes -32768 to 32767"},
        {"uint16 BE", "65536", "uint16 BE takes 0 to 65535"},
        {"int32 LE", "2147483648", "int32 LE takes -2147483648 to 2147483647"},
        {"uint32 LE", "4294967296", "uint32 LE takes 0 to 4294967295"},
        {"int64 LE", "9223372036854775808",
         "int64 LE takes -9223372036854775808 to 9223372036854775807"},
        {"uint64 BE", "18446744073709551616", "uint64 BE takes 0 to 18446744073709551615"},
        {"int16 LE", "12abc", "int16 LE takes -32768 to 32767"},
        {"int16 LE", "", "int16 LE takes -32768 to 32767"},
        {"int16 LE", "1.5", "int16 LE takes -32768 to 32767"},
        {"binary", "100000000", "binary takes 1 to 8 binary digits, 0 to 11111111"},
        {"binary", "102", "binary takes 1 to 8 binary digits, 0 to 11111111"},
        {"octal", "400", "octal takes 0 to 377"},
        {"octal", "8", "octal takes 0 to 377"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.row, c.text), c.refusal) << c.row << " " << c.text;
    // Floats: beyond the type's range, or no number.
    for (const char* text : {"3.5e38", "1e39", "-1e39", "abc", "1.5x", "nan(1)", ""})
        EXPECT_NE(Refusal("float32 LE", text).find("float32 LE takes a number from -3.4028235e38"),
                  std::string::npos)
            << text;
    Refusal("float64 BE", "1e309");
    // Too small is not an error: 1e-50 lies below the smallest positive float, about 1.4e-45, and
    // becomes zero, while 1e39 above is refused.
    EXPECT_EQ(Parsed("float32 LE", "1e-50"), (std::vector<uint8_t>{0, 0, 0, 0}));
    for (const char* text : {"", "AB", "\xC3", "\x80", "U+D800", "U+110000", "U+XYZ"})
        EXPECT_NE(Refusal("UTF-8", text).find("UTF-8 takes one character"), std::string::npos)
            << text;
}
