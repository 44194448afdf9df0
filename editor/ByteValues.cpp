/*
 * Turns raw bytes into the text of a fixed table of value kinds (integers, floats, binary, octal,
 * UTF-8, Unix time) and turns typed text back into bytes. Showing goes through ValueText, which
 * loads the row's bytes into 64 bits and formats them by type. Typing goes through ParseValue,
 * which trims the text and hands it to the parser for the row's type; the parser answers with
 * bytes in the row's order or with a sentence saying what the row takes. Apart from the constant
 * table there is no shared state, so calls may come in any order. A new value type needs a case in
 * both ValueText and ParseValue.
 */
#include "editor/ByteValues.h"

#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace {
// Each row gives its name, type, width in bytes and whether it is big-endian. The name also opens
// the refusals of the integer, float and time parsers, so changing it changes those messages.
// One-byte rows say false, but with a single byte the order makes no difference.
constexpr std::array<ValueRow, 25> Rows{{
    {"int8", ValueType::Int, 1, false},
    {"uint8", ValueType::UInt, 1, false},
    {"int16 LE", ValueType::Int, 2, false},
    {"int16 BE", ValueType::Int, 2, true},
    {"uint16 LE", ValueType::UInt, 2, false},
    {"uint16 BE", ValueType::UInt, 2, true},
    {"int32 LE", ValueType::Int, 4, false},
    {"int32 BE", ValueType::Int, 4, true},
    {"uint32 LE", ValueType::UInt, 4, false},
    {"uint32 BE", ValueType::UInt, 4, true},
    {"int64 LE", ValueType::Int, 8, false},
    {"int64 BE", ValueType::Int, 8, true},
    {"uint64 LE", ValueType::UInt, 8, false},
    {"uint64 BE", ValueType::UInt, 8, true},
    {"float32 LE", ValueType::Float, 4, false},
    {"float32 BE", ValueType::Float, 4, true},
    {"float64 LE", ValueType::Float, 8, false},
    {"float64 BE", ValueType::Float, 8, true},
    {"binary", ValueType::Binary, 1, false},
    {"octal", ValueType::Octal, 1, false},
    {"UTF-8", ValueType::Utf8, 1, false},
    {"Unix time 32 LE", ValueType::UnixTime, 4, false},
    {"Unix time 32 BE", ValueType::UnixTime, 4, true},
    {"Unix time 64 LE", ValueType::UnixTime, 8, false},
    {"Unix time 64 BE", ValueType::UnixTime, 8, true},
}};

// Gathers width bytes into the low end of a 64-bit value, most significant byte first. It doesn't
// check the span, so the caller must have at least width bytes, as ValueText makes sure.
uint64_t Load(std::span<const uint8_t> bytes, int width, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Little-endian bytes are walked from the last to the first: 34 12 at width 2 takes 12,
        // then 34, and gives 0x1234.
        const int at = bigEndian ? i : width - 1 - i;
        value = value << 8 | bytes[static_cast<size_t>(at)];
    }
    return value;
}

// The reverse of Load: it writes the lowest byte first and picks its place by the byte order. Bits
// above the width are dropped, so the parsers check the range before they call it.
std::vector<uint8_t> Store(uint64_t value, int width, bool bigEndian) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        const int at = bigEndian ? width - 1 - i : i;
        bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// The width's bits read as two's complement.
int64_t Signed(uint64_t value, int width) {
    if (width == 8)
        return static_cast<int64_t>(value);
    // Flipping the sign bit and then subtracting it extends the sign without a branch: at width 1,
    // 0xFF becomes 0x7F, and less 0x80 that is -1, while 0x05 becomes 0x85 and then 5 again.
    const uint64_t sign = uint64_t{1} << (8 * width - 1);
    return static_cast<int64_t>((value ^ sign) - sign);
}

int64_t SignedMin(int width) {
    // Width 8 is set apart because shifting a signed 1 by 63 and negating it would leave the range
    // of int64_t; at width 1 the shift gives -128.
    return width == 8 ? std::numeric_limits<int64_t>::min() : -(int64_t{1} << (8 * width - 1));
}

int64_t SignedMax(int width) {
    return width == 8 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << (8 * width - 1)) - 1;
}

uint64_t UnsignedMax(int width) {
    // At width 8 the shift would be by 64, the full width of the type, which C++ leaves undefined.
    return width == 8 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << (8 * width)) - 1;
}

std::string Trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    // The cast matters: isspace is undefined for negative values, and the bytes of a UTF-8
    // character beyond ASCII are negative where char is signed.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// A refusal carries no bytes; callers such as ParseTime tell success from failure by whether bytes
// are there, not by the text.
ValueParse Refused(std::string refusal) {
    return {std::nullopt, std::move(refusal)};
}

ValueParse Taken(std::vector<uint8_t> bytes) {
    return {std::move(bytes), {}};
}

// A whole number in decimal, or hexadecimal after "0x", with an optional sign; none when the
// text is no number or lies beyond 64 bits' magnitude.
struct Whole {
    // Sign and magnitude are kept apart because no 64-bit type holds both -9223372036854775808 and
    // 18446744073709551615, and rows of width 8 need both.
    bool negative;
    uint64_t magnitude;
};
std::optional<Whole> ReadWhole(const std::string& text) {
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    // Something must follow the prefix: a bare "0x" stays decimal, where parsing stops at the x
    // and the text is refused.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        base = 16;
        rest.remove_prefix(2);
    }
    // A second sign ends here, also one after the prefix, so "--5" and "0x-5" are no numbers.
    if (rest.empty() || !std::isxdigit(static_cast<unsigned char>(rest[0])))
        return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    // Both tests are needed: the error catches a magnitude beyond 64 bits, and the end catches
    // text left over, as in "12a".
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return Whole{negative, magnitude};
}

// Builds the refusal first, since several checks share it, then compares the magnitude with the
// row's limits before any bits are stored. Time rows come here too, for a count of seconds, and
// are treated as signed.
ValueParse ParseInteger(const ValueRow& row, const std::string& text) {
    const bool isSigned = row.type == ValueType::Int || row.type == ValueType::UnixTime;
    const std::string range = isSigned ? std::to_string(SignedMin(row.width)) + " to " +
                                             std::to_string(SignedMax(row.width))
                                       : "0 to " + std::to_string(UnsignedMax(row.width));
    const std::string refusal = std::string(row.name) + " takes " + range;
    const std::optional<Whole> whole = ReadWhole(text);
    if (!whole)
        return Refused(refusal);
    if (isSigned) {
        // The negative side reaches one further than the positive: int8 takes -128 but not 128.
        // Hexadecimal is read as a magnitude and not as a bit pattern, so int8 refuses 0xFF.
        const uint64_t limit = whole->negative ? static_cast<uint64_t>(SignedMax(row.width)) + 1
                                               : static_cast<uint64_t>(SignedMax(row.width));
        if (whole->magnitude > limit)
            return Refused(refusal);
        // Negating in unsigned arithmetic wraps around to two's complement, and holds for the
        // smallest int64 too. For -128 the low byte is 0x80, which is what Store keeps at width 1.
        const uint64_t bits = whole->negative ? uint64_t{0} - whole->magnitude : whole->magnitude;
        return Taken(Store(bits, row.width, row.bigEndian));
    }
    // "-0" is let through on unsigned rows, as its value is zero.
    if ((whole->negative && whole->magnitude != 0) || whole->magnitude > UnsignedMax(row.width))
        return Refused(refusal);
    return Taken(Store(whole->magnitude, row.width, row.bigEndian));
}

// NaN and the infinities get fixed words because printf's spelling of them may differ between
// platforms; UnsignedFloat reads these words back in any case.
std::string FloatText(double value, int digits) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

std::string Lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of a float's text without its sign: NaN, an infinity's word or digits; none when the
// text is no number, or one too large for a double.
std::optional<double> UnsignedFloat(std::string_view rest) {
    const std::string word = Lowered(std::string(rest));
    if (word == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (word == "inf" || word == "infinity")
        return std::numeric_limits<double>::infinity();
    // Digits only: from_chars would also take "nan(...)" and hexadecimal floats' words.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Checked before the range error, so that "1e999x" is refused for its trailing text. Text with
    // no number at all ends here too, since from_chars then stops at its start.
    if (end != rest.data() + rest.size())
        return std::nullopt;
    // A magnitude too large overflows; one too small is taken as the nearest, zero. from_chars
    // leaves the value alone then, so the text tells which it was.
    if (error == std::errc::result_out_of_range) {
        const size_t exponent = rest.find_first_of("eE");
        // With an exponent its sign decides: 1e-400 becomes zero, 1e400 is refused. Without one, a
        // leading "0" or "." marks a long fraction, while a long row of digits starting with 1 to
        // 9 counts as too large.
        const bool tiny = exponent != std::string_view::npos
                              ? rest.substr(exponent + 1).starts_with('-')
                              : rest.starts_with("0") || rest.starts_with(".");
        if (!tiny)
            return std::nullopt;
        return 0.0;
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// Takes the sign off, reads the magnitude as a double and only then narrows it for the four-byte
// rows.
ValueParse ParseFloat(const ValueRow& row, const std::string& text) {
    const bool single = row.width == 4;
    const std::string refusal = std::string(row.name) + " takes a number from " +
                                (single ? "-3.4028235e38 to 3.4028235e38"
                                        : "-1.7976931348623157e308 to 1.7976931348623157e308") +
                                ", NaN, Infinity or -Infinity";
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    const std::optional<double> magnitude = UnsignedFloat(rest);
    if (!magnitude)
        return Refused(refusal);
    // The sign is applied to the double, so "-0" keeps its sign bit and is stored as negative
    // zero.
    const double value = negative ? -*magnitude : *magnitude;
    if (!single)
        return Taken(Store(std::bit_cast<uint64_t>(value), 8, row.bigEndian));
    // What rounds to the largest float is still taken, as a float literal would be.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max() &&
        std::isinf(static_cast<float>(value)))
        return Refused(refusal);
    return Taken(Store(std::bit_cast<uint32_t>(static_cast<float>(value)), 4, row.bigEndian));
}

// Encodes in one to four bytes without checking the code point, so callers pass only values
// already known to be valid. U+20AC takes the three-byte branch: E0 with 2, 80 with 02 and 80 with
// 2C give E2 82 AC.
std::string Utf8Encoded(uint32_t code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

std::string CodePointText(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// Keeps control characters out of the shown text: those below U+0020, and U+007F to U+009F.
// ValueText shows only the code point for them.
bool Printable(uint32_t code) {
    return code >= 0x20 && !(code >= 0x7F && code < 0xA0);
}

// One character, typed as itself or as U+XXXX.
ValueParse ParseUtf8(const std::string& typed) {
    const std::string refusal =
        "UTF-8 takes one character, or its code point as U+0000 to U+10FFFF "
        "(no surrogates)";
    std::optional<uint32_t> code;
    // More than two characters are asked for, so a lone "U" or "u" is still taken as the letter
    // itself.
    if (typed.size() > 2 && (typed[0] == 'U' || typed[0] == 'u') && typed[1] == '+') {
        uint32_t value = 0;
        const char* first = typed.data() + 2;
        const char* last = typed.data() + typed.size();
        const auto [end, error] = std::from_chars(first, last, value, 16);
        if (error == std::errc() && end == last && value <= 0x10FFFF &&
            !(value >= 0xD800 && value <= 0xDFFF))
            code = value;
    } else {
        const auto bytes = std::span(reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
        // The decoded character must use up the whole text; "ab" decodes to "a" with length 1 of 2
        // and is refused.
        if (const std::optional<Utf8Char> one = DecodeUtf8(bytes);
            one && static_cast<size_t>(one->length) == typed.size())
            code = one->codePoint;
    }
    if (!code)
        return Refused(refusal);
    const std::string encoded = Utf8Encoded(*code);
    // The result has one to four bytes although the row's width is 1, so whoever writes it must go
    // by the size of the bytes and not by the width.
    return Taken(std::vector<uint8_t>(encoded.begin(), encoded.end()));
}

ValueParse ParseBinary(const std::string& text) {
    const std::string refusal = "binary takes 1 to 8 binary digits, 0 to 11111111";
    if (text.empty() || text.size() > 8)
        return Refused(refusal);
    uint8_t value = 0;
    for (const char c : text) {
        if (c != '0' && c != '1')
            return Refused(refusal);
        // Each digit shifts the earlier ones up: "101" goes 1, 2, 5. The limit of eight digits
        // keeps the value within a byte, and fewer digits mean leading zeros.
        value = static_cast<uint8_t>(value << 1 | (c - '0'));
    }
    return Taken({value});
}

ValueParse ParseOctal(const std::string& text) {
    const std::string refusal = "octal takes 0 to 377";
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 8);
    // The bound 0377 is itself octal, 255 in decimal. Leading zeros are fine, and a sign is
    // refused because from_chars takes none for an unsigned value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0377)
        return Refused(refusal);
    return Taken({static_cast<uint8_t>(value)});
}

// The days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at its very end.
    year -= month <= 2;
    // Division truncates toward zero; taking 399 off a negative year makes it round down, so year
    // -1 falls in era -1 as its year 399 and yearOfEra stays within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // The days before a month counted from March, where (153 * m + 2) / 5 follows the run of 31
    // and 30 day months: 0 for March, 31 for April, 306 for January.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to
    // 1970-01-01. For 1970-01-01 era 4 gives 584388 and the day of the era is 135080, which add up
    // to 719468 and so to day 0.
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};
// Undoes DaysFromCivil with the same March-based year and 400-year eras; the two must keep the
// same constants.
Civil CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that a plain division by 365 gives the year. For
    // day 0 the day of the era is 135080, and (135080 - 92 + 3 - 0) / 365 gives 369.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which belong to the
    // next calendar year, hence the one added to the year below.
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

bool IsLeap(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// "YYYY-MM-DDTHH:MM:SSZ" (a blank for the T and no Z allowed); a year beyond four digits signed,
// as such a year is shown.
std::optional<int64_t> ReadIsoTime(const std::string& text) {
    std::string_view rest = text;
    bool negative = false;
    const bool signedYear = !rest.empty() && (rest[0] == '-' || rest[0] == '+');
    if (signedYear) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    // The first hyphen after the sign ends the year. A plain count such as "1700000000" or "-5"
    // has none, so it leaves here and ParseTime reads it as seconds.
    const size_t yearDigits = rest.find('-');
    if (yearDigits == std::string_view::npos || yearDigits < 4 || yearDigits > 12 ||
        (yearDigits > 4 && !signedYear))
        return std::nullopt;
    // Takes exactly so many digits off the front of rest, or fails. The digits are checked
    // beforehand and number at most twelve, so from_chars cannot fail or overflow.
    const auto number = [&rest](size_t digits, int64_t& value) {
        if (rest.size() < digits)
            return false;
        for (size_t i = 0; i < digits; ++i)
            if (!std::isdigit(static_cast<unsigned char>(rest[i])))
                return false;
        std::from_chars(rest.data(), rest.data() + digits, value);
        rest.remove_prefix(digits);
        return true;
    };
    const auto separator = [&rest](std::string_view allowed) {
        if (rest.empty() || allowed.find(rest[0]) == std::string_view::npos)
            return false;
        rest.remove_prefix(1);
        return true;
    };
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Each call eats its part of rest and the chain stops at the first failure, so the order here
    // is the format itself.
    if (!number(yearDigits, year) || !separator("-") || !number(2, month) || !separator("-") ||
        !number(2, day) || !separator("Tt ") || !number(2, hour) || !separator(":") ||
        !number(2, minute) || !separator(":") || !number(2, second))
        return std::nullopt;
    if (!(rest.empty() || rest == "Z" || rest == "z"))
        return std::nullopt;
    // The sign goes on before the day is checked, because the leap year test needs the real year.
    if (negative)
        year = -year;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // The comparison adds one day in a leap February: 29 is taken for 2000 but not for 1900.
    if (day > monthDays[month - 1] + (month == 2 && IsLeap(year)))
        return std::nullopt;
    // Years of twelve digits reach past 64 bits of seconds; the row's range is checked after.
    if (year > 300'000'000'000 || year < -300'000'000'000)
        return std::nullopt;
    int64_t seconds = 0;
    if (__builtin_mul_overflow(DaysFromCivil(year, month, day), int64_t{86400}, &seconds) ||
        __builtin_add_overflow(seconds, hour * 3600 + minute * 60 + second, &seconds))
        return std::nullopt;
    return seconds;
}

ValueParse ParseTime(const ValueRow& row, const std::string& text) {
    const std::string range = row.width == 4
                                  ? IsoTimeText(SignedMin(4)) + " to " + IsoTimeText(SignedMax(4))
                                  : IsoTimeText(SignedMin(8)) + " to " + IsoTimeText(SignedMax(8));
    const std::string refusal = std::string(row.name) + " takes a UTC time as " +
                                "YYYY-MM-DDTHH:MM:SSZ from " + range + ", or a count of seconds";
    int64_t seconds = 0;
    // The date form is tried first. Text shaped like a date but impossible, such as
    // 2023-02-29T00:00:00Z, falls through to the integer parser, which stops at the hyphen and
    // refuses it.
    if (const std::optional<int64_t> iso = ReadIsoTime(text)) {
        seconds = *iso;
    } else {
        const ValueParse count = ParseInteger(row, text);
        // The integer parser's own refusal speaks of a number range only, so it is replaced by the
        // one that names both forms.
        if (!count.bytes)
            return Refused(refusal);
        return count;
    }
    // This matters for the four-byte rows: 2038-01-19T03:14:07Z is 2147483647 and fits, one second
    // later does not.
    if (seconds < SignedMin(row.width) || seconds > SignedMax(row.width))
        return Refused(refusal);
    return Taken(Store(static_cast<uint64_t>(seconds), row.width, row.bigEndian));
}
} // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run.
std::span<const ValueRow> ValueRows() {
    return Rows;
}

// Decodes the character at the start of bytes and ignores what follows it; the length returned
// tells how many bytes it used. Gives none for empty, cut off or malformed input.
std::optional<Utf8Char> DecodeUtf8(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return std::nullopt;
    const uint8_t lead = bytes[0];
    if (lead < 0x80)
        return Utf8Char{lead, 1};
    int length = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    // Leads C0 and C1 could only begin overlong forms, and those above F4 would pass U+10FFFF, so
    // neither has a branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (bytes.size() < static_cast<size_t>(length))
        return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const uint8_t next = bytes[static_cast<size_t>(i)];
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    // The lead alone doesn't rule out everything: E0 80 80 would be an overlong zero, ED A0 80 the
    // surrogate U+D800, and F4 90 80 80 would be U+110000.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return Utf8Char{code, length};
}

std::string IsoTimeText(int64_t seconds) {
    // The remainder first: the days times 86400 may lie beyond 64 bits at the far ends.
    int64_t days = seconds / 86400;
    int64_t within = seconds % 86400;
    // The remainder of a negative time is negative; moving it up a day and the date back a day
    // makes -1 come out as 1969-12-31T23:59:59Z.
    if (within < 0) {
        within += 86400;
        --days;
    }
    const Civil date = CivilFromDays(days);
    char year[32];
    // Years outside 0 to 9999 get a sign, which ReadIsoTime requires on longer years. The width of
    // 5 counts the sign, so year -1 is written -0001.
    if (date.year >= 0 && date.year <= 9999)
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
    else
        std::snprintf(year, sizeof year, "%+05lld", static_cast<long long>(date.year));
    char text[64];
    std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02dZ", year, date.month, date.day,
                  static_cast<int>(within / 3600), static_cast<int>(within / 60 % 60),
                  static_cast<int>(within % 60));
    return text;
}

std::string ValueText(const ValueRow& row, std::span<const uint8_t> bytes) {
    // Near the end of the data a wide row may have too few bytes; it then shows as empty text.
    if (bytes.size() < static_cast<size_t>(row.width))
        return {};
    const uint64_t bits = Load(bytes, row.width, row.bigEndian);
    switch (row.type) {
    case ValueType::Int:
        return std::to_string(Signed(bits, row.width));
    case ValueType::UInt:
        return std::to_string(bits);
    case ValueType::Float:
        // Nine significant digits for a float and seventeen for a double are enough to read the
        // same value back. The price is that a float of 0.1 shows as 0.100000001.
        if (row.width == 4)
            return FloatText(std::bit_cast<float>(static_cast<uint32_t>(bits)), 9);
        return FloatText(std::bit_cast<double>(bits), 17);
    case ValueType::Binary: {
        std::string text(8, '0');
        for (int i = 0; i < 8; ++i)
            if (bits >> (7 - i) & 1)
                text[static_cast<size_t>(i)] = '1';
        return text;
    }
    case ValueType::Octal: {
        char text[8];
        std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(bits));
        return text;
    }
    case ValueType::Utf8: {
        // Decodes from the whole span, not from the row's one byte, so the caller must pass the
        // bytes that follow for longer characters; a character cut short shows as invalid.
        const std::optional<Utf8Char> one = DecodeUtf8(bytes);
        if (!one)
            return "invalid";
        const std::string code = CodePointText(one->codePoint);
        return Printable(one->codePoint) ? Utf8Encoded(one->codePoint) + " " + code : code;
    }
    case ValueType::UnixTime:
        return IsoTimeText(Signed(bits, row.width));
    }
    return {};
}

ValueParse ParseValue(const ValueRow& row, const std::string& typed) {
    // A typed blank is a value for a UTF-8 character only.
    const std::string text = row.type == ValueType::Utf8 && !typed.empty() && Trimmed(typed).empty()
                                 ? typed
                                 : Trimmed(typed);
    switch (row.type) {
    case ValueType::Int:
    case ValueType::UInt:
        return ParseInteger(row, text);
    case ValueType::Float:
        return ParseFloat(row, text);
    case ValueType::Binary:
        return ParseBinary(text);
    case ValueType::Octal:
        return ParseOctal(text);
    case ValueType::Utf8:
        return ParseUtf8(text);
    case ValueType::UnixTime:
        return ParseTime(row, text);
    }
    return Refused("unknown value");
}
