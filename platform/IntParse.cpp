/*
 * Reads a text as a 32-bit integer along one path: TryStrToInt skips the blanks, HexPrefixLength
 * picks the reader, and ParseHex or ParseDecimal takes the text to its end or gives nothing.
 * StrToInt turns that nothing into an exception.
 */
#include "platform/IntParse.h"

#include "platform/Digits.h"
#include "storage/Exceptions.h"

namespace {

// No sign is looked for, so "-$10" gets 0 here and fails in ParseDecimal at the "$".
size_t HexPrefixLength(const std::string& text, size_t i) {
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X'))
        return 1;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return 2;
    return 0;
}

std::optional<int32_t> ParseHex(const std::string& text, size_t i) {
    if (i == text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i]);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(d);
        // Tested after each digit, so value stays below 2^36 before it is refused and a long text
        // cannot overflow it.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::optional<int32_t> ParseDecimal(const std::string& text, size_t i) {
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The bound is one above INT32_MAX because the sign is still off: "-2147483648" must pass
        // here, while "2147483648" is refused by the range test below.
        if (value > INT64_C(2147483648))
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

std::optional<int32_t> TryStrToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (const size_t prefix = HexPrefixLength(text, i))
        return ParseHex(text, i + prefix);
    return ParseDecimal(text, i);
}

int32_t StrToInt(const std::string& text) {
    if (auto value = TryStrToInt(text))
        return *value;
    throw EConvertError("'" + text + "' is not a valid integer value");
}
