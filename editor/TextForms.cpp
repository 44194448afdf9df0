#include "editor/TextForms.h"

#include <array>

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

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

std::string ByteText(uint8_t byte, TDisplayMode mode) {
    switch (mode) {
    case TDisplayMode::Hex:
        return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    case TDisplayMode::Dec:
        return std::to_string(byte);
    case TDisplayMode::Char:
        return std::string(1, static_cast<char>(byte));
    }
    return {};
}
