#include "overview/core/StringScanner.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr std::array<bool, 256> kStringCharacters = [] {
    std::array<bool, 256> table{};
    for (int byte = 0x20; byte < 0x7F; ++byte)
        table[static_cast<size_t>(byte)] = true;
    table['\t'] = true;
    for (const int letter : {0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F})
        table[static_cast<size_t>(letter)] = true;
    for (int byte = 0xC0; byte <= 0xFF; ++byte)
        table[static_cast<size_t>(byte)] = byte != 0xD7 && byte != 0xF7;
    return table;
}();

// A UTF-16 unit below 100 is the Latin-1 character of its low byte, which the code page holds at
// the same place from A0 on; its C1 controls (80 to 9F) are no characters.
bool IsUtf16Character(uint8_t low, uint8_t high) {
    return high == 0 && kStringCharacters[low] && (low < 0x80 || low >= 0xA0);
}
} // namespace

bool IsStringCharacter(uint8_t byte) {
    return kStringCharacters[byte];
}

StringScanner::StringScanner(int fewest, size_t kept)
    : fewest_(static_cast<size_t>(std::max(1, fewest))), kept_(kept) {}

void StringScanner::End(Run& run, StringKind kind) {
    if (run.at < 0)
        return;
    if (run.chars >= static_cast<int64_t>(fewest_)) {
        ++total_;
        if (found_.size() < kept_) {
            const int64_t width = kind == StringKind::Utf16Le ? 2 : 1;
            found_.push_back({run.at, run.chars * width, kind, std::move(run.text)});
        }
    }
    run.at = -1;
    run.chars = 0;
    run.text.clear();
}

void StringScanner::Add(int64_t at, std::span<const uint8_t> bytes) {
    AddAnsi(at, bytes);
    AddUtf16(lanes_[0], 0, at, bytes);
    AddUtf16(lanes_[1], 1, at, bytes);
}

// Runs and the gaps between them are each crossed in one tight loop.
void StringScanner::AddAnsi(int64_t at, std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        if (ansi_.at < 0) {
            while (i < n && !kStringCharacters[bytes[i]])
                ++i;
            if (i < n)
                ansi_.at = at + static_cast<int64_t>(i);
            continue;
        }
        size_t end = i;
        while (end < n && kStringCharacters[bytes[end]])
            ++end;
        const size_t room = kTextKept - std::min(kTextKept, ansi_.text.size());
        ansi_.text.append(reinterpret_cast<const char*>(bytes.data() + i), std::min(room, end - i));
        ansi_.chars += static_cast<int64_t>(end - i);
        i = end;
        if (i < n) {
            End(ansi_, StringKind::Ansi);
            ++i;
        }
    }
}

// The units of one lane begin at offsets of its parity; a unit that the block's end cuts keeps
// its low byte for the next block. Between runs, only a zero byte can end a character's unit, so
// the gaps are crossed by looking for zeros.
void StringScanner::AddUtf16(Utf16Lane& lane, int parity, int64_t at,
                             std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    if (n == 0)
        return;
    size_t i = ((at & 1) == parity) ? 0 : 1;
    if (lane.haveLow) {
        lane.haveLow = false;
        Utf16Unit(lane, at - 1, lane.low, bytes[0]);
    }
    while (i + 1 < n) {
        if (lane.run.at < 0) {
            i = NextUtf16Character(bytes, i);
            if (i + 1 < n)
                lane.run.at = at + static_cast<int64_t>(i);
            continue;
        }
        size_t end = i;
        while (end + 1 < n && IsUtf16Character(bytes[end], bytes[end + 1])) {
            if (lane.run.text.size() < kTextKept)
                lane.run.text.push_back(static_cast<char>(bytes[end]));
            end += 2;
        }
        lane.run.chars += static_cast<int64_t>((end - i) / 2);
        i = end;
        if (i + 1 < n) {
            End(lane.run, StringKind::Utf16Le);
            i += 2;
        }
    }
    if (i < n) {
        lane.haveLow = true;
        lane.low = bytes[i];
    }
}

void StringScanner::Utf16Unit(Utf16Lane& lane, int64_t at, uint8_t low, uint8_t high) {
    if (!IsUtf16Character(low, high)) {
        End(lane.run, StringKind::Utf16Le);
        return;
    }
    if (lane.run.at < 0)
        lane.run.at = at;
    if (lane.run.text.size() < kTextKept)
        lane.run.text.push_back(static_cast<char>(low));
    ++lane.run.chars;
}

size_t StringScanner::NextUtf16Character(std::span<const uint8_t> bytes, size_t from) {
    const size_t n = bytes.size();
    size_t i = from;
    while (i + 1 < n) {
        const auto* zero =
            static_cast<const uint8_t*>(std::memchr(bytes.data() + i + 1, 0, n - i - 1));
        if (!zero)
            return i + (n - i) / 2 * 2;
        const auto z = static_cast<size_t>(zero - bytes.data());
        if ((z - i) % 2 == 0) {
            // A zero low byte: its unit is no character.
            i = z + 2;
            continue;
        }
        i = z - 1;
        if (IsUtf16Character(bytes[i], 0))
            return i;
        i += 2;
    }
    return i;
}

void StringScanner::Finish() {
    End(ansi_, StringKind::Ansi);
    for (Utf16Lane& lane : lanes_) {
        End(lane.run, StringKind::Utf16Le);
        lane.haveLow = false;
    }
    std::stable_sort(found_.begin(), found_.end(), [](const FoundString& a, const FoundString& b) {
        return a.at != b.at ? a.at < b.at : a.kind < b.kind;
    });
}
