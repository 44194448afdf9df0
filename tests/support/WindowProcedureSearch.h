// The forward search exactly as first designed, window by window through the file image: the
// reference that the fast search must agree with, and the baseline of its benchmark.
#pragma once

#include "platform/MemoryStream.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

// The platform's Trim: drops the characters of code 32 or less at both ends.
inline std::string ReferenceTrim(const std::string& s) {
    size_t i = 1;
    size_t l = s.size();
    while (i <= l && static_cast<unsigned char>(s[i - 1]) <= ' ')
        ++i;
    if (i > l)
        return "";
    while (static_cast<unsigned char>(s[l - 1]) <= ' ')
        --l;
    return s.substr(i - 1, l - i + 1);
}

// The platform's Pos: the 1-based place of the first occurrence of sub in s, 0 when there is
// none; an empty sub occurs nowhere.
inline size_t ReferencePos(const std::string& sub, const std::string& s) {
    if (sub.empty())
        return 0;
    const size_t found = s.find(sub);
    return found == std::string::npos ? 0 : found + 1;
}

// Scans image from its position + 255 for the trimmed editText, moving the image's position
// for every window; the hit offset, or nothing on a miss.
inline std::optional<int64_t> WindowProcedureSearch(TMemoryStream& image,
                                                    const std::string& editText) {
    constexpr int64_t windowSize = 255;
    const int64_t start = image.Position() + windowSize;
    const int64_t size = image.Size();
    if (size - 1 < start)
        return std::nullopt;
    std::array<char, windowSize> buffer;
    for (int64_t offset = start; offset <= size - 1; ++offset) {
        image.SetPosition(offset);
        buffer.fill(0);
        image.Read(buffer.data(), windowSize);
        const std::string window(buffer.data(), strnlen(buffer.data(), windowSize));
        const std::string text = ReferenceTrim(editText);
        const size_t p = ReferencePos(text, window);
        if (p != 0)
            return offset + static_cast<int64_t>(p) - 1;
    }
    return std::nullopt;
}
