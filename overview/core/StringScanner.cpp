#include "overview/core/StringScanner.h"

#include <algorithm>
#include <array>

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

void StringScanner::Extend(Run& run, int64_t at, uint8_t character) {
    if (run.at < 0)
        run.at = at;
    if (run.text.size() < kTextKept)
        run.text.push_back(static_cast<char>(character));
    ++run.chars;
}

void StringScanner::End(Run& run, StringKind kind) {
    if (run.at >= 0 && run.chars >= static_cast<int64_t>(fewest_)) {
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
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int64_t offset = at + static_cast<int64_t>(i);
        const uint8_t byte = bytes[i];
        if (kStringCharacters[byte])
            Extend(ansi_, offset, byte);
        else if (ansi_.at >= 0)
            End(ansi_, StringKind::Ansi);
        // The byte ends the unit that began one byte before, in the other lane, and begins one
        // in its own.
        Utf16Lane& ending = lanes_[(offset + 1) & 1];
        if (ending.haveLow) {
            if (IsUtf16Character(ending.low, byte))
                Extend(ending.run, offset - 1, ending.low);
            else if (ending.run.at >= 0)
                End(ending.run, StringKind::Utf16Le);
            ending.haveLow = false;
        }
        Utf16Lane& beginning = lanes_[offset & 1];
        beginning.haveLow = true;
        beginning.low = byte;
    }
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
