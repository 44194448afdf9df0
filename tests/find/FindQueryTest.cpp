// Each kind of Find and Replace finds in a document what a naive search of its bytes laid out
// flat finds: forward, backward and all in turn, in the whole file and in a range, whatever the
// pieces, the blocks and the chunks a regular expression is read in; Replace All leaves what the
// same replacement of the flat bytes leaves, as one step taken back and done again.
#include "find/FindQuery.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "find/HitList.h"
#include "find/LastSearch.h"
#include "find/ReplaceAll.h"

// Checks the search engine against a slow model that walks the document's flat bytes one offset at
// a time. Cases() pairs each query with a NaiveMatch, which gives the match length at one offset;
// NaiveAll, NaiveFirst and NaiveLast build from it the results that AllMatches, First and Last
// must equal. Seeded makes the edited documents from fixed seeds, so a failing run can be
// repeated. The later tests check single rules on bytes written out by hand. The width defined
// here has to come before pcre2.h, which chooses its 8-bit functions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;
// The length of the match starting at p in the flat bytes of within, if one does.
using NaiveMatch = std::function<std::optional<int64_t>(const Bytes&, ByteRange, int64_t)>;

// Joins the document's pieces into one array, so the naive searches have no piece borders to get
// wrong.
Bytes Flat(const Document& document) {
    Bytes bytes(static_cast<size_t>(document.Size()));
    (void)document.Read(0, bytes);
    return bytes;
}

NaiveMatch FixedBytes(const Bytes& expected, const Bytes& masks) {
    return [=](const Bytes& flat, ByteRange within, int64_t p) -> std::optional<int64_t> {
        const auto length = static_cast<int64_t>(expected.size());
        // The whole match must lie in the range; one that ends exactly at End() still counts.
        if (p + length > within.End())
            return std::nullopt;
        for (size_t i = 0; i < expected.size(); ++i)
            if ((flat[static_cast<size_t>(p) + i] & masks[i]) != expected[i])
                return std::nullopt;
        return length;
    };
}

// The compiled pattern is held by a shared pointer because a std::function can be copied, and the
// copies then share one pattern that is freed with the last of them. PCRE2_DOTALL lets a dot match
// a newline byte too.
NaiveMatch NaiveRegex(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE where = 0;
    std::shared_ptr<pcre2_code> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                                   pattern.size(), PCRE2_DOTALL, &error, &where,
                                                   nullptr),
                                     pcre2_code_free);
    return [code](const Bytes& flat, ByteRange within, int64_t p) -> std::optional<int64_t> {
        std::shared_ptr<pcre2_match_data> data(
            pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
        // The subject is the range alone, so ^, $ and \b treat its edges as the ends of the text,
        // while a lookbehind still sees the bytes between the range's start and p. With a range
        // from 100 and p at 105 the start offset is 5. PCRE2_ANCHORED allows a match at p and
        // nowhere later; PCRE2_NOTEMPTY refuses empty ones, which would keep NaiveAll from moving
        // on.
        const int rc =
            pcre2_match(code.get(), flat.data() + within.start, static_cast<size_t>(within.size),
                        static_cast<size_t>(p - within.start), PCRE2_ANCHORED | PCRE2_NOTEMPTY,
                        data.get(), nullptr);
        if (rc < 0)
            return std::nullopt;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        // The first pair of the vector holds the start and end of the whole match.
        return static_cast<int64_t>(ov[1] - ov[0]);
    };
}

// Collects matches that do not overlap: after one at 10 of length 3 the search goes on at 13. This
// needs lengths above 0, or the loop would stay at one place.
std::vector<Match> NaiveAll(const Bytes& flat, ByteRange within, const NaiveMatch& at) {
    std::vector<Match> all;
    for (int64_t p = within.start; p < within.End();) {
        if (const auto length = at(flat, within, p)) {
            all.push_back({p, *length});
            p += *length;
        } else {
            ++p;
        }
    }
    return all;
}

std::optional<Match> NaiveFirst(const Bytes& flat, ByteRange within, int64_t from,
                                const NaiveMatch& at) {
    // A start before the range is moved up to it, and one past the range leaves the loop without a
    // turn, so the result is empty.
    for (int64_t p = std::max(from, within.start); p < within.End(); ++p)
        if (const auto length = at(flat, within, p))
            return Match{p, *length};
    return std::nullopt;
}

std::optional<Match> NaiveLast(const Bytes& flat, ByteRange within, int64_t before,
                               const NaiveMatch& at) {
    // The match has to begin below before but may reach beyond it: with before at 5, a three-byte
    // match at 4 counts although it ends at 7.
    for (int64_t p = std::min(before, within.End()) - 1; p >= within.start; --p)
        if (const auto length = at(flat, within, p))
            return Match{p, *length};
    return std::nullopt;
}

// The query and the naive matcher must describe the same search, as each serves as the check on
// the other; the name appears in failure messages.
struct Case {
    const char* name;
    FindQuery query;
    NaiveMatch naive;
};

// Puts the same bytes into both forms of a text, the code page's and UTF-8, which is right for
// ASCII. A test whose forms differ sets them itself afterwards.
FindQuery Query(FindKind kind, const std::string& find, const std::string& replacement = "") {
    FindQuery query;
    query.kind = kind;
    query.find = {find, find};
    query.replacement = {replacement, replacement};
    return query;
}

Bytes BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

NaiveMatch Exact(const std::string& text) {
    return FixedBytes(BytesOf(text), Bytes(text.size(), 0xFF));
}

NaiveMatch FloatNear(float target, double tolerance) {
    return [=](const Bytes& flat, ByteRange within, int64_t p) -> std::optional<int64_t> {
        if (p + 4 > within.End())
            return std::nullopt;
        float value = 0;
        // Copied out because p can be at an address that is not aligned for a float.
        std::memcpy(&value, flat.data() + p, 4);
        // The comparison is negated so that a NaN, for which <= is false, is no match. With a
        // target of 0 the bytes 00 00 00 80, little-endian -0.0, do match, and so do tiny values
        // such as 80 00 00 00, about 1.8e-43.
        if (!(std::fabs(static_cast<double>(value) - target) <= tolerance))
            return std::nullopt;
        return 4;
    };
}

// Both comparison tests run this whole table, so each query needs a search and a replacement that
// can be read.
std::vector<Case> Cases() {
    FindQuery caseless = Query(FindKind::Text, "aB", "xyz");
    caseless.matchCase = false;
    FindQuery utf16 = Query(FindKind::Text, "ab", "c");
    utf16.coding = TextCoding::Utf16LE;
    // 25185 is 0x6261, and its low byte 61 comes first.
    FindQuery number = Query(FindKind::Number, "25185", "-1");
    number.number = NumberType::Int16; // "ab" as little-endian int16
    FindQuery near = Query(FindKind::Number, "0", "1");
    near.number = NumberType::Float32;
    near.tolerance = "1e-30";
    const auto lowered = [](const Bytes& flat, ByteRange within,
                            int64_t p) -> std::optional<int64_t> {
        if (p + 2 > within.End())
            return std::nullopt;
        // Folds A to Z alone, 'B' (66) becoming 'b' (98); other bytes stay as they are.
        const auto low = [](uint8_t b) { return b >= 'A' && b <= 'Z' ? b + 32 : b; };
        if (low(flat[static_cast<size_t>(p)]) != 'a' ||
            low(flat[static_cast<size_t>(p) + 1]) != 'b')
            return std::nullopt;
        return 2;
    };
    // The replacements run from empty to longer than the match, so Replace All has to move the
    // bytes behind a match both ways. The UTF-16 text is given its length, since its first zero
    // byte would otherwise end the string after one letter.
    return {
        {"text", Query(FindKind::Text, "abc", "Q"), Exact("abc")},
        {"text without case", caseless, lowered},
        {"text in UTF-16", utf16, Exact(std::string("a\0b\0", 4))},
        {"hex with a wildcard", Query(FindKind::Hex, "61 ?? 63", "?? 7A"),
         FixedBytes({'a', 0, 'c'}, {0xFF, 0, 0xFF})},
        {"int16", number, Exact("ab")},
        {"float32 near 0", near, FloatNear(0, 1e-30)},
        {"regex", Query(FindKind::Regex, "a[bc]+a", "-"), NaiveRegex("a[bc]+a")},
        {"regex of any bytes", Query(FindKind::Regex, "b.{5}c", "12"), NaiveRegex("b.{5}c")},
        {"regex anchored", Query(FindKind::Regex, "^a|c$|(?<=a)b\\b", ""),
         NaiveRegex("^a|c$|(?<=a)b\\b")},
        {"regex of long runs", Query(FindKind::Regex, "(?:ab|c)+", "z"), NaiveRegex("(?:ab|c)+")},
    };
}

// The draws share one generator, so an added or reordered draw changes the documents and ranges
// made after it.
struct Seeded {
    std::mt19937 random;
    // Gives 0 to below - 1; below must be at least 1, as the distribution needs a range that is
    // not empty.
    int64_t Draw(int64_t below) {
        return std::uniform_int_distribution<int64_t>(0, below - 1)(random);
    }
    uint8_t Byte() {
        // Few different values make short matches frequent. The zeros let the UTF-16 and float
        // cases occur, and 0x80 lies outside ASCII. sizeof gives the number of entries because
        // each is one byte.
        static const uint8_t alphabet[] = {'a', 'b', 'c', 'A', 0, 0, 0x80};
        return alphabet[Draw(sizeof alphabet)];
    }
    std::unique_ptr<PieceTable> Document() {
        Bytes source(3000);
        for (uint8_t& byte : source)
            byte = Byte();
        auto document = std::make_unique<PieceTable>(std::make_shared<MemorySource>(source));
        // Each edit removes up to 3 bytes and inserts up to 4, so some only insert, some only
        // remove and some do neither. At most 450 of the 3000 bytes can go in 150 edits, so Draw
        // never gets a size of 0.
        for (int edit = 0; edit < 150; ++edit) {
            const int64_t at = Draw(document->Size());
            // Near the end fewer bytes are left than were drawn, and the removed range must not
            // pass the end.
            const int64_t removed = std::min<int64_t>(Draw(4), document->Size() - at);
            Bytes inserted(static_cast<size_t>(Draw(5)));
            for (uint8_t& byte : inserted)
                byte = Byte();
            document->Replace({at, removed}, inserted);
        }
        return document;
    }
};

const auto always = [](int64_t) { return true; };

} // namespace

TEST(FindQuery, EachKindFindsWhatANaiveSearchOfTheFlatBytesFinds) {
    for (const Case& kind : Cases()) {
        const ReadQuery read = ReadFindQuery(kind.query);
        ASSERT_TRUE(read.finder) << kind.name << ": " << read.findRefusal;
        int64_t found = 0;
        for (const uint32_t seed : {1u, 2u, 3u}) {
            Seeded seeded{std::mt19937(seed)};
            const auto document = seeded.Document();
            const Bytes flat = Flat(*document);
            const auto size = static_cast<int64_t>(flat.size());
            const int64_t start = seeded.Draw(size / 2);
            // The second range starts in the first half. Its size is 1 to size - start, so it is
            // never empty and never runs past the document.
            const ByteRange ranges[] = {{0, size}, {start, seeded.Draw(size - start) + 1}};
            for (const ByteRange within : ranges) {
                // The step, 1 to 400, must make no difference to what is found; small ones are
                // shorter than many of the matches.
                const int64_t step = 1 + seeded.Draw(400);
                const std::string where = std::string(kind.name) + " seed " + std::to_string(seed) +
                                          " in " + std::to_string(within.start) + "+" +
                                          std::to_string(within.size) + " step " +
                                          std::to_string(step);
                const std::vector<Match> all = NaiveAll(flat, within, kind.naive);
                found += static_cast<int64_t>(all.size());
                EXPECT_EQ(AllMatches(*document, *read.finder, within, step), all) << where;
                for (int probe = 0; probe < 20; ++probe) {
                    // Runs from -10 to size + 9, so some probes lie before the document or past
                    // its end, and more of them lie outside the smaller range.
                    const int64_t from = seeded.Draw(size + 20) - 10;
                    EXPECT_EQ(read.finder->First(*document, within, from, step, always),
                              NaiveFirst(flat, within, from, kind.naive))
                        << where << " first from " << from;
                    EXPECT_EQ(read.finder->Last(*document, within, from, step, always),
                              NaiveLast(flat, within, from, kind.naive))
                        << where << " last before " << from;
                }
            }
        }
        // Two empty results would also be equal, so a case that hardly ever matches would prove
        // nothing. The count covers the three seeds and both ranges.
        EXPECT_GE(found, 10) << kind.name << ": too few matches to tell";
    }
}

TEST(FindQuery, ReplaceAllLeavesWhatTheSameReplacementOfTheFlatBytesLeavesAsOneStep) {
    for (const Case& kind : Cases()) {
        const ReadQuery read = ReadFindQuery(kind.query);
        ASSERT_TRUE(read.replacement) << kind.name << ": " << read.replacementRefusal;
        Seeded seeded{std::mt19937(7)};
        const auto document = seeded.Document();
        const Bytes before = Flat(*document);
        const auto size = static_cast<int64_t>(before.size());
        for (const ByteRange within : {ByteRange{0, size}, ByteRange{size / 3, size / 3}}) {
            const std::vector<Match> matches = AllMatches(*document, *read.finder, within, 97);
            Bytes expected;
            // Starts at 0 and not at the range's start, because the bytes before the range belong
            // to the expected result too.
            int64_t copied = 0;
            for (const Match& match : NaiveAll(before, within, kind.naive)) {
                // Copies what lies between the last match and this one. For "xabcy" with "abc"
                // replaced by "Q" this adds x, then Q is put in, copied becomes 4, and the tail
                // adds y: "xQy".
                expected.insert(expected.end(), before.begin() + copied, before.begin() + match.at);
                // The replacement is given the bytes found, since a wildcard in it takes its value
                // from them.
                const Bytes put = read.replacement->For(std::span(before).subspan(
                    static_cast<size_t>(match.at), static_cast<size_t>(match.length)));
                expected.insert(expected.end(), put.begin(), put.end());
                copied = match.End();
            }
            expected.insert(expected.end(), before.begin() + copied, before.end());
            const ReplacedAll replaced = ReplaceMatches(*document, matches, *read.replacement);
            EXPECT_EQ(replaced.count, static_cast<int64_t>(matches.size())) << kind.name;
            EXPECT_EQ(Flat(*document), expected) << kind.name;
            // With no match nothing was replaced, so this round has no step to take back.
            if (replaced.count == 0)
                continue;
            EXPECT_EQ(replaced.change.SizeDelta(), document->Size() - size) << kind.name;
            document->Undo();
            EXPECT_EQ(Flat(*document), before) << kind.name << " undone";
            document->Redo();
            EXPECT_EQ(Flat(*document), expected) << kind.name << " done again";
            // The next range starts from the unreplaced bytes again, to which before and size
            // refer.
            document->Undo();
        }
    }
}

TEST(FindQuery, WildcardsInTheReplacementKeepTheBytesFound) {
    const ReadQuery read = ReadFindQuery(Query(FindKind::Hex, "41 ?? ?? 44", "?? 00 ?? ??"));
    ASSERT_TRUE(read.replacement) << read.replacementRefusal;
    // The bytes found are 41 62 63 44. The first, third and fourth are kept and the second becomes
    // 00. The length is given because of that zero.
    EXPECT_EQ(read.replacement->For(BytesOf("AbcD")), BytesOf(std::string("A\0cD", 4)));
    // The search finds two bytes, so the third place of the replacement has nothing to keep and is
    // refused by its number, counted from 1.
    const ReadQuery past = ReadFindQuery(Query(FindKind::Hex, "41 42", "?? 00 ??"));
    EXPECT_FALSE(past.replacement);
    EXPECT_NE(past.replacementRefusal.find("byte 3"), std::string::npos) << past.replacementRefusal;
}

TEST(FindQuery, BadInputSaysWhatIsWrong) {
    // 256 and the -129 below are each one step outside their type, and 1e39 is above the largest
    // float32, about 3.4e38.
    FindQuery big = Query(FindKind::Number, "256");
    big.number = NumberType::UInt8;
    FindQuery low = Query(FindKind::Number, "-129");
    low.number = NumberType::Int8;
    FindQuery huge = Query(FindKind::Number, "1e39");
    huge.number = NumberType::Float32;
    FindQuery word = Query(FindKind::Number, "12a");
    // says may stand anywhere in the refusal, so the other wording is free to change. "a(b" has
    // three characters, and the error is placed just behind them, at 4 counted from 1.
    const struct {
        FindQuery query;
        const char* says;
    } rows[] = {
        {Query(FindKind::Hex, "41 4"), "4"},
        {big, "out of the range of uint8 (0 to 255)"},
        {low, "out of the range of int8 (-128 to 127)"},
        {huge, "out of the range of float32"},
        {word, "not a whole number"},
        {Query(FindKind::Regex, "a(b"), "at position 4"},
        {Query(FindKind::Text, ""), "Type"},
    };
    for (const auto& row : rows) {
        const ReadQuery read = ReadFindQuery(row.query);
        EXPECT_FALSE(read.finder) << row.query.find.codePage;
        EXPECT_NE(read.findRefusal.find(row.says), std::string::npos) << read.findRefusal;
    }
}

TEST(FindQuery, NumbersAndTextsTakeTheirBytesInTheirOrderAndEncoding) {
    // As a big-endian uint32, 0x0102 is 00 00 01 02, four bytes that the document below holds from
    // offset 1.
    FindQuery be = Query(FindKind::Number, "0x0102", "0xFFFFFFFE");
    be.number = NumberType::UInt32;
    be.bigEndian = true;
    const ReadQuery read = ReadFindQuery(be);
    ASSERT_TRUE(read.replacement) << read.replacementRefusal;
    EXPECT_EQ(read.replacement->bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
    PieceTable document(std::make_shared<MemorySource>(Bytes{9, 0, 0, 1, 2, 0}));
    EXPECT_EQ(read.finder->First(document, {0, 6}, 0, 6, always), (Match{1, 4}));

    // Case folds beyond ASCII: Cyrillic in UTF-8 and Latin-1 in the code page.
    FindQuery cyrillic;
    // Only the UTF-8 form is filled in. The document has the two letters with their cases
    // exchanged, and D0 AF and D1 8F differ in both bytes, so folding single ASCII letters would
    // not find them.
    cyrillic.find = {"", "\xD0\xAF\xD1\x8F"}; // "Яя"
    cyrillic.coding = TextCoding::Utf8;
    cyrillic.matchCase = false;
    PieceTable utf8(std::make_shared<MemorySource>(BytesOf("x\xD1\x8F\xD0\xAF")));
    EXPECT_EQ(ReadFindQuery(cyrillic).finder->First(utf8, {0, 5}, 0, 5, always), (Match{1, 4}));
    FindQuery latin = Query(FindKind::Text, "\xC9t\xE9");
    latin.matchCase = false;
    PieceTable page(std::make_shared<MemorySource>(BytesOf("..\xE9T\xC9")));
    EXPECT_EQ(ReadFindQuery(latin).finder->First(page, {0, 5}, 0, 5, always), (Match{2, 3}));
    FindQuery be16 = Query(FindKind::Text, "\xE2\x82\xAC");
    // The code page form of the same euro sign, U+20AC, which is 20 AC in big-endian UTF-16.
    be16.find.codePage = "\x80";
    be16.coding = TextCoding::Utf16BE;
    EXPECT_EQ(EncodedText(be16.find, be16.coding), std::string("\x20\xAC"));
}

TEST(FindQuery, FindNextGoesOnWithTheLastFinderInItsRange) {
    PieceTable document(std::make_shared<MemorySource>(BytesOf("ab ab ab ab")));
    const ReadQuery read = ReadFindQuery(Query(FindKind::Regex, "a."));
    LastSearch last;
    // "ab" stands at 0, 3, 6 and 9, and the range of 6 bytes from 3 covers offsets 3 to 8, so just
    // the hits at 3 and 6 are in reach.
    last.SearchedWith(read.finder, {3, 6}, std::nullopt);
    NeedleSearch next = last.Continued(true, 0);
    EXPECT_EQ(next.Run(document), 3);
    // The hit has to be reported back; the next Continued goes on from it, here to 6.
    last.Found(3);
    next = last.Continued(true, 0);
    EXPECT_EQ(next.Run(document), 6);
    EXPECT_EQ(next.HitLength(document, 6), 2);
    last.Found(6);
    EXPECT_EQ(last.Continued(true, 0).Run(document), std::nullopt) << "9 lies past the range";
    // Backward from the hit at 6 the search reaches the one at 3.
    EXPECT_EQ(last.Continued(false, 0).Run(document), 3);
}

TEST(FindQuery, TheHitListKeepsTheFirstHitsAndCountsThemAll) {
    HitList hits;
    // Each hit's offset equals its index, so At can be checked by number. The last five go beyond
    // the limit: they are counted but not kept.
    for (int64_t i = 0; i < kKeptHits + 5; ++i)
        hits.Add({i, 1});
    EXPECT_EQ(hits.Total(), kKeptHits + 5);
    EXPECT_EQ(hits.Kept(), kKeptHits);
    EXPECT_EQ(hits.At(kKeptHits - 1), (Match{kKeptHits - 1, 1}));
    EXPECT_EQ(hits.At(kKeptHits), std::nullopt);
}
