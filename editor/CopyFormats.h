// The forms Copy As writes bytes in: hex pairs, text, a C array, Base64, or the bytes themselves.
#pragma once

#include <cstdint>
#include <span>
#include <string>

enum class CopyFormat { Hex, Text, CArray, Base64, Raw };

// "7F 45 4C 46"; the bytes as 8-bit text with every byte that has no printable character (the
// controls, 127 and the code page's unassigned bytes) as "."; a C declaration,
// "const unsigned char data[4] = {\n    0x7F, 0x45, 0x4C, 0x46\n};\n", twelve values a line;
// Base64 with padding, in one line; or the bytes as they are. Nothing for no bytes.
std::string FormatBytes(std::span<const uint8_t> bytes, CopyFormat format);
