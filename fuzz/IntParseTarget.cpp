// The integer parse against the reference grammar, on any text; StrToInt raises exactly when
// TryStrToInt refuses, with the designed message.

#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceIntegers.h"
#include "platform/IntParse.h"
#include "storage/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> parsed = TryStrToInt(text);
    Require(parsed == reference::Integer32(text), "TryStrToInt agrees with the reference grammar");
    try {
        const int32_t value = StrToInt(text);
        Require(parsed && *parsed == value, "StrToInt gives what TryStrToInt gives");
    } catch (const EConvertError& error) {
        Require(!parsed, "StrToInt raises only for a refused text");
        Require(error.Message() == AsCString("'" + text + "' is not a valid integer value"),
                "StrToInt's error names the text as given");
    }
    return 0;
}
