// The 64-bit integer text and ConvertBase in every mode: the parse agrees with a reference
// grammar written out here; what a mode writes parses back to the value it was given; a refused
// text raises the designed conversion error in mode 0 and gives "0" in mode 1.

#include "appinfo/AppInfo.h"
#include "appinfo/core/Integer64Text.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceIntegers.h"
#include "storage/Exceptions.h"

#include <cstring>
#include <limits>

namespace {

bool IsPlainHex(const std::string& digits) {
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0'))
        return false;
    return digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Mode 0's text read back: "-" and the magnitude's digits for a negative value, which for the
// lowest value lies beyond what the hexadecimal syntax reads.
std::optional<int64_t> HexBack(const std::string& hex) {
    const bool negative = hex.starts_with('-');
    const std::string digits = negative ? hex.substr(1) : hex;
    if (!IsPlainHex(digits))
        return std::nullopt;
    const auto magnitude = reference::Digits(
        digits, true, negative ? reference::kLargest64 + 1 : reference::kLargest64);
    if (!magnitude)
        return std::nullopt;
    return static_cast<int64_t>(reference::Signed(negative, *magnitude));
}

void CheckModes(TAppInfo& info, const std::string& text, uint8_t otherMode) {
    const std::optional<int64_t> value = ParseInteger64(text);
    Require(value == reference::Integer64(text),
            "ParseInteger64 agrees with the reference grammar");
    try {
        const std::string hex = info.ConvertBase(text, 0);
        Require(value && HexBack(hex) == value, "mode 0 gives lower-case digits of the value");
    } catch (const EConvertError& error) {
        Require(!value, "mode 0 raises only for a refused text");
        Require(error.Message() == AsCString("'" + text + "' is not a valid integer value"),
                "mode 0's error names the text as given");
    }
    const std::string decimal = info.ConvertBase(text, 1);
    Require(decimal == std::to_string(value.value_or(0)), "mode 1 gives the value in decimal");
    Require(info.ConvertBase(text, otherMode < 2 ? 2 : otherMode).empty(),
            "modes from 2 give the empty text");
}

// Any 64-bit value written in either form comes back unchanged through both modes.
void CheckRoundTrip(TAppInfo& info, int64_t value) {
    const std::string decimal = std::to_string(value);
    Require(info.ConvertBase(decimal, 1) == decimal, "a decimal text reads back unchanged");
    const std::string hex = info.ConvertBase(decimal, 0);
    Require(HexBack(hex) == value, "the hexadecimal text of a value reads back as the value");
    if (value != std::numeric_limits<int64_t>::min())
        Require(info.ConvertBase((value < 0 ? "-0x" : "0x") + hex.substr(value < 0), 1) == decimal,
                "the 0x form of a value reads back as the value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TAppInfo* info = new TAppInfo(nullptr);
    FuzzInput input(data, size);
    const uint8_t mode = input.Byte();
    const std::string text = input.Rest();
    CheckModes(*info, text, mode);
    int64_t value = 0;
    std::memcpy(&value, text.data(), std::min(text.size(), sizeof value));
    CheckRoundTrip(*info, value);
    return 0;
}
