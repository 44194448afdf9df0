// What Paste Bytes makes of a text from the clipboard: the bytes its hexadecimal pairs spell, when
// it is made of nothing else, or else its own bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The bytes of pairs of hexadecimal digits of either case, each pair alone or with a "0x" in
// front, separated (or not) by blanks, tabs, commas and line breaks: "7F 45 4C 46",
// "0x7F, 0x45", "7f454c46". Nothing when text holds anything else, or no pair at all.
std::optional<std::vector<uint8_t>> ReadHexPairs(std::string_view text);
// The hex pairs' bytes, also those of a C declaration's braces as Copy As writes one, or the text's
// own bytes when it is no such text.
std::vector<uint8_t> PastedBytes(std::string_view text);
