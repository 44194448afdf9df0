// The integer texts of number base conversion: signed 64-bit values read in decimal or, after
// "$" or "0x", in hexadecimal, and written in hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Blanks of code 32 may lead; then one optional "+" or "-"; then either "$", "0x" or "0X" and
// hexadecimal digits of either case whose value is at most 2^63 - 1 (negated by "-"), or decimal
// digits whose signed value lies in the 64-bit range. At least one digit is needed and the digits
// run to the end of the text. Returns nothing for any other text.
std::optional<int64_t> ParseInteger64(const std::string& text);

// value in lower-case hexadecimal digits without prefix or leading zeros; a negative value as "-"
// followed by the digits of its magnitude (-16 gives "-10").
std::string HexText(int64_t value);
