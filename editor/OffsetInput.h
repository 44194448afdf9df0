// What the user types as an offset to go to: hex as the Hex view writes it (with or without 0x or
// $), or decimal with a trailing "d" or a leading "#".
#pragma once

#include <cstdint>
#include <string>

struct OffsetInput {
    enum class Kind {
        Offset,    // offset holds the value
        TooLarge,  // a number beyond every offset a 64-bit image can have
        NotANumber // neither form
    };
    Kind kind = Kind::NotANumber;
    int64_t offset = 0;
};

// Blanks around the text are ignored. "1F4", "0x1F4", "$1F4", "500d" and "#500" all read as 500.
// A text of decimal digits and a trailing "d" is decimal; write 0x12D or $12D for that hex value.
OffsetInput ReadOffsetInput(const std::string& text);

// A count, as people write one: decimal, or hex after 0x or $. "16", "0x10" and "$10" all read
// as 16; blanks around the text are ignored.
OffsetInput ReadCountInput(const std::string& text);

// The hints that say how to write an offset and a count.
extern const char* const kOffsetForms;
extern const char* const kCountForms;
