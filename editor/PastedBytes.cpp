#include "editor/PastedBytes.h"

#include "platform/Digits.h"

namespace {
bool Separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

bool PrefixAt(std::string_view text, size_t i) {
    return i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A C declaration as Copy As writes one, "... = { 0x7F, 0x45 };": its values, between the braces;
// any other text as it is.
std::string_view ArrayValues(std::string_view text) {
    const size_t open = text.find('{');
    const size_t close = text.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        !Trimmed(text.substr(0, open)).ends_with('=') ||
        Trimmed(text.substr(close + 1)).find_first_not_of(';') != std::string_view::npos)
        return text;
    return text.substr(open + 1, close - open - 1);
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
        const int low = i + 1 < text.size() ? DigitValue(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        i += 2;
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

std::vector<uint8_t> PastedBytes(std::string_view text) {
    if (auto pairs = ReadHexPairs(ArrayValues(text)))
        return std::move(*pairs);
    return {text.begin(), text.end()};
}
