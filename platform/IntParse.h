// The platform's reading of a text as a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Leading blanks are skipped; then "$", "x", "X", "0x" or "0X" and hexadecimal digits (at most
// FFFFFFFF, taken as two's complement), or an optional sign and decimal digits within the 32-bit
// range. Nothing may follow the digits. Returns nothing for any other text.
std::optional<int32_t> TryStrToInt(const std::string& text);

// As TryStrToInt; an invalid text raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);
