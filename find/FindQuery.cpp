/*
 * Turns the contents of the Find and Replace boxes into a finder and a replacement. ReadFindQuery
 * picks a reader by the query's kind, and a fault on the find side ends in Refused, with a message
 * and no finder. A fault in the replacement is noted separately and leaves the finder in place, so
 * searching still works. Text reaches its bytes through an encoding and, when case is ignored,
 * through pairs of case forms; numbers reach theirs through a NumberShape that gives width and
 * sign. Replacement::For then makes the bytes to write for one hit.
 */
#include "find/FindQuery.h"

#include "find/FixedFinder.h"
#include "find/RegexFinder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ---- Text: code points from UTF-8, and their bytes in an encoding ----

// The code points of utf8; a byte that begins no valid sequence stands for itself as U+FFFD.
std::u32string CodePoints(const std::string& utf8) {
    std::u32string points;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        const int more = lead < 0x80    ? 0
                         : lead >= 0xF0 ? 3
                         : lead >= 0xE0 ? 2
                         : lead >= 0xC0 ? 1
                                        : -1;
        char32_t point = more == 0 ? lead : (lead & (0x3F >> more));
        // The last continuation byte must lie inside the string, so a sequence cut off at the end
        // is invalid.
        bool valid = more >= 0 && i + static_cast<size_t>(more) < utf8.size() + 0;
        for (int k = 1; valid && k <= more; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 shifted by
            // six plus 29 (hex) gives U+00E9.
            point = (point << 6) | (next & 0x3F);
        }
        points += valid ? point : U'\uFFFD';
        // After an invalid lead only one byte is skipped, so the next is tried as a lead of its
        // own: C3 41 gives U+FFFD and then "A".
        i += valid ? static_cast<size_t>(more) + 1 : 1;
    }
    return points;
}

std::string Utf8Of(char32_t point) {
    std::string out;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

std::string Utf16Of(char32_t point, bool bigEndian) {
    const auto unit = [bigEndian](char32_t value) {
        const auto high = static_cast<char>(value >> 8);
        const auto low = static_cast<char>(value & 0xFF);
        return bigEndian ? std::string{high, low} : std::string{low, high};
    };
    if (point < 0x10000)
        return unit(point);
    // Points from 0x10000 on become a surrogate pair, ten bits in each half: U+1F600 leaves F600,
    // which gives D83D and DE00. The high half comes first in both byte orders; only the bytes
    // within a unit swap.
    const char32_t rest = point - 0x10000;
    return unit(0xD800 + (rest >> 10)) + unit(0xDC00 + (rest & 0x3FF));
}

std::string BytesOf(char32_t point, TextCoding coding) {
    if (coding == TextCoding::Utf8)
        return Utf8Of(point);
    return Utf16Of(point, coding == TextCoding::Utf16BE);
}

// The other case of a letter of the Latin, Greek and Cyrillic alphabets; the point itself for
// anything else.
char32_t OtherCase(char32_t c) {
    // The excluded F7 and D7 are the division and multiplication signs, which sit among the
    // letters. 3C2, the final sigma, is left out because 3A2, the place 20 (hex) below it, is no
    // letter.
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // These two are each other's case though they lie in different blocks, so no fixed distance
    // covers them.
    if (c == 0xFF)
        return 0x178;
    if (c == 0x178)
        return 0xFF;
    const bool evenUpper = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Here a pair differs in its lowest bit alone: 0x100 and 0x101 turn into each other.
    if (evenUpper)
        return c ^ 1;
    // Here the odd point comes first, so flipping the lowest bit would join the wrong neighbours:
    // 0x139 pairs with 0x13A.
    if (oddUpper)
        return (c & 1) ? c + 1 : c - 1;
    return c;
}

// The code page's letters in their other case: the Latin-1 ones 20 apart, and the four pairs of
// 80 to 9F.
uint8_t OtherCase1252(uint8_t b) {
    switch (b) {
    case 0x8A:
        return 0x9A;
    case 0x9A:
        return 0x8A;
    case 0x8C:
        return 0x9C;
    case 0x9C:
        return 0x8C;
    case 0x8E:
        return 0x9E;
    case 0x9E:
        return 0x8E;
    // This pair must not reach the default branch: OtherCase turns FF into 0x178, which does not
    // fit in a byte.
    case 0x9F:
        return 0xFF;
    case 0xFF:
        return 0x9F;
    default:
        return static_cast<uint8_t>(OtherCase(b));
    }
}

// Gives one entry per character, in order: "a1" becomes the forms "a" and "A", then "1" alone. The
// two forms of a character are equally long in bytes, because OtherCase never takes a point across
// 0x80 or 0x800, where UTF-8 grows by a byte.
std::vector<CharacterForms> CaseForms(const TypedText& text, TextCoding coding) {
    std::vector<CharacterForms> characters;
    const auto add = [&characters](std::string form, std::string other) {
        characters.push_back(form == other ? CharacterForms{form} : CharacterForms{form, other});
    };
    if (coding == TextCoding::Windows1252) {
        for (char c : text.codePage)
            add(std::string(1, c),
                std::string(1, static_cast<char>(OtherCase1252(static_cast<uint8_t>(c)))));
        return characters;
    }
    for (char32_t point : CodePoints(text.utf8))
        add(BytesOf(point, coding), BytesOf(OtherCase(point), coding));
    return characters;
}

// ---- Numbers ----

struct NumberShape {
    const char* name;
    // In bytes; the range calculations multiply it by 8.
    int width;
    bool isSigned;
    bool isFloat;
};

NumberShape ShapeOf(NumberType type) {
    switch (type) {
    case NumberType::Int8:
        return {"int8", 1, true, false};
    case NumberType::UInt8:
        return {"uint8", 1, false, false};
    case NumberType::Int16:
        return {"int16", 2, true, false};
    case NumberType::UInt16:
        return {"uint16", 2, false, false};
    case NumberType::Int32:
        return {"int32", 4, true, false};
    case NumberType::UInt32:
        return {"uint32", 4, false, false};
    case NumberType::Int64:
        return {"int64", 8, true, false};
    case NumberType::UInt64:
        return {"uint64", 8, false, false};
    case NumberType::Float32:
        return {"float32", 4, true, true};
    case NumberType::Float64:
        return {"float64", 8, true, true};
    }
    // Reached only by a value that is none of the enumerators.
    return {"int32", 4, true, false};
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks only has to be caught here, since substr throws when it starts at npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string LowestOf(const NumberShape& shape) {
    if (!shape.isSigned)
        return "0";
    // The 64-bit limit is written out because negating the shifted value would overflow. For int8
    // the shift gives 128, hence -128.
    return shape.width == 8 ? "-9223372036854775808"
                            : std::to_string(-(int64_t{1} << (shape.width * 8 - 1)));
}

std::string HighestOf(const NumberShape& shape) {
    // Neither 64-bit limit can be computed in int64_t as below, where uint8 gives 256 - 1 = 255.
    if (shape.width == 8)
        return shape.isSigned ? "9223372036854775807" : "18446744073709551615";
    return std::to_string((int64_t{1} << (shape.width * 8 - (shape.isSigned ? 1 : 0))) - 1);
}

// The value's bytes, the lowest first.
struct NumberReading {
    std::vector<uint8_t> bytes;
    // Set by ReadFloat only; a whole number is fully described by its bytes and leaves 0 here.
    double value = 0;
    // Not empty exactly when the reading failed; callers test this, not the bytes.
    std::string refusal;
};

NumberReading ReadInteger(const std::string& typed, const NumberShape& shape) {
    std::string text = Trimmed(typed);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.erase(0, 1);
    int base = 10;
    // A bare "0x" is not taken as a prefix; it is then read as decimal, stops at the "x" and is
    // refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.erase(0, 2);
        base = 16;
    }
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // A number too large for 64 bits passes this test, so that it gets the message about the range
    // instead of this one.
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return {{}, 0, "'" + typed + "' is not a whole number"};
    const uint64_t highest = shape.width == 8
                                 ? (shape.isSigned ? INT64_MAX : UINT64_MAX)
                                 : (uint64_t{1} << (shape.width * 8 - shape.isSigned)) - 1;
    // A signed type reaches one further below zero than above: int8 allows 127 and -128. For an
    // unsigned type the limit is 0, so "-0" is accepted and "-1" is not.
    const uint64_t lowestMagnitude = shape.isSigned ? highest + 1 : 0;
    // The error is tested as well because from_chars leaves magnitude at 0 when the number
    // overflows, and 0 would seem to fit.
    const bool fits =
        error == std::errc() && (negative ? magnitude <= lowestMagnitude : magnitude <= highest);
    if (!fits)
        return {{},
                0,
                "'" + typed + "' is out of the range of " + shape.name + " (" + LowestOf(shape) +
                    " to " + HighestOf(shape) + ")"};
    // Two's complement made in unsigned arithmetic, which cannot overflow: -2 as int16 keeps the
    // low bytes FE FF.
    const uint64_t value = negative ? ~magnitude + 1 : magnitude;
    NumberReading reading;
    for (int i = 0; i < shape.width; ++i)
        reading.bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return reading;
}

std::optional<double> ReadDouble(const std::string& typed) {
    std::string text = Trimmed(typed);
    // from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which the isfinite test turns away, and the
    // comparison of end refuses trailing characters.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

NumberReading ReadFloat(const std::string& typed, const NumberShape& shape) {
    const std::optional<double> value = ReadDouble(typed);
    if (!value)
        return {{}, 0, "'" + typed + "' is not a number"};
    // Tested before the cast below, since converting a double beyond float's range is undefined.
    if (shape.width == 4 && std::fabs(*value) > std::numeric_limits<float>::max())
        return {{}, 0, "'" + typed + "' is out of the range of float32"};
    NumberReading reading{std::vector<uint8_t>(static_cast<size_t>(shape.width)), *value, {}};
    if (shape.width == 4) {
        const auto single = static_cast<float>(*value);
        // The finder gets the value as float32 holds it: a typed 0.1 becomes about 0.10000000149,
        // the same number as the bytes describe.
        reading.value = single;
        const auto bits = std::bit_cast<uint32_t>(single);
        for (int i = 0; i < 4; ++i)
            reading.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    } else {
        const auto bits = std::bit_cast<uint64_t>(*value);
        for (int i = 0; i < 8; ++i)
            reading.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return reading;
}

NumberReading ReadNumber(const std::string& typed, const FindQuery& query) {
    const NumberShape shape = ShapeOf(query.number);
    NumberReading reading = shape.isFloat ? ReadFloat(typed, shape) : ReadInteger(typed, shape);
    // Both readers deliver the lowest byte first, so this is the one place that deals with byte
    // order; a refused reading has no bytes to turn.
    if (query.bigEndian)
        std::reverse(reading.bytes.begin(), reading.bytes.end());
    return reading;
}

// ---- The boxes ----

ReadQuery Refused(std::string why) {
    ReadQuery read;
    read.findRefusal = std::move(why);
    return read;
}

// kept is as long as bytes and all false, so For returns these bytes unchanged.
Replacement Plain(const std::string& bytes) {
    return {std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<bool>(bytes.size())};
}

ReadQuery ReadText(const FindQuery& query) {
    const std::string bytes = EncodedText(query.find, query.coding);
    if (bytes.empty())
        return Refused("Type the text to find");
    ReadQuery read;
    if (query.matchCase)
        read.finder = PatternFinder(PatternOfBytes(bytes));
    else
        read.finder = FormsFinder(CaseForms(query.find, query.coding));
    // An empty replacement is accepted for text and means that a hit is replaced by nothing.
    read.replacement = Plain(EncodedText(query.replacement, query.coding));
    return read;
}

ReadQuery ReadHex(const FindQuery& query) {
    const PatternReading find = ReadBytePattern(query.find.codePage);
    if (!find.pattern)
        return Refused(find.refusal);
    ReadQuery read;
    read.finder = PatternFinder(*find.pattern);
    // A blank box is a valid replacement of no bytes here, while ReadBytePattern would refuse an
    // empty text.
    if (Trimmed(query.replacement.codePage).empty()) {
        read.replacement = Replacement{};
        return read;
    }
    const PatternReading put = ReadBytePattern(query.replacement.codePage);
    if (!put.pattern) {
        read.replacementRefusal = put.refusal;
        return read;
    }
    Replacement replacement{put.pattern->bytes, std::vector<bool>(put.pattern->Size())};
    for (size_t i = 0; i < put.pattern->Size(); ++i)
        replacement.kept[i] = put.pattern->masks[i] == 0;
    const auto past = std::find(
        replacement.kept.begin() +
            static_cast<std::ptrdiff_t>(std::min(find.pattern->Size(), replacement.kept.size())),
        replacement.kept.end(), true);
    if (past != replacement.kept.end()) {
        read.replacementRefusal = "?? at byte " +
                                  std::to_string(past - replacement.kept.begin() + 1) +
                                  " stands past the bytes found, so it has no byte to keep";
        return read;
    }
    read.replacement = std::move(replacement);
    return read;
}

ReadQuery ReadNumberQuery(const FindQuery& query) {
    const NumberReading find = ReadNumber(query.find.codePage, query);
    if (!find.refusal.empty())
        return Refused(find.refusal);
    const NumberShape shape = ShapeOf(query.number);
    ReadQuery read;
    if (shape.isFloat) {
        // The tolerance is read for float types only, and an empty one is refused, so zero has to
        // be typed.
        const std::optional<double> tolerance = ReadDouble(query.tolerance);
        if (!tolerance || *tolerance < 0)
            return Refused("'" + query.tolerance + "' is no tolerance: type 0 or more");
        read.finder = FloatFinder(shape.width, query.bigEndian, find.value, *tolerance);
    } else {
        BytePattern pattern{find.bytes, std::vector<uint8_t>(find.bytes.size(), 0xFF)};
        read.finder = PatternFinder(std::move(pattern));
    }
    // Unlike in text and hex, a blank box is refused here, but the finder already set stays, so
    // the number can still be searched for.
    if (Trimmed(query.replacement.codePage).empty()) {
        read.replacementRefusal = "Type the number to put in place of each found";
        return read;
    }
    const NumberReading put = ReadNumber(query.replacement.codePage, query);
    if (!put.refusal.empty())
        read.replacementRefusal = put.refusal;
    else
        read.replacement = Replacement{put.bytes, std::vector<bool>(put.bytes.size())};
    return read;
}

ReadQuery ReadRegex(const FindQuery& query) {
    if (query.find.codePage.empty())
        return Refused("Type the regular expression to find");
    RegexCompiling compiled = CompileRegex(query.find.codePage);
    if (!compiled.finder)
        return Refused(compiled.refusal);
    ReadQuery read;
    read.finder = std::move(compiled.finder);
    // The replacement is taken as literal bytes, with nothing in it expanded from the match.
    read.replacement = Plain(query.replacement.codePage);
    return read;
}

} // namespace

std::vector<uint8_t> Replacement::For(std::span<const uint8_t> found) const {
    std::vector<uint8_t> put = bytes;
    for (size_t i = 0; i < put.size(); ++i)
        if (kept[i] && i < found.size())
            put[i] = found[i];
    return put;
}

// When false, For gives the same bytes for every hit.
bool Replacement::KeepsAny() const {
    return std::find(kept.begin(), kept.end(), true) != kept.end();
}

// Windows-1252 and UTF-8 text passes through byte for byte; only the UTF-16 codings are built from
// code points, where an invalid byte becomes U+FFFD.
std::string EncodedText(const TypedText& text, TextCoding coding) {
    if (coding == TextCoding::Windows1252)
        return text.codePage;
    if (coding == TextCoding::Utf8)
        return text.utf8;
    std::string bytes;
    for (char32_t point : CodePoints(text.utf8))
        bytes += BytesOf(point, coding);
    return bytes;
}

ReadQuery ReadFindQuery(const FindQuery& query) {
    switch (query.kind) {
    case FindKind::Text:
        return ReadText(query);
    case FindKind::Hex:
        return ReadHex(query);
    case FindKind::Number:
        return ReadNumberQuery(query);
    case FindKind::Regex:
        return ReadRegex(query);
    }
    // Reached only when kind holds none of the four values above.
    return Refused("Choose what the Find box holds");
}
