// The two integer syntaxes written out plainly from their rules, with 128-bit arithmetic, for the
// fuzz targets to hold the fast parsers against.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace reference {

inline constexpr unsigned __int128 kLargest64 = std::numeric_limits<int64_t>::max();

// The digits' value, or nothing when there are none, another character is among them, or the
// value exceeds limit.
inline std::optional<unsigned __int128> Digits(std::string_view digits, bool hex,
                                               unsigned __int128 limit) {
    if (digits.empty())
        return std::nullopt;
    unsigned __int128 value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            digit = (c | 0x20) - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

inline __int128 Signed(bool negative, unsigned __int128 magnitude) {
    return negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
}

// The integer parse: " "* ( ("$" | "x" | "X" | "0x" | "0X") hex+ , at most FFFFFFFF, two's
// complement | [+-]? dec+ , signed 32-bit ).
inline std::optional<int32_t> Integer32(std::string_view text) {
    while (text.starts_with(' '))
        text.remove_prefix(1);
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"})
        if (text.starts_with(prefix)) {
            const auto value = Digits(text.substr(prefix.size()), true, 0xFFFFFFFFu);
            if (!value)
                return std::nullopt;
            return static_cast<int32_t>(static_cast<uint32_t>(*value));
        }
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const auto magnitude = Digits(text, false, negative ? 2147483648u : 2147483647u);
    if (!magnitude)
        return std::nullopt;
    return static_cast<int32_t>(Signed(negative, *magnitude));
}

// The 64-bit syntax of number base conversion: " "* [+-]? ( ("$" | "0x" | "0X") hex+ , at most
// 2^63-1 | dec+ , signed 64-bit ).
inline std::optional<int64_t> Integer64(std::string_view text) {
    while (text.starts_with(' '))
        text.remove_prefix(1);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    std::optional<unsigned __int128> magnitude;
    if (text.starts_with('$'))
        magnitude = Digits(text.substr(1), true, kLargest64);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        magnitude = Digits(text.substr(2), true, kLargest64);
    else
        magnitude = Digits(text, false, negative ? kLargest64 + 1 : kLargest64);
    if (!magnitude)
        return std::nullopt;
    return static_cast<int64_t>(Signed(negative, *magnitude));
}

} // namespace reference
