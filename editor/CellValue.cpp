#include "editor/CellValue.h"

#include "platform/IntParse.h"
#include "storage/Exceptions.h"

namespace {
CellValue InRange(int64_t value) {
    if (value < 0 || value > 255)
        return {CellValue::Kind::OutOfRange, 0};
    return {CellValue::Kind::Byte, static_cast<uint8_t>(value)};
}

// A typo must not silently become the byte 0.
[[noreturn]] void NotANumber(const std::string& text) {
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// The component reads what is not a number, and a number beyond 64 bits, as "0".
CellValue ReadHex(const std::string& text,
                  const std::function<std::string(const std::string&)>& toDecimal) {
    if (text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        NotANumber(text);
    const std::string decimal = toDecimal("$" + text);
    if (decimal == "0" && text.find_first_not_of('0') != std::string::npos)
        NotANumber(text);
    return InRange(StrToInt(decimal));
}
} // namespace

CellValue ReadCellValue(const std::string& text, TDisplayMode mode, bool pastEnd,
                        const std::function<std::string(const std::string&)>& toDecimal) {
    // Merely opening and leaving the editor of a cell beyond the data must not grow the image.
    if (text.empty() && (pastEnd || mode == TDisplayMode::Char))
        return {};
    // The user cleared the cell inside the data: that is the byte 0.
    if (text.empty())
        return {CellValue::Kind::Byte, 0};
    switch (mode) {
    case TDisplayMode::Hex:
        return ReadHex(text, toDecimal);
    case TDisplayMode::Dec:
        return InRange(StrToInt(text));
    case TDisplayMode::Char:
        return {CellValue::Kind::Byte, static_cast<uint8_t>(text[0])};
    }
    return {};
}
