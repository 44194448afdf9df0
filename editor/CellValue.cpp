#include "editor/CellValue.h"

#include "platform/IntParse.h"

namespace {
CellValue InRange(int64_t value) {
    if (value < 0 || value > 255)
        return {CellValue::Kind::OutOfRange, 0};
    return {CellValue::Kind::Byte, static_cast<uint8_t>(value)};
}
} // namespace

CellValue ReadCellValue(const std::string& text, TDisplayMode mode, bool pastEnd,
                        const std::function<std::string(const std::string&)>& toDecimal) {
    // Merely opening and leaving the editor of a cell beyond the data must not grow the image.
    if (text.empty() && (pastEnd || mode == TDisplayMode::Char))
        return {};
    switch (mode) {
    case TDisplayMode::Hex:
        return InRange(StrToInt(toDecimal("$" + text)));
    case TDisplayMode::Dec:
        return InRange(TryStrToInt(text).value_or(0));
    case TDisplayMode::Char:
        return {CellValue::Kind::Byte, static_cast<uint8_t>(text[0])};
    }
    return {};
}
