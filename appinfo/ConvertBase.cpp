#include "appinfo/AppInfo.h"
#include "appinfo/Integer64Text.h"

#include "platform/Exceptions.h"

namespace {

std::string HexDigits(uint64_t n) {
    static constexpr char kAlphabet[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kAlphabet[n % 16]);
        n /= 16;
    } while (n != 0);
    return digits;
}

std::string ToHexText(const std::string& text) {
    const auto value = ParseInteger64(text);
    if (!value)
        throw EConvertError("'" + text + "' is not a valid integer value");
    if (*value < 0)
        return "-" + HexDigits(0 - static_cast<uint64_t>(*value));
    return HexDigits(static_cast<uint64_t>(*value));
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
