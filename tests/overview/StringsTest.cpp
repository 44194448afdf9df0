/*
 * Tests the search for runs of readable characters, both single-byte and UTF-16 little-endian.
 * PlainStrings finds the runs with the whole buffer in view, and StringScanner must find the same
 * ones when the bytes arrive in pieces. A scanner is fed with Add at consecutive offsets, closed
 * with Finish, and then read through Found and Total. The last test runs StringsPass over a
 * document, which does the scanning in steps.
 */
#include "overview/core/StringScanner.h"
#include "overview/core/StringsPass.h"

#include "SeededBytes.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// The runs by the plain procedure over the whole buffer at once.
std::vector<FoundString> PlainStrings(const std::vector<uint8_t>& bytes, size_t fewest) {
    std::vector<FoundString> found;
    const auto ansi = [](uint8_t b) { return IsStringCharacter(b); };
    for (size_t i = 0; i < bytes.size();) {
        size_t end = i;
        while (end < bytes.size() && ansi(bytes[end]))
            ++end;
        // The length covers the whole run, but the text kept stops at 1024 characters.
        if (end - i >= fewest)
            found.push_back(
                {static_cast<int64_t>(i), static_cast<int64_t>(end - i), StringKind::Ansi,
                 std::string(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                             bytes.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(end, i + 1024)))});
        // Goes on after the run, or one byte further when there was none, so the loop always
        // advances.
        i = end > i ? end : i + 1;
    }
    // A wide character is a string character followed by a zero byte. Low bytes 0x80 to 0x9F are
    // refused, as those code units are control characters in Unicode. A lone last byte is no unit.
    const auto unit = [&](size_t at) {
        return at + 1 < bytes.size() && bytes[at + 1] == 0 && ansi(bytes[at]) &&
               (bytes[at] < 0x80 || bytes[at] >= 0xA0);
    };
    // Wide runs may start at even or odd offsets, and each parity is searched on its own.
    for (size_t parity = 0; parity < 2; ++parity)
        for (size_t i = parity; i < bytes.size();) {
            size_t end = i;
            std::string text;
            while (unit(end)) {
                if (text.size() < 1024)
                    text.push_back(static_cast<char>(bytes[end]));
                end += 2;
            }
            if ((end - i) / 2 >= fewest)
                found.push_back({static_cast<int64_t>(i), static_cast<int64_t>(end - i),
                                 StringKind::Utf16Le, text});
            // Steps of two keep the search on its parity.
            i = end > i ? end : i + 2;
        }
    // Runs of both kinds can start at one place: with a fewest of 1, an 'a' before a zero is a
    // single-byte run and also a wide one. The kind then decides the order.
    std::stable_sort(found.begin(), found.end(), [](const FoundString& a, const FoundString& b) {
        return a.at != b.at ? a.at < b.at : a.kind < b.kind;
    });
    return found;
}

// Puts a zero after each byte, which is right for characters up to 0xFF: "hi" becomes 68 00 69 00.
std::vector<uint8_t> Utf16(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> Sample() {
    std::vector<uint8_t> bytes = RandomBytes(37, 1);
    Append(bytes, TextBytes(50, 2));
    // Three letters between control bytes, one short of the fewest count of 4 used with this
    // sample.
    Append(bytes, {0, 1, 'a', 'b', 'c', 2});
    bytes.push_back(0xFF);
    // The 0xE9 lies above the refused 0x80 to 0x9F, so the wide run continues through it.
    Append(bytes, Utf16("Wide caf\xE9 text"));
    Append(bytes, {0x80, 0x81});
    Append(bytes, Utf16("odd"));
    // One extra byte moves the next wide text to offset 131, an odd place, while the first one
    // starts at 94.
    bytes.push_back(7);
    Append(bytes, Utf16("at an odd place"));
    Append(bytes, RandomBytes(20, 3));
    // Longer than the 1024 characters kept, so the cut of the text is tested across edges too.
    Append(bytes, std::vector<uint8_t>(1500, 'x'));
    Append(bytes, TextBytes(9, 4));
    return bytes;
}

TEST(Strings, RunsAcrossBlockEdgesAreFoundWhole) {
    const std::vector<uint8_t> bytes = Sample();
    const std::vector<FoundString> expected = PlainStrings(bytes, 4);
    StringScanner whole;
    whole.Add(0, bytes);
    whole.Finish();
    ASSERT_EQ(whole.Found(), expected);
    // Every place of a single edge, and edges after every byte.
    for (size_t edge = 1; edge < bytes.size(); ++edge) {
        StringScanner split;
        split.Add(0, std::span(bytes).first(edge));
        split.Add(static_cast<int64_t>(edge), std::span(bytes).subspan(edge));
        split.Finish();
        ASSERT_EQ(split.Found(), expected) << edge;
    }
    // With one byte per Add, both halves of each wide character come in separate calls.
    StringScanner bytewise;
    for (size_t i = 0; i < bytes.size(); ++i)
        bytewise.Add(static_cast<int64_t>(i), std::span(bytes).subspan(i, 1));
    bytewise.Finish();
    EXPECT_EQ(bytewise.Found(), expected);
}

TEST(Strings, KindsLengthsAndTheRunAtTheEnd) {
    std::vector<uint8_t> bytes{'a', 'b', 'c', 1};
    Append(bytes, Utf16("wide"));
    bytes.push_back(1);
    Append(bytes, {'e', 'n', 'd', 's'});
    StringScanner scanner;
    // Starting at 100 shows that results are given as document offsets: "wide" follows four bytes
    // and is found at 104. Its length of 8 counts bytes, not characters.
    scanner.Add(100, bytes);
    scanner.Finish();
    ASSERT_EQ(scanner.Found().size(), 2u);
    EXPECT_EQ(scanner.Found()[0], (FoundString{104, 8, StringKind::Utf16Le, "wide"}));
    // No byte follows this run to end it, so it relies on Finish. The "abc" at the start is
    // missing because the default needs four characters.
    EXPECT_EQ(scanner.Found()[1], (FoundString{113, 4, StringKind::Ansi, "ends"}));
    StringScanner three(3);
    three.Add(0, bytes);
    three.Finish();
    EXPECT_EQ(three.Found().front(), (FoundString{0, 3, StringKind::Ansi, "abc"}));
}

TEST(Strings, TheFirstRunsAreKeptAndEveryRunCounted) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 10; ++i)
        Append(bytes, {'w', 'o', 'r', 'd', 0});
    Append(bytes, std::vector<uint8_t>(5000, 'z'));
    // Needs 4 characters and keeps at most 3 runs, while Total still counts the ten words and the
    // long run.
    StringScanner scanner(4, 3);
    scanner.Add(0, bytes);
    scanner.Finish();
    EXPECT_EQ(scanner.Total(), 11);
    ASSERT_EQ(scanner.Found().size(), 3u);
    // Each word takes 5 bytes with its zero, so the third starts at 10.
    EXPECT_EQ(scanner.Found()[2].at, 10);
    StringScanner longRun;
    longRun.Add(0, std::span(bytes).last(5000));
    longRun.Finish();
    EXPECT_EQ(longRun.Found()[0].length, 5000);
    EXPECT_EQ(longRun.Found()[0].text.size(), StringScanner::kTextKept);
}

// Seeded bytes of text, wide text, zeros and noise, given in pieces of random sizes, so that runs
// and the 16-byte steps meet the pieces' edges at every place, against the plain procedure.
TEST(Strings, PiecesOfAnySizeFindWhatTheWholeFinds) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes;
        while (bytes.size() < 20000) {
            switch (random() % 4) {
            case 0:
                Append(bytes, TextBytes(random() % 60, seed));
                break;
            case 1:
                Append(bytes,
                       Utf16(std::string(random() % 12, static_cast<char>('a' + random() % 26))));
                break;
            case 2:
                Append(bytes, std::vector<uint8_t>(random() % 40));
                break;
            default:
                Append(bytes, RandomBytes(random() % 50, seed));
            }
        }
        StringScanner scanner;
        for (size_t at = 0; at < bytes.size();) {
            // Pieces are 1 to 100 bytes, never empty, so the loop always moves on.
            const size_t size = std::min<size_t>(bytes.size() - at, 1 + random() % 100);
            scanner.Add(static_cast<int64_t>(at), std::span(bytes).subspan(at, size));
            at += size;
        }
        scanner.Finish();
        ASSERT_EQ(scanner.Found(), PlainStrings(bytes, 4)) << seed;
    }
}

// Noise with runs of every length, given in long pieces at every alignment, for each fewest
// count a run may need (one, a few, more than 16 and more than 64 characters), against the plain
// procedure; a small bound keeps the runs found first.
TEST(Strings, NoiseInLongPiecesFindsWhatTheWholeFinds) {
    for (const size_t fewest : std::initializer_list<size_t>{1, 2, 4, 7, 17, 70}) {
        std::mt19937 random(static_cast<uint32_t>(fewest));
        std::vector<uint8_t> bytes;
        while (bytes.size() < 40000) {
            const uint32_t kind = random() % 5;
            if (kind == 0)
                Append(bytes, TextBytes(random() % 150, static_cast<uint32_t>(bytes.size())));
            else if (kind == 1)
                Append(bytes, Utf16(std::string(random() % 30, 'q')));
            else
                Append(bytes, RandomBytes(random() % 400, static_cast<uint32_t>(bytes.size())));
        }
        // This scanner gets both the pieces and the bound of 50; the one below gets all the bytes
        // at once and no explicit bound, so its result can be compared in full.
        StringScanner scanner(static_cast<int>(fewest), 50);
        for (size_t at = 0; at < bytes.size();) {
            const size_t size = std::min<size_t>(bytes.size() - at, 1 + random() % 700);
            scanner.Add(static_cast<int64_t>(at), std::span(bytes).subspan(at, size));
            at += size;
        }
        scanner.Finish();
        StringScanner whole(static_cast<int>(fewest));
        whole.Add(0, bytes);
        whole.Finish();
        const std::vector<FoundString> expected = PlainStrings(bytes, fewest);
        ASSERT_EQ(whole.Found(), expected) << fewest;
        EXPECT_EQ(scanner.Total(), static_cast<int64_t>(expected.size())) << fewest;
        // Only the number kept is fixed here. Which runs were kept is left open, and the loop
        // below accepts any that the plain procedure found.
        ASSERT_EQ(scanner.Found().size(), std::min<size_t>(50, expected.size())) << fewest;
        // Every run kept is one of the bytes' runs, whole.
        for (const FoundString& found : scanner.Found())
            EXPECT_NE(std::find(expected.begin(), expected.end(), found), expected.end());
    }
}

// Seeded documents of text, wide text and random bytes, scanned through a piece table in slices,
// against the plain procedure.
TEST(Strings, APassOverADocumentMatchesThePlainProcedure) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes;
        while (bytes.size() < 300000) {
            switch (random() % 3) {
            case 0:
                Append(bytes, TextBytes(random() % 200, seed));
                break;
            case 1:
                Append(bytes,
                       Utf16(std::string(random() % 20, static_cast<char>('A' + random() % 26))));
                break;
            default:
                Append(bytes, RandomBytes(random() % 3000, seed));
            }
        }
        PieceTable document(std::make_shared<MemorySource>(bytes));
        // Begins 1000 bytes in and ends 1000 before the end, so runs may cross either edge.
        const ByteRange range{1000, static_cast<int64_t>(bytes.size()) - 2000};
        StringsPass pass(range, 5);
        while (!pass.Step(document, [] { return false; })) {
        }
        // The plain procedure sees only the bytes of the range, so a run crossing an edge is
        // expected to be cut there. Its offsets then start from 0 and are moved by range.start to
        // match the pass.
        const std::vector<uint8_t> within(bytes.begin() + range.start, bytes.begin() + range.End());
        std::vector<FoundString> expected = PlainStrings(within, 5);
        for (FoundString& found : expected)
            found.at += range.start;
        ASSERT_EQ(pass.Scanner().Found(), expected) << seed;
    }
}

} // namespace
