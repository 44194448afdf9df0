/*
 * Converts integer text to hexadecimal or decimal, leaving the parsing to ParseInteger64.
 */
#include "appinfo/AppInfo.h"
#include "appinfo/core/Integer64Text.h"

#include "storage/Exceptions.h"

namespace {

std::string ToHexText(const std::string& text) {
    const auto value = ParseInteger64(text);
    // Tests whether a value came back, not the number itself, so "0" is accepted.
    if (!value)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return HexText(*value);
}

} // namespace

std::string TAppInfo::ConvertBase(const std::string& Text, uint8_t Mode) {
    switch (Mode) {
    case 0:
        return ToHexText(Text);
    case 1:
        return std::to_string(ParseInteger64(Text).value_or(0));
    default:
        return {};
    }
}
