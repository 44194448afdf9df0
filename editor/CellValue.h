// What the text of a byte cell means, read by display mode.
#pragma once

#include "editor/TextForms.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct CellValue {
    enum class Kind {
        Byte,       // write byte
        Nothing,    // an empty cell past the end of the data, or an empty cell in Char mode
        OutOfRange, // a number below 0 or above 255
        Unwritable  // a character the chosen encoding lacks, or writes in more than one byte
    };
    Kind kind = Kind::Nothing;
    uint8_t byte = 0;
    char32_t character = 0; // of an Unwritable one
    size_t width = 0;       // the bytes the encoding writes it in; 0 when it lacks it
};

// An empty cell inside the data is 0 in Hex and Dec. Hex: hexadecimal digits alone, "$" and the
// text read by toDecimal (the component's conversion, giving "0" for what is not a number) and
// then as a 32-bit integer, which raises EConvertError beyond 32 bits. Dec: the integer parse.
// A text that is not a number in the mode's form raises EConvertError
// "'<text>' is not a valid integer value" with the text as typed. Char: the code of the first
// character.
CellValue ReadCellValue(const std::string& text, TDisplayMode mode, bool pastEnd,
                        const std::function<std::string(const std::string&)>& toDecimal);
