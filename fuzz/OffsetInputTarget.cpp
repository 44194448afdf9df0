// The Go to Offset text against a reference grammar, on any text: an offset is the value the
// grammar gives; a number beyond every 64-bit offset is too large, never a wrapped offset; any
// other text is no number.

#include "editor/OffsetInput.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceIntegers.h"

#include <limits>
#include <string_view>

namespace {

// The digits' value, capped just past the largest offset so that it cannot wrap; nothing when
// there are none or another character is among them.
std::optional<unsigned __int128> Value(std::string_view digits, bool hex) {
    if (digits.empty())
        return std::nullopt;
    unsigned __int128 value = 0;
    for (char c : digits) {
        const auto digit = reference::Digits(std::string_view(&c, 1), hex, 15);
        if (!digit)
            return std::nullopt;
        value = std::min(value * (hex ? 16 : 10) + *digit, reference::kLargest64 + 1);
    }
    return value;
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// [blank]* ( "#" dec+ | dec+ ("d" | "D") | ("$" | "0x" | "0X")? hex+ ) [blank]*
std::optional<unsigned __int128> ReferenceOffset(std::string_view text) {
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    if (text.starts_with('#'))
        return Value(text.substr(1), false);
    if (text.ends_with('d') || text.ends_with('D'))
        if (const auto decimal = Value(text.substr(0, text.size() - 1), false))
            return decimal;
    if (text.starts_with('$'))
        return Value(text.substr(1), true);
    if (text.starts_with("0x") || text.starts_with("0X"))
        return Value(text.substr(2), true);
    return Value(text, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const OffsetInput input = ReadOffsetInput(text);
    const auto expected = ReferenceOffset(text);
    if (!expected) {
        Require(input.kind == OffsetInput::Kind::NotANumber, "a text of neither form is refused");
    } else if (*expected > reference::kLargest64) {
        Require(input.kind == OffsetInput::Kind::TooLarge,
                "a number past every 64-bit offset is refused as too large");
    } else {
        Require(input.kind == OffsetInput::Kind::Offset &&
                    static_cast<unsigned __int128>(input.offset) == *expected,
                "an offset is the value the grammar gives");
    }
    return 0;
}
