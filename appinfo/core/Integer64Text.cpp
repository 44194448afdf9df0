/*
 * Reads signed 64-bit integers from decimal or prefixed hexadecimal text and writes them as signed
 * hexadecimal. Reading passes over blanks, sign and prefix in that order, then gathers the digits
 * as an unsigned magnitude under a limit chosen by sign and base, and applies the sign last. Both
 * directions work on unsigned magnitudes, so -2^63, whose magnitude has no positive int64_t,
 * passes without signed overflow.
 */
#include "appinfo/core/Integer64Text.h"

#include "platform/Digits.h"

#include <limits>

namespace {

constexpr uint64_t kLargestPositive = std::numeric_limits<int64_t>::max();
constexpr uint64_t kLargestNegativeMagnitude = kLargestPositive + 1;

// "$" or "0x"/"0X"; a lone "x" is no prefix here.
size_t HexPrefixLength(const std::string& text, size_t i) {
    if (i < text.size() && text[i] == '$')
        return 1;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return 2;
    return 0;
}

// The digits from i to the end of the text, refusing an empty run and any value above limit.
std::optional<uint64_t> ReadMagnitude(const std::string& text, size_t i, unsigned base,
                                      uint64_t limit) {
    if (i >= text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], static_cast<int>(base));
        // Tested before the multiplication, so value can neither pass limit nor wrap. With base 10
        // and limit 9223372036854775807, a value of 922337203685477580 still takes the digit 7 but
        // refuses 8, as (limit - 8) / 10 is 922337203685477579.
        if (digit < 0 || value > (limit - static_cast<uint64_t>(digit)) / base)
            return std::nullopt;
        value = value * base + static_cast<uint64_t>(digit);
    }
    return value;
}

} // namespace

std::optional<int64_t> ParseInteger64(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    const size_t prefix = HexPrefixLength(text, i);
    const unsigned base = prefix ? 16 : 10;
    const uint64_t limit = negative && !prefix ? kLargestNegativeMagnitude : kLargestPositive;
    const auto magnitude = ReadMagnitude(text, i + prefix, base, limit);
    if (!magnitude)
        return std::nullopt;
    return static_cast<int64_t>(negative ? 0 - *magnitude : *magnitude);
}

std::string HexText(int64_t value) {
    static constexpr char kAlphabet[] = "0123456789abcdef";
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits;
    // The body runs once even for 0, which gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), kAlphabet[magnitude % 16]);
        magnitude /= 16;
    } while (magnitude != 0);
    return value < 0 ? "-" + digits : digits;
}
