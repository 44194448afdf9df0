/*
 * Reads a typed pattern in one left-to-right pass, two characters to a byte, and stops at the
 * first fault. Bytes and masks grow together, so a place has the same index in both; refusals
 * leave through Refuse with no pattern, while success carries an empty refusal.
 */
#include "find/BytePattern.h"

#include "platform/Digits.h"

#include <algorithm>

namespace {

constexpr char kHowTo[] = " Type bytes as pairs such as 7F 45 4C 46, and ?? for any byte.";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsPatternChar(char c) {
    return c == '?' || DigitValue(c) >= 0;
}

std::string Column(size_t index) {
    return "column " + std::to_string(index + 1);
}

std::string Quoted(std::string_view typed, size_t index) {
    std::string quoted = "\"";
    quoted += typed[index];
    quoted += "\" at ";
    quoted += Column(index);
    return quoted;
}

std::string NotAPatternChar(std::string_view typed, size_t index) {
    return Quoted(typed, index) + " is neither a hexadecimal digit nor ?." + kHowTo;
}

PatternReading Refuse(std::string refusal) {
    return {std::nullopt, std::move(refusal)};
}

} // namespace

bool BytePattern::HasWildcards() const {
    return std::find(masks.begin(), masks.end(), 0) != masks.end();
}

BytePattern PatternOfBytes(std::string_view text) {
    BytePattern pattern;
    pattern.bytes.assign(text.begin(), text.end());
    pattern.masks.assign(text.size(), 0xFF);
    return pattern;
}

PatternReading ReadBytePattern(std::string_view typed) {
    BytePattern pattern;
    size_t i = 0;
    for (;;) {
        while (i < typed.size() && IsBlank(typed[i]))
            ++i;
        if (i == typed.size())
            break;
        if (!IsPatternChar(typed[i]))
            return Refuse(NotAPatternChar(typed, i));
        // The end test comes first, so typed[i + 1] is read only when it exists; the blank test
        // catches a split pair such as 7 F.
        if (i + 1 == typed.size() || IsBlank(typed[i + 1]))
            return Refuse(Quoted(typed, i) + " has no partner: " +
                          (typed[i] == '?' ? "any byte is ?? side by side."
                                           : "a byte is two hexadecimal digits side by side."));
        if (!IsPatternChar(typed[i + 1]))
            return Refuse(NotAPatternChar(typed, i + 1));
        // Both characters are now digits or ?, so unequal flags mean a mixed pair; 4? at the start
        // is refused at column 2.
        const bool first = typed[i] == '?';
        const bool second = typed[i + 1] == '?';
        if (first != second)
            return Refuse("The ? at " + Column(first ? i : i + 1) +
                          " stands beside a digit: ?? stands for a whole byte.");
        // 7F gives 7 * 16 + 15 = 127; a wildcard stores 0, so equal patterns compare equal.
        pattern.bytes.push_back(
            first ? 0 : static_cast<uint8_t>(DigitValue(typed[i]) * 16 + DigitValue(typed[i + 1])));
        pattern.masks.push_back(first ? 0 : 0xFF);
        i += 2;
    }
    if (pattern.bytes.empty())
        return Refuse(std::string("The pattern is empty.") + kHowTo);
    if (std::find(pattern.masks.begin(), pattern.masks.end(), 0xFF) == pattern.masks.end())
        return Refuse("The pattern has only wildcards (?\?): give at least one byte value.");
    return {std::move(pattern), {}};
}
