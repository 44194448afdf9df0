// A byte cell's text read in each display mode, inside the data and past its end: a byte that
// is written is the one the mode's rule gives; a number outside 0..255 is refused; an error is
// the designed conversion error, raised only for a text the mode cannot read as a 32-bit value.

#include "appinfo/AppInfo.h"
#include "editor/CellValue.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceIntegers.h"
#include "platform/Exceptions.h"

namespace {

// What the mode reads the text as: nothing for a text that is not a number in its form, or a
// value beyond 32 bits (Hex) or beyond the 32-bit parse (Dec).
struct Reading {
    std::optional<__int128> value;
    bool tooLarge = false; // a number, but beyond what the 32-bit read takes
};

Reading ReadAs(const std::string& text, TDisplayMode mode) {
    if (mode == TDisplayMode::Dec)
        return {reference::Integer32(text), false};
    const auto value = reference::Integer64("$" + text);
    if (value && (*value < INT32_MIN || *value > INT32_MAX))
        return {std::nullopt, true};
    return {value, false};
}

void CheckCell(const std::string& text, TDisplayMode mode, bool pastEnd, TAppInfo& info) {
    CellValue cell;
    try {
        cell = ReadCellValue(text, mode, pastEnd,
                             [&](const std::string& hex) { return info.ConvertBase(hex, 1); });
    } catch (const EConvertError& error) {
        Require(mode == TDisplayMode::Hex || mode == TDisplayMode::Dec,
                "only a number mode raises a conversion error");
        Require(error.Message().ends_with("' is not a valid integer value"),
                "the conversion error is the designed one");
        Require(!ReadAs(text, mode).value, "a readable number raises no error");
        return;
    }
    if (text.empty() && (pastEnd || mode == TDisplayMode::Char)) {
        Require(cell.kind == CellValue::Kind::Nothing,
                "an empty cell past the data writes nothing");
        return;
    }
    if (mode == TDisplayMode::Char) {
        Require(cell.kind == CellValue::Kind::Byte && cell.byte == uint8_t(text[0]),
                "Char mode writes the first character's code");
        return;
    }
    const Reading reading = ReadAs(text, mode);
    Require(!reading.tooLarge, "a value beyond 32 bits raises the conversion error");
    // A text that is not a number reads as 0, as the mode's rule has it.
    const __int128 value = reading.value.value_or(0);
    if (value < 0 || value > 255)
        Require(cell.kind == CellValue::Kind::OutOfRange, "a number outside 0..255 is refused");
    else
        Require(cell.kind == CellValue::Kind::Byte && cell.byte == value,
                "a number in 0..255 writes that byte");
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
