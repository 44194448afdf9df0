// The Find Bytes pattern against a reference grammar: a text that is read gives the pattern the
// grammar gives, and the pattern written out again reads back the same; a refusal that names a
// column names one of the first faulty pair's own. A pattern that is read then finds, forward and
// backward from every place on a small image, what a plain scan finds.

#include "find/BytePattern.h"
#include "find/PatternSearch.h"
#include "fuzz/FuzzCheck.h"

#include <span>
#include <vector>

namespace {

constexpr size_t kLargestImage = 4096;
constexpr size_t kEveryPlaceImage = 200;

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
        return (c | 0x20) - 'a' + 10;
    return -1;
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// What the grammar makes of a text: blank* ( (hex hex | "??") blank* )*, with at least one hex
// pair. Where it fails on a pair, faultAt is that pair's first index.
struct ReferenceReading {
    std::optional<BytePattern> pattern;
    std::optional<size_t> faultAt;
};

ReferenceReading ReferencePattern(std::string_view text) {
    BytePattern pattern;
    size_t i = 0;
    while (true) {
        while (i < text.size() && Blank(text[i]))
            ++i;
        if (i == text.size())
            break;
        const bool wildcard = i + 1 < text.size() && text[i] == '?' && text[i + 1] == '?';
        const bool hexPair =
            i + 1 < text.size() && HexDigit(text[i]) >= 0 && HexDigit(text[i + 1]) >= 0;
        if (!wildcard && !hexPair)
            return {std::nullopt, i};
        pattern.bytes.push_back(
            wildcard ? 0 : static_cast<uint8_t>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
        pattern.masks.push_back(wildcard ? 0 : 0xFF);
        i += 2;
    }
    for (uint8_t mask : pattern.masks)
        if (mask == 0xFF)
            return {pattern, std::nullopt};
    return {};
}

std::string Written(const BytePattern& pattern) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < pattern.Size(); ++i) {
        if (i > 0)
            text += ' ';
        if (pattern.masks[i] == 0) {
            text += "??";
        } else {
            text += kDigits[pattern.bytes[i] >> 4];
            text += kDigits[pattern.bytes[i] & 15];
        }
    }
    return text;
}

// The column a refusal names, counted from 1; nothing when it names none.
std::optional<size_t> ColumnNamed(const std::string& refusal) {
    const size_t at = refusal.find("column ");
    if (at == std::string::npos)
        return std::nullopt;
    size_t column = 0;
    for (size_t i = at + 7; i < refusal.size() && refusal[i] >= '0' && refusal[i] <= '9'; ++i)
        column = column * 10 + static_cast<size_t>(refusal[i] - '0');
    return column;
}

void CheckReading(const std::string& text) {
    const PatternReading reading = ReadBytePattern(text);
    const ReferenceReading expected = ReferencePattern(text);
    Require(reading.pattern == expected.pattern, "the pattern read is the grammar's");
    if (reading.pattern) {
        Require(reading.refusal.empty(), "a pattern that is read comes with no refusal");
        Require(ReadBytePattern(Written(*reading.pattern)).pattern == reading.pattern,
                "a pattern written out reads back the same");
        return;
    }
    Require(!reading.refusal.empty(), "a refused text says why");
    const std::optional<size_t> column = ColumnNamed(reading.refusal);
    Require(column.has_value() == expected.faultAt.has_value(),
            "a refusal names a column exactly when a pair is at fault");
    if (column) {
        Require(*column >= 1 && *column <= text.size(), "the column named is inside the text");
        Require(*column == *expected.faultAt + 1 || *column == *expected.faultAt + 2,
                "the column named is one of the faulty pair's");
    }
}

bool MatchesAt(const std::vector<uint8_t>& image, size_t at, const BytePattern& pattern) {
    for (size_t i = 0; i < pattern.Size(); ++i)
        if ((image[at + i] & pattern.masks[i]) != pattern.bytes[i])
            return false;
    return true;
}

void CheckSearchesFrom(std::span<const uint8_t> image, const std::vector<int64_t>& hits,
                       int64_t start, const BytePattern& pattern) {
    std::optional<int64_t> forward, backward;
    for (int64_t hit : hits) {
        if (!forward && hit >= start)
            forward = hit;
        if (hit < start)
            backward = hit;
    }
    Require(FindPatternForward(image, start, pattern) == forward,
            "the forward search finds the lowest match at or after the start");
    Require(FindPatternBackward(image, start, pattern) == backward,
            "the backward search finds the highest match before the place");
}

// Every place on the smaller images; on the others the ends, the middle and one place the input
// chooses.
void CheckSearches(const std::vector<uint8_t>& image, const BytePattern& pattern, uint16_t chosen) {
    std::vector<int64_t> hits;
    for (size_t at = 0; at + pattern.Size() <= image.size(); ++at)
        if (MatchesAt(image, at, pattern))
            hits.push_back(static_cast<int64_t>(at));
    const int64_t size = static_cast<int64_t>(image.size());
    if (image.size() <= kEveryPlaceImage) {
        for (int64_t start = -1; start <= size + 1; ++start)
            CheckSearchesFrom(image, hits, start, pattern);
        CheckSearchesFrom(image, hits, INT64_MIN, pattern);
        return;
    }
    for (int64_t start : {int64_t{-1}, int64_t{0}, size / 2, int64_t{chosen} % (size + 1), size - 1,
                          size, INT64_MAX, INT64_MIN})
        CheckSearchesFrom(image, hits, start, pattern);
}

// Random bytes seldom make a pattern: the first modes map the text onto the pattern's own
// characters, or build it from whole pairs.
std::string PatternText(std::string text, uint8_t mode) {
    static constexpr char kCharacters[] = "0123456789abcdefABCDEF??  \tgx";
    static constexpr const char* kPairs[] = {"??", "00", "41", "ff", "Fe", "0a"};
    if (mode == 1) {
        for (char& c : text)
            c = kCharacters[static_cast<uint8_t>(c) % (sizeof kCharacters - 1)];
    } else if (mode == 2) {
        std::string pairs;
        for (char c : text) {
            pairs += kPairs[static_cast<uint8_t>(c) % 6];
            if (static_cast<uint8_t>(c) & 0x80)
                pairs += ' ';
        }
        return pairs;
    }
    return text;
}

// Small alphabets of the pattern's own values make matches common.
std::vector<uint8_t> Image(const std::string& bytes, const BytePattern& pattern, bool mapped) {
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    if (image.size() > kLargestImage)
        image.resize(kLargestImage);
    if (!mapped)
        return image;
    std::vector<uint8_t> alphabet{0x00, 0xFF};
    for (size_t i = 0; i < pattern.Size() && alphabet.size() < 6; ++i)
        if (pattern.masks[i])
            alphabet.push_back(pattern.bytes[i]);
    for (uint8_t& byte : image)
        byte = alphabet[byte % alphabet.size()];
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t mode = input.Byte() % 3;
    const bool mappedImage = input.Byte() % 2 == 0;
    const size_t textLength = input.Byte();
    const auto chosen = static_cast<uint16_t>(input.Bits(2));
    const std::string text = PatternText(input.Text(textLength), mode);
    CheckReading(text);
    const PatternReading reading = ReadBytePattern(text);
    if (reading.pattern)
        CheckSearches(Image(input.Rest(), *reading.pattern, mappedImage), *reading.pattern, chosen);
    return 0;
}
