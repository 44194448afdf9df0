/*
 * Turns pasted text into bytes: hex pairs if all of it reads as pairs, otherwise the text's own
 * characters. ArrayValues first peels off a C declaration, then ReadPairs reads up to the first
 * failure. For a failed text, ReadPastedText asks MeantAsHexPairs whether hex was intended and, if
 * so, has TypoAt report the spot.
 */
#include "editor/PastedBytes.h"

#include "platform/Digits.h"

namespace {
bool Separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ':' || c == '\r' || c == '\n';
}

bool PrefixAt(std::string_view text, size_t i) {
    return i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A C declaration as Copy As writes one, "... = { 0x7F, 0x45 };": its values, between the braces;
// any other text as it is.
std::string_view ArrayValues(std::string_view text) {
    // Braces alone are not enough: an equals sign must come before them and nothing but semicolons
    // after, so other braced text stays whole. The result is a view into text, which
    // ReadPastedText relies on.
    const size_t open = text.find('{');
    const size_t close = text.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        !Trimmed(text.substr(0, open)).ends_with('=') ||
        Trimmed(text.substr(close + 1)).find_first_not_of(';') != std::string_view::npos)
        return text;
    return text.substr(open + 1, close - open - 1);
}

bool LetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct PairsRead {
    std::vector<uint8_t> bytes;
    std::optional<size_t> failedAt; // where the pair that is none begins, its "0x" included
};

PairsRead ReadPairs(std::string_view text) {
    PairsRead read;
    read.bytes.reserve(text.size() / 3 + 1);
    for (size_t i = 0; i < text.size();) {
        if (Separator(text[i])) {
            ++i;
            continue;
        }
        // Kept from before the prefix, so a failure points at the "0x". No separator is needed
        // between pairs: "7F45" gives two bytes.
        const size_t start = i;
        if (PrefixAt(text, i))
            i += 2;
        // A missing digit counts as -1, so a lone last digit fails like a wrong one: "7F 4" fails
        // at index 3.
        const int high = i < text.size() ? DigitValue(text[i]) : -1;
        const int low = i + 1 < text.size() ? DigitValue(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            read.failedAt = start;
            return read;
        }
        read.bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        i += 2;
    }
    return read;
}

// One word of a text meant as hex pairs: letters and digits, hex digits alone or at most two.
struct WordShape {
    bool fits = false;
    bool pairs = false; // two hex digits or more
};

WordShape ShapeOf(std::string_view word) {
    if (word.size() > 2 && PrefixAt(word, 0))
        word.remove_prefix(2);
    bool hex = true;
    for (const char c : word) {
        if (!LetterOrDigit(c))
            return {};
        hex = hex && DigitValue(c) >= 0;
    }
    // "7F45" fits and has pairs, "4G" fits as a likely slip, and "hello" does not fit.
    return {hex || word.size() <= 2, hex && word.size() >= 2};
}

bool MeantAsHexPairs(std::string_view text) {
    bool pairs = false;
    for (size_t i = 0; i < text.size();) {
        if (Separator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !Separator(text[end]))
            ++end;
        const WordShape shape = ShapeOf(text.substr(i, end - i));
        if (!shape.fits)
            return false;
        pairs = pairs || shape.pairs;
        i = end;
    }
    // Short words alone do not count as hex: in "it is" each word fits, but none is a pair.
    return pairs;
}

// What stands where a pair was due: up to a pair's characters (and its "0x"), within its word.
HexTypo TypoAt(std::string_view text, size_t at) {
    const size_t most = PrefixAt(text, at) ? 4 : 2;
    size_t end = at;
    while (end < text.size() && end - at < most && !Separator(text[end]))
        ++end;
    // The reported position counts from 1.
    return {std::string(text.substr(at, end - at)), at + 1};
}
} // namespace

std::optional<std::vector<uint8_t>> ReadHexPairs(std::string_view text) {
    PairsRead read = ReadPairs(text);
    // Text that is empty or all separators has no pairs either, so callers keep it as plain
    // characters.
    if (read.failedAt || read.bytes.empty())
        return std::nullopt;
    return std::move(read.bytes);
}

std::vector<uint8_t> PastedBytes(std::string_view text) {
    if (auto pairs = ReadHexPairs(ArrayValues(text)))
        return std::move(*pairs);
    return {text.begin(), text.end()};
}

PastedText ReadPastedText(std::string_view text) {
    const std::string_view values = ArrayValues(text);
    PairsRead read = ReadPairs(values);
    if (!read.failedAt && !read.bytes.empty())
        return {std::move(read.bytes), std::nullopt, false, std::nullopt};
    PastedText pasted{{text.begin(), text.end()}, std::nullopt, true, std::nullopt};
    if (read.failedAt && MeantAsHexPairs(values)) {
        // Both views share one buffer, so the pointer difference is where the values begin. In "x
        // = { 7F 4G }" they begin at 5 and fail at 4, so the typo "4G" is reported at position 10.
        const auto valuesAt = static_cast<size_t>(values.data() - text.data());
        pasted.typo = TypoAt(text, valuesAt + *read.failedAt);
    }
    return pasted;
}
