// What Paste Bytes makes of a text from the clipboard: the bytes its hexadecimal pairs spell, when
// it is made of nothing else, or else its own bytes; and where a text that is meant as hex pairs
// has a typo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The place where a text of hex pairs and separators stops reading as hex.
struct HexTypo {
    std::string pair; // what stands there instead of a hex byte, as the text has it ("ZZ")
    size_t at = 0;    // its first character's place in the text, counted from 1
};

struct PastedText {
    std::vector<uint8_t> bytes;  // the hex pairs' bytes, or the text's own
    std::optional<HexTypo> typo; // the text is meant as hex pairs but has a typo; bytes are its own
    bool ownBytes = false;       // bytes are the text's own, no hex pairs
    // The first of the text's characters that the encoding it is written in cannot hold; then
    // there are no bytes.
    std::optional<char32_t> lacking;
};

// The bytes of pairs of hexadecimal digits of either case, each pair alone or with a "0x" in
// front, separated (or not) by blanks, tabs, commas, colons and line breaks: "7F 45 4C 46",
// "0x7F, 0x45", "7f454c46", "7f:45:4c:46". Nothing when text holds anything else, or no pair at
// all.
std::optional<std::vector<uint8_t>> ReadHexPairs(std::string_view text);
// The hex pairs' bytes, also those of a C declaration's braces as Copy As writes one, or the text's
// own bytes when it is no such text.
std::vector<uint8_t> PastedBytes(std::string_view text);
// As PastedBytes, and where a text meant as hex pairs fails to read as them. A text is taken to be
// meant so when each of its words (the runs between separators, a "0x" in front left out) is made
// of letters and digits, and is either hex digits alone or one or two characters, and one word
// holds two hex digits or more: "DE AD ZZ EF", "DEA", but not "hello" or "a b".
PastedText ReadPastedText(std::string_view text);
