#include "overview/core/StringScanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The text is copied only for a run that is kept: past the bound, runs are only counted.
void StringScanner::Tell(int64_t at, int64_t chars, StringKind kind, std::string_view text) {
    ++total_;
    if (found_.size() < kept_) {
        const int64_t width = kind == StringKind::Utf16Le ? 2 : 1;
        found_.push_back({at, chars * width, kind, std::string(text)});
    }
}

void StringScanner::End(Run& run, StringKind kind) {
    if (run.at < 0)
        return;
    if (run.chars >= static_cast<int64_t>(fewest_))
        Tell(run.at, run.chars, kind, run.text);
    run.at = -1;
    run.chars = 0;
    run.text.clear();
}

void StringScanner::Add(int64_t at, std::span<const uint8_t> bytes) {
    size_t done = 0;
#if defined(__SSE2__)
    for (; done + 64 <= bytes.size(); done += 64) {
        const int64_t offset = at + static_cast<int64_t>(done);
        const std::span<const uint8_t> part = bytes.subspan(done, 64);
        Masks16 masks[4];
        Masks64 window;
        for (unsigned k = 0; k < 4; ++k) {
            masks[k] = MasksOf(part.data() + 16 * k);
            window.characters |= uint64_t{masks[k].characters} << (16 * k);
            window.utf16Lows |= uint64_t{masks[k].utf16Lows} << (16 * k);
            window.zeros |= uint64_t{masks[k].zeros} << (16 * k);
        }
        if (SkipUtf16Window(offset, part, window)) {
            AnsiWindow(offset, part, window.characters);
            continue;
        }
        for (unsigned k = 0; k < 4; ++k)
            Chunk16(offset + 16 * k, part.subspan(16 * k, 16), masks[k]);
    }
    for (; done + 16 <= bytes.size(); done += 16) {
        const std::span<const uint8_t> part = bytes.subspan(done, 16);
        Chunk16(at + static_cast<int64_t>(done), part, MasksOf(part.data()));
    }
#endif
    const std::span<const uint8_t> rest = bytes.subspan(done);
    const int64_t offset = at + static_cast<int64_t>(done);
    AddAnsi(offset, rest);
    AddUtf16(lanes_[0], 0, offset, rest);
    AddUtf16(lanes_[1], 1, offset, rest);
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

#if defined(__SSE2__)
// Unsigned lo <= byte <= hi as byte - lo <= hi - lo, for each of 16 bytes.
inline StringScanner::Masks16 StringScanner::MasksOf(const uint8_t* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const auto within = [&v](uint8_t lo, uint8_t hi) {
        const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo)));
        const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
        return _mm_cmpeq_epi8(_mm_max_epu8(shifted, span), span);
    };
    const auto is = [&v](uint8_t byte) {
        return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(byte)));
    };
    const __m128i letters = _mm_andnot_si128(_mm_or_si128(is(0xD7), is(0xF7)), within(0xC0, 0xFF));
    const __m128i lows = _mm_or_si128(_mm_or_si128(within(0x20, 0x7E), is('\t')), letters);
    // Š Œ Ž are 8A 8C 8E, š œ ž are 9A 9C 9E: the even ones of two spans; and Ÿ, 9F.
    const __m128i even = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(1)), _mm_setzero_si128());
    const __m128i specials = _mm_or_si128(
        _mm_and_si128(even, _mm_or_si128(within(0x8A, 0x8E), within(0x9A, 0x9E))), is(0x9F));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lows, specials))),
            static_cast<unsigned>(_mm_movemask_epi8(lows)),
            static_cast<unsigned>(_mm_movemask_epi8(is(0)))};
}

// While no UTF-16 run is open, 16 bytes that are all characters of the code page hold no
// UTF-16 character (none is zero), and 16 bytes of which none is a character hold none either,
// but for the unit that a character before them begins: each changes the runs at once.
bool StringScanner::QuickChunk(int64_t at, std::span<const uint8_t> bytes, const Masks16& masks) {
    if (lanes_[0].run.at >= 0 || lanes_[1].run.at >= 0)
        return false;
    Utf16Lane& cut = lanes_[(at + 1) & 1];
    if (masks.characters == 0xFFFF) {
        if (ansi_.at < 0)
            ansi_.at = at;
        const size_t room = kTextKept - std::min(kTextKept, ansi_.text.size());
        ansi_.text.append(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(room, 16));
        ansi_.chars += 16;
    } else if (masks.characters != 0 || ansi_.at >= 0 ||
               (cut.haveLow && IsUtf16Character(cut.low, bytes[0]))) {
        return false;
    }
    // The unit cut at the end keeps its low byte; the other lane has none.
    cut.haveLow = true;
    cut.low = bytes[15];
    lanes_[at & 1].haveLow = false;
    return true;
}

// The runs of 16 bytes by their characters' bits: a run and a gap each take one step.
void StringScanner::AnsiChunk(int64_t at, std::span<const uint8_t> bytes, unsigned characters) {
    unsigned place = 0;
    // A run still open from before goes on or ends first.
    if (ansi_.at >= 0) {
        // Past the 16 bits, ~characters is all ones: a run at the end stops there.
        const auto run = static_cast<unsigned>(std::countr_zero(~characters));
        if (GoOnAnsi(bytes, run))
            return;
        place = run + 1;
    }
    // Runs that begin here: one that ends here too is told at once, or dropped when short,
    // without being kept as a run.
    while (place < 16) {
        const unsigned rest = characters >> place;
        if (rest == 0)
            return;
        place += static_cast<unsigned>(std::countr_zero(rest));
        const auto run = static_cast<unsigned>(std::countr_zero(~characters >> place));
        const char* text = reinterpret_cast<const char*>(bytes.data() + place);
        if (place + run == 16) {
            ansi_.at = at + place;
            ansi_.chars = run;
            ansi_.text.assign(text, run);
            return;
        }
        if (run >= fewest_)
            Tell(at + place, run, StringKind::Ansi, std::string_view(text, run));
        place += run + 1;
    }
}

// Bytes that begin no UTF-16 character, while no UTF-16 run is open and the unit cut before them
// is none either, change only the units cut at their ends. False, having done nothing, otherwise.
bool StringScanner::SkipUtf16(int64_t at, std::span<const uint8_t> bytes, bool beginOne) {
    if (lanes_[0].run.at >= 0 || lanes_[1].run.at >= 0)
        return false;
    Utf16Lane& cut = lanes_[(at + 1) & 1];
    if (beginOne || (cut.haveLow && IsUtf16Character(cut.low, bytes[0])))
        return false;
    cut.haveLow = true;
    cut.low = bytes.back();
    lanes_[at & 1].haveLow = false;
    return true;
}

// A run of the code page open from before goes on with the run of characters the next bytes
// begin with; true when it takes them all, false when it ends in them.
bool StringScanner::GoOnAnsi(std::span<const uint8_t> bytes, unsigned run) {
    const size_t room = kTextKept - std::min(kTextKept, ansi_.text.size());
    ansi_.text.append(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(room, run));
    ansi_.chars += run;
    if (run == bytes.size())
        return true;
    End(ansi_, StringKind::Ansi);
    return false;
}

void StringScanner::Chunk16(int64_t at, std::span<const uint8_t> bytes, const Masks16& masks) {
    if (QuickChunk(at, bytes, masks))
        return;
    AnsiChunk(at, bytes, masks.characters);
    if (!SkipUtf16(at, bytes, (masks.utf16Lows & (masks.zeros >> 1) & 0x7FFF) != 0)) {
        AddUtf16(lanes_[0], 0, at, bytes);
        AddUtf16(lanes_[1], 1, at, bytes);
    }
}

// 64 bytes that SkipUtf16 passes: the runs of the code page in them are then all there is to find.
bool StringScanner::SkipUtf16Window(int64_t at, std::span<const uint8_t> bytes,
                                    const Masks64& masks) {
    return SkipUtf16(at, bytes, (masks.utf16Lows & (masks.zeros >> 1) & (~uint64_t{0} >> 1)) != 0);
}

// The runs of the code page in 64 bytes by their characters' bits. Only the runs of at least the
// fewest characters are visited: in noise most runs are shorter, and are passed over unseen.
void StringScanner::AnsiWindow(int64_t at, std::span<const uint8_t> bytes, uint64_t characters) {
    unsigned place = 0;
    // A run still open from before goes on or ends first.
    if (ansi_.at >= 0) {
        const auto run = static_cast<unsigned>(std::countr_zero(~characters));
        if (GoOnAnsi(bytes, run))
            return;
        place = run + 1;
    }
    if (place >= 64)
        return;
    const uint64_t rest = characters & (~uint64_t{0} << place);
    // The run that reaches the end stays open for the bytes after; the ones before it end here.
    unsigned open = 64;
    uint64_t closed = rest;
    if (rest >> 63) {
        open = 64 - static_cast<unsigned>(std::countl_zero(~rest));
        closed = open == 0 ? 0 : rest & ((uint64_t{1} << open) - 1);
    }
    // The places from which at least the fewest characters follow; a run's first such place is
    // its start.
    uint64_t starts = closed;
    for (size_t held = 1; held < fewest_ && starts != 0;) {
        const size_t shift = std::min(held, fewest_ - held);
        starts &= starts >> shift;
        held += shift;
    }
    while (starts != 0) {
        const auto start = static_cast<unsigned>(std::countr_zero(starts));
        const auto run = static_cast<unsigned>(std::countr_zero(~(closed >> start)));
        Tell(at + start, run, StringKind::Ansi,
             std::string_view(reinterpret_cast<const char*>(bytes.data() + start), run));
        starts &= ~uint64_t{0} << (start + run);
    }
    if (open < 64) {
        ansi_.at = at + open;
        ansi_.chars = 64 - open;
        ansi_.text.assign(reinterpret_cast<const char*>(bytes.data() + open), 64 - open);
    }
}
#endif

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
