// A byte cell's text read in each display mode, inside the data and past its end: a byte that
// is written is the one the mode's rule gives; a number outside 0..255 is refused; a text that
// is not a number of the mode's form (a typo, or beyond 32 bits) raises the designed conversion
// error; an empty cell writes 0 inside the data and nothing past its end.

#include "appinfo/AppInfo.h"
#include "editor/CellValue.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceIntegers.h"
#include "storage/Exceptions.h"

namespace {

// The number that the mode reads the text as: Hex, hexadecimal digits alone, up to the 32-bit
// range that the conversion's decimal text is then read in; Dec, the integer parse. Nothing for a
// text that is not such a number.
std::optional<__int128> NumberOf(const std::string& text, TDisplayMode mode) {
    if (mode == TDisplayMode::Dec)
        return reference::Integer32(text);
    const auto value = reference::Digits(text, true, INT32_MAX);
    if (!value)
        return std::nullopt;
    return static_cast<__int128>(*value);
}

CellValue Read(const std::string& text, TDisplayMode mode, bool pastEnd, TAppInfo& info) {
    return ReadCellValue(text, mode, pastEnd,
                         [&](const std::string& hex) { return info.ConvertBase(hex, 1); });
}

void CheckCell(const std::string& text, TDisplayMode mode, bool pastEnd, TAppInfo& info) {
    if (text.empty() && (pastEnd || mode == TDisplayMode::Char)) {
        Require(Read(text, mode, pastEnd, info).kind == CellValue::Kind::Nothing,
                "an empty cell past the data, or in Char mode, writes nothing");
        return;
    }
    if (mode == TDisplayMode::Char) {
        const CellValue cell = Read(text, mode, pastEnd, info);
        Require(cell.kind == CellValue::Kind::Byte && cell.byte == uint8_t(text[0]),
                "Char mode writes the first character's code");
        return;
    }
    // The user cleared the cell inside the data: that is the byte 0.
    const std::optional<__int128> number = text.empty() ? 0 : NumberOf(text, mode);
    try {
        const CellValue cell = Read(text, mode, pastEnd, info);
        Require(number.has_value(), "a text that is no number of the mode's form is refused");
        if (*number < 0 || *number > 255)
            Require(cell.kind == CellValue::Kind::OutOfRange, "a number outside 0..255 is refused");
        else
            Require(cell.kind == CellValue::Kind::Byte && cell.byte == *number,
                    "a number in 0..255 writes that byte");
    } catch (const EConvertError& error) {
        Require(!number, "a number of the mode's form raises no error");
        // It names the text as typed, or the decimal text of a hexadecimal beyond 32 bits.
        const std::string message = error.Message();
        Require(message == AsCString("'" + text + "' is not a valid integer value") ||
                    message.ends_with("' is not a valid integer value"),
                "the conversion error is the designed one");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TAppInfo* info = new TAppInfo(nullptr);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (TDisplayMode mode : {TDisplayMode::Hex, TDisplayMode::Dec, TDisplayMode::Char})
        for (bool pastEnd : {false, true})
            CheckCell(text, mode, pastEnd, *info);
    return 0;
}
