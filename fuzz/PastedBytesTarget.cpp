// What Paste Bytes makes of any clipboard text: the bytes of a hex text when it reads as one, and
// otherwise the text's own bytes; the bytes read, written again as hex pairs, read the same.

#include "editor/PastedBytes.h"
#include "fuzz/FuzzCheck.h"

#include <string_view>
#include <vector>

namespace {
std::string AsHexPairs(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<uint8_t>> pairs = ReadHexPairs(text);
    const std::vector<uint8_t> pasted = PastedBytes(text);
    if (!pairs) {
        Require(pasted == std::vector<uint8_t>(data, data + size),
                "a text that is no hex text is pasted as its own bytes");
        return 0;
    }
    Require(!pairs->empty() && pairs->size() <= size / 2,
            "a hex text spells at least one byte, each of two digits");
    Require(pasted == *pairs, "a hex text is pasted as the bytes it spells");
    Require(ReadHexPairs(AsHexPairs(*pairs)) == pairs,
            "the bytes read, written as hex pairs, read the same");
    return 0;
}
