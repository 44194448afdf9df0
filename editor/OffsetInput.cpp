/*
 * Reads typed offsets and counts. Both readers trim blanks, take the base from a prefix or a
 * trailing "d", and pass the bare digits to one shared loop. An unmarked number is hex as an
 * offset but decimal as a count: "10" gives 16 or 10.
 */
#include "editor/OffsetInput.h"

#include "platform/Digits.h"

#include <limits>
#include <string_view>

const char* const kOffsetForms = "hex (1F4, 0x1F4, $1F4) or decimal (500d, #500)";
const char* const kCountForms = "decimal (16) or hex (0x10, $10)";

namespace {

OffsetInput ReadDigits(std::string_view digits, int base) {
    // A prefix with nothing after it, such as "#" or "0x", ends here as NotANumber.
    if (digits.empty())
        return {};
    OffsetInput input{OffsetInput::Kind::Offset, 0};
    for (const char c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return {};
        // Tested before multiplying, since signed overflow is undefined: in base 10,
        // 922337203685477580 still takes a 7 but not an 8. Once too large, the kind stays so, even
        // if a later digit passes this test.
        if (input.offset > (std::numeric_limits<int64_t>::max() - digit) / base)
            input.kind = OffsetInput::Kind::TooLarge; // the other digits must still be digits
        else if (input.kind == OffsetInput::Kind::Offset)
            input.offset = input.offset * base + digit;
    }
    return input;
}

bool AllDecimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

OffsetInput ReadOffsetInput(const std::string& typed) {
    std::string_view text = Trimmed(typed);
    if (text.starts_with('#'))
        return ReadDigits(text.substr(1), 10);
    // Must precede the hex reading, where "d" is a digit too: "12d" is 12, but "1Fd" stays hex,
    // 509, and a lone "d" is 13.
    if ((text.ends_with('d') || text.ends_with('D')) && AllDecimal(text.substr(0, text.size() - 1)))
        return ReadDigits(text.substr(0, text.size() - 1), 10);
    if (text.starts_with('$'))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    return ReadDigits(text, 16);
}

OffsetInput ReadCountInput(const std::string& typed) {
    std::string_view text = Trimmed(typed);
    if (text.starts_with('$'))
        return ReadDigits(text.substr(1), 16);
    if (text.starts_with("0x") || text.starts_with("0X"))
        return ReadDigits(text.substr(2), 16);
    return ReadDigits(text, 10);
}
