/*
 * Turns a run of bytes into the string that goes on the clipboard. FormatBytes picks the form; hex
 * pairs and the C array's lines share Separated, while Base64 and text are built on their own.
 * Nothing is kept between calls, and empty input gives an empty string in every form.
 */
#include "editor/CopyFormats.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Bytes from 128 up pass unless listed here, so the text form stays 8-bit and is not UTF-8.
bool Printable(uint8_t byte) {
    constexpr std::array<uint8_t, 5> kUnassigned{0x81, 0x8D, 0x8F, 0x90, 0x9D};
    if (byte < 32 || byte == 127)
        return false;
    for (const uint8_t unassigned : kUnassigned)
        if (byte == unassigned)
            return false;
    return true;
}

std::string Separated(std::span<const uint8_t> bytes, const char* prefix, const char* between) {
    if (bytes.empty())
        return {};
    const std::string_view lead(prefix);
    const std::string_view gap(between);
    const size_t each = lead.size() + 2;
    // Sized exactly, as the loop writes through a bare pointer: three bytes with "0x" and ", "
    // take 3 * (4 + 2) - 2 = 16 characters. With no bytes the subtraction would wrap round, hence
    // the early return.
    std::string text(bytes.size() * (each + gap.size()) - gap.size(), '\0');
    char* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out = std::copy(gap.begin(), gap.end(), out);
        out = std::copy(lead.begin(), lead.end(), out);
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 15];
    }
    return text;
}

// A declaration to paste into a C or C++ source, twelve values a line, as xxd -i lays them out.
std::string CArray(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return {};
    constexpr size_t kPerLine = 12;
    std::string text = "const unsigned char data[" + std::to_string(bytes.size()) + "] = {\n";
    for (size_t i = 0; i < bytes.size(); i += kPerLine) {
        const size_t count = std::min(kPerLine, bytes.size() - i);
        text += "    " + Separated(bytes.subspan(i, count), "0x", ", ");
        // Separated leaves no comma at a line's end, so it is added here, except after the last
        // line.
        text += i + count < bytes.size() ? ",\n" : "\n";
    }
    return text + "};\n";
}

std::string Base64(std::span<const uint8_t> bytes) {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Bytes missing from the last group count as zero: a lone 4D makes 4D0000, whose sextets
        // 19 and 16 give "TQ", then "==".
        const uint32_t group = uint32_t{bytes[i]} << 16 |
                               (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (left > 2 ? uint32_t{bytes[i + 2]} : 0);
        text.push_back(kAlphabet[group >> 18 & 63]);
        text.push_back(kAlphabet[group >> 12 & 63]);
        text.push_back(left > 1 ? kAlphabet[group >> 6 & 63] : '=');
        text.push_back(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return text;
}
} // namespace

std::string FormatBytes(std::span<const uint8_t> bytes, CopyFormat format) {
    switch (format) {
    case CopyFormat::Hex:
        return Separated(bytes, "", " ");
    case CopyFormat::CArray:
        return CArray(bytes);
    case CopyFormat::Base64:
        return Base64(bytes);
    case CopyFormat::Text: {
        // One character for each byte, so positions in the text match those in the selection.
        std::string text(bytes.begin(), bytes.end());
        for (char& c : text)
            if (!Printable(static_cast<uint8_t>(c)))
                c = '.';
        return text;
    }
    case CopyFormat::Raw:
        break;
    }
    // Built from the range, so zero bytes do not cut it short.
    return {bytes.begin(), bytes.end()};
}
