// How offsets and bytes are written in the grid, by display mode.
#pragma once

#include <cstdint>
#include <string>

enum class TDisplayMode { Hex, Dec, Char };

// Hex: upper-case digits, at least two ("00", "13", "10A"); Dec and Char: decimal.
std::string OffsetText(int64_t offset, TDisplayMode mode);
// Hex: exactly two upper-case digits; Dec: decimal; Char: the byte itself as one character.
// The texts are made once, since every drawing of a page asks for 285 of them.
const std::string& ByteText(uint8_t byte, TDisplayMode mode);
// The byte itself for 32 to 127, a blank otherwise; the same in every mode.
inline char TextColumnChar(uint8_t byte) {
    return byte >= 32 && byte <= 127 ? static_cast<char>(byte) : ' ';
}
