/*
 * Turns offsets and bytes into grid text: offsets are formatted on each call, while bytes come
 * from three tables of 256 strings, one per mode, built on first use.
 */
#include "editor/TextForms.h"

#include <array>

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Digits are stored lowest first and read back in reverse: 0x10A goes in as A, 0, 1 and comes out
// as 10A. A lone digit gets its leading zero last.
std::string Hex(uint64_t value) {
    std::array<char, 16> digits{};
    size_t n = 0;
    do {
        digits[n++] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    if (n < 2)
        digits[n++] = '0';
    return std::string(digits.rbegin() + static_cast<long>(digits.size() - n), digits.rend());
}
} // namespace

std::string OffsetText(int64_t offset, TDisplayMode mode) {
    if (mode == TDisplayMode::Hex)
        return Hex(static_cast<uint64_t>(offset));
    return std::to_string(offset);
}

namespace {

using ByteTexts = std::array<std::string, 256>;

ByteTexts MakeByteTexts(TDisplayMode mode) {
    ByteTexts texts;
    for (int b = 0; b < 256; ++b) {
        if (mode == TDisplayMode::Hex)
            texts[b] = {kHexDigits[b >> 4], kHexDigits[b & 0xF]};
        else if (mode == TDisplayMode::Dec)
            texts[b] = std::to_string(b);
        else
            texts[b] = std::string(1, static_cast<char>(b));
    }
    return texts;
}

} // namespace

const std::string& ByteText(uint8_t byte, TDisplayMode mode) {
    // Being static, the tables outlive the call, so the returned reference stays good afterwards.
    static const ByteTexts hex = MakeByteTexts(TDisplayMode::Hex);
    static const ByteTexts dec = MakeByteTexts(TDisplayMode::Dec);
    static const ByteTexts chars = MakeByteTexts(TDisplayMode::Char);
    switch (mode) {
    case TDisplayMode::Hex:
        return hex[byte];
    case TDisplayMode::Dec:
        return dec[byte];
    case TDisplayMode::Char:
        break;
    }
    return chars[byte];
}
