#include "storage/FilePath.h"

#include "storage/Windows1252.h"

#include <cstddef>
#include <optional>

namespace {

// The character a UTF-8 sequence at text[at] holds, and its length; none for a byte that starts no
// valid sequence (a stray continuation, an overlong form, a surrogate, past U+10FFFF, cut short).
std::optional<char32_t> DecodeUtf8(const std::string& text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    char32_t least = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size())
        return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string Escaped(char32_t c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        return {'\\', 'x', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
    }
    }
}

// The code page's byte for c; "?" for a character it has no place for.
char ToAnsi(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (size_t i = 0; i < kWindows1252High.size(); ++i)
        if (kWindows1252High[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

std::string TFilePath::Display() const {
    std::string shown;
    shown.reserve(native_.size());
    size_t length = 1;
    for (size_t at = 0; at < native_.size(); at += length) {
        const std::optional<char32_t> c = DecodeUtf8(native_, at, length);
        if (!c) {
            length = 1;
            shown += '?';
        } else if (IsControl(*c)) {
            shown += Escaped(*c);
        } else {
            shown += ToAnsi(*c);
        }
    }
    return shown;
}
