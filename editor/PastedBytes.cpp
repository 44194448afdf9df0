/*
 * Reads a text as hexadecimal pairs in one pass; the first thing that does not fit gives up the
 * whole reading, and the text's own bytes are used instead.
 */
#include "editor/PastedBytes.h"

#include "platform/Digits.h"

namespace {
bool Separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

bool PrefixAt(std::string_view text, size_t i) {
    return i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
}
} // namespace

std::optional<std::vector<uint8_t>> ReadHexPairs(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 3 + 1);
    for (size_t i = 0; i < text.size();) {
        if (Separator(text[i])) {
            ++i;
            continue;
        }
        if (PrefixAt(text, i))
            i += 2;
        const int high = i < text.size() ? DigitValue(text[i]) : -1;
        // A digit without a partner, like the last of "7F4", gets -1 here and fails the whole
        // text.
        const int low = i + 1 < text.size() ? DigitValue(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        i += 2;
    }
    // A text of separators alone spells no pair, so it is pasted as its own characters.
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

std::vector<uint8_t> PastedBytes(std::string_view text) {
    if (auto pairs = ReadHexPairs(text))
        return std::move(*pairs);
    return {text.begin(), text.end()};
}
