/*
 * Checks how a typed byte pattern is read and how it is then found forward and backward. Reading
 * has two tables, one of accepted patterns and one of refusals with their full wording. Searching
 * is compared with a plain scan that tries one offset after another: first on a table that also
 * proves the scan itself, then on seeded random images, where the scan alone supplies the answers.
 * A last test uses large images in which nearly all offsets look like a hit at first. Forward
 * searches take a start that is included, backward ones a limit that is not.
 */
#include "find/PatternSearch.h"
#include "find/BytePattern.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::span<const uint8_t> Bytes(const std::string& image) {
    return {reinterpret_cast<const uint8_t*>(image.data()), image.size()};
}

// A refusal is recorded as a failure with its reason, but the test goes on with an empty pattern,
// so later failures of the same case may only follow from this one.
BytePattern Read(const std::string& typed) {
    const PatternReading reading = ReadBytePattern(typed);
    EXPECT_TRUE(reading.pattern) << typed << ": " << reading.refusal;
    return reading.pattern.value_or(BytePattern{});
}

bool MatchesAt(const std::string& image, size_t at, const BytePattern& pattern) {
    if (at + pattern.Size() > image.size())
        return false;
    for (size_t i = 0; i < pattern.Size(); ++i)
        if (pattern.masks[i] && static_cast<uint8_t>(image[at + i]) != pattern.bytes[i])
            return false;
    return true;
}

// The plain procedure: every offset in turn.
std::optional<int64_t> ReferenceForward(const std::string& image, int64_t start,
                                        const BytePattern& pattern) {
    // A negative start counts as 0, and a start at or past the end leaves the loop without a turn.
    for (int64_t at = std::max<int64_t>(start, 0); at < static_cast<int64_t>(image.size()); ++at)
        if (MatchesAt(image, static_cast<size_t>(at), pattern))
            return at;
    return std::nullopt;
}

std::optional<int64_t> ReferenceBackward(const std::string& image, int64_t before,
                                         const BytePattern& pattern) {
    // Returning here also keeps the - 1 below from overflowing when before is INT64_MIN.
    if (before <= 0)
        return std::nullopt;
    // The first offset tried is one below the limit, or the last byte if the limit is past the
    // end: 9 in a three-byte image starts at 2.
    for (int64_t at = std::min<int64_t>(before, static_cast<int64_t>(image.size())) - 1; at >= 0;
         --at)
        if (MatchesAt(image, static_cast<size_t>(at), pattern))
            return at;
    return std::nullopt;
}

TEST(BytePattern, ReadsPairsWithOrWithoutBlanksInEitherCase) {
    // The first list holds the bytes and the second the masks, FF for a given byte and 0 for a
    // wildcard. The comparison covers the byte under a wildcard too, so reading must leave 0
    // there.
    const std::pair<std::string, BytePattern> cases[] = {
        {"7F454C46", {{0x7F, 0x45, 0x4C, 0x46}, {0xFF, 0xFF, 0xFF, 0xFF}}},
        {"7f 45 4c 46", {{0x7F, 0x45, 0x4C, 0x46}, {0xFF, 0xFF, 0xFF, 0xFF}}},
        {" \t00  ff\t", {{0x00, 0xFF}, {0xFF, 0xFF}}},
        {"??4C", {{0x00, 0x4C}, {0x00, 0xFF}}},
        {"4C ?? ?? 46", {{0x4C, 0, 0, 0x46}, {0xFF, 0, 0, 0xFF}}},
        {"aB??", {{0xAB, 0}, {0xFF, 0}}},
    };
    for (const auto& [typed, pattern] : cases)
        EXPECT_EQ(Read(typed), pattern) << typed;
}

TEST(BytePattern, RefusesWithWhatIsWrongAndWhere) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "The pattern is empty. Type bytes as pairs such as 7F 45 4C 46, and ?? for any byte."},
        {"   ",
         "The pattern is empty. Type bytes as pairs such as 7F 45 4C 46, and ?? for any byte."},
        {"7F454",
         "\"4\" at column 5 has no partner: a byte is two hexadecimal digits side by side."},
        {"7F 4 54",
         "\"4\" at column 4 has no partner: a byte is two hexadecimal digits side by side."},
        {"7F ?", "\"?\" at column 4 has no partner: any byte is ?? side by side."},
        {"7F 4G",
         "\"G\" at column 5 is neither a hexadecimal digit nor ?. Type bytes as pairs such as "
         "7F 45 4C 46, and ?? for any byte."},
        {"0x7F",
         "\"x\" at column 2 is neither a hexadecimal digit nor ?. Type bytes as pairs such as "
         "7F 45 4C 46, and ?? for any byte."},
        {"7F,45",
         "\",\" at column 3 is neither a hexadecimal digit nor ?. Type bytes as pairs such as "
         "7F 45 4C 46, and ?? for any byte."},
        {"45 4?", "The ? at column 5 stands beside a digit: ?? stands for a whole byte."},
        {"?4", "The ? at column 1 stands beside a digit: ?? stands for a whole byte."},
        {"?? ??", "The pattern has only wildcards (?\?): give at least one byte value."},
    };
    for (const auto& [typed, refusal] : cases) {
        const PatternReading reading = ReadBytePattern(typed);
        EXPECT_FALSE(reading.pattern) << typed;
        EXPECT_EQ(reading.refusal, refusal) << typed;
    }
}

// One start serves both directions, so a hit exactly there belongs to the forward search alone.
// With "61 61" in "aaaa" and start 1, forward gives 1 and backward gives 0, though the two hits
// overlap.
struct PatternCase {
    const char* name;
    std::string image;
    std::string pattern;
    int64_t start; // forward: at or after; backward: before
    std::optional<int64_t> forward;
    std::optional<int64_t> backward;
};

// The literal is split because E is a hexadecimal digit and would be read into the \x7F escape.
// This must stay above the table, which copies it while being initialised.
const std::string elf = std::string("\x7F"
                                    "ELF",
                                    4);

// The rows with INT64_MIN and INT64_MAX are there for the arithmetic on the start: a sum or
// difference taken before the start is limited to the image could overflow.
const PatternCase patternCases[] = {
    {"plain", "xx" + elf + "yy", "7F454C46", 0, 2, std::nullopt},
    {"with_blanks_lower_case", "xx" + elf + "yy", " 7f 45 4c 46 ", 0, 2, std::nullopt},
    {"zero_bytes", std::string("ab\0\0\xFFz", 6), "00 00 FF", 0, 2, std::nullopt},
    {"wildcard_at_start", "XbcYbc", "?? 62 63", 1, 3, 0},
    {"wildcard_in_middle", "a1c a2c", "61 ?? 63", 1, 4, 0},
    {"wildcard_at_end", "abXabY", "61 62 ??", 1, 3, 0},
    {"hit_at_zero", "abc", "61", 0, 0, std::nullopt},
    {"hit_at_last_byte", "abcz", "7A", 0, 3, std::nullopt},
    {"wildcard_hit_at_last_byte", "abcz", "?? 7A", 0, 2, std::nullopt},
    {"wildcard_runs_past_the_end", "abcz", "7A ??", 0, std::nullopt, std::nullopt},
    {"overlapping_hits", "aaaa", "61 61", 1, 1, 0},
    {"overlapping_wildcards", "aaaa", "61 ?? 61", 1, 1, 0},
    {"no_hit", "abcabc", "61 ?? 64", 0, std::nullopt, std::nullopt},
    {"empty_image", "", "61", 0, std::nullopt, std::nullopt},
    {"start_past_the_end", "abc", "63", 9, std::nullopt, 2},
    {"negative_start", "abc", "61", -4, 0, std::nullopt},
    {"lowest_start", "abc", "61", INT64_MIN, 0, std::nullopt},
    {"lowest_start_with_wildcards", "abc", "?? 62", INT64_MIN, 0, std::nullopt},
    {"highest_start", "abc", "?? 62", INT64_MAX, std::nullopt, 0},
};

void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << c.name;
}

class PatternTable : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternTable, FindsWhatThePlainScanFinds) {
    const PatternCase& c = GetParam();
    const BytePattern pattern = Read(c.pattern);
    EXPECT_EQ(FindPatternForward(Bytes(c.image), c.start, pattern), c.forward);
    EXPECT_EQ(FindPatternBackward(Bytes(c.image), c.start, pattern), c.backward);
    // The scan must pass the table too, because the random test below takes its answers as the
    // truth.
    EXPECT_EQ(ReferenceForward(c.image, c.start, pattern), c.forward) << "the table itself";
    EXPECT_EQ(ReferenceBackward(c.image, c.start, pattern), c.backward) << "the table itself";
}

INSTANTIATE_TEST_SUITE_P(PatternSearch, PatternTable, testing::ValuesIn(patternCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random images over small alphabets (so hits are common and candidates crowd), patterns taken
// from the image with wildcards put in, some of them longer than 64 bytes, starts anywhere.
class RandomCase {
public:
    explicit RandomCase(uint32_t seed) : random_(seed) {}

    std::string Image() {
        static const std::string alphabets[] = {std::string("\0a", 2), "ab", "abc",
                                                std::string("\0\xFF", 2)};
        const std::string& alphabet = alphabets[Below(4)];
        const bool anyByte = Below(4) == 0;
        // One image in three has 2000 to 10999 bytes and the others 1 to 400. None is empty, which
        // the draws in Pattern() rely on.
        std::string image(Below(3) == 0 ? 2000 + Below(9000) : 1 + Below(400), '\0');
        for (char& byte : image)
            byte = anyByte ? static_cast<char>(Below(256)) : alphabet[Below(alphabet.size())];
        return image;
    }

    BytePattern Pattern(const std::string& image) {
        // One pattern in eight has 65 to 144 bytes, a quarter of the rest 9 to 64, and the others
        // 1 to 8. The image's size limits them all, so a piece of that length can always be cut
        // from it.
        const size_t length = std::min(image.size(), Below(8) == 0   ? 65 + Below(80)
                                                     : Below(4) == 0 ? 9 + Below(56)
                                                                     : 1 + Below(8));
        BytePattern pattern = {{}, {}};
        const size_t from = Below(image.size() - length + 1);
        for (size_t i = 0; i < length; ++i) {
            const bool wild = Below(3) == 0;
            pattern.bytes.push_back(wild ? 0 : static_cast<uint8_t>(image[from + i]));
            pattern.masks.push_back(wild ? 0 : 0xFF);
        }
        if (Below(6) == 0) // one place that the image may not hold
            pattern.bytes[Below(length)] = 'z', pattern.masks[0] = 0xFF;
        // Half of the patterns that have no wildcard so far get one in first place, so that a
        // leading wildcard is tried often.
        if (!pattern.HasWildcards() && Below(2) == 0)
            pattern.masks[0] = 0, pattern.bytes[0] = 0;
        // A pattern of wildcards alone is refused when read, so one place must be fixed. This has
        // to come after the step above, which can turn the only byte of a one-byte pattern into a
        // wildcard. The image's last byte need not fit at that place, so the pattern may become
        // one without a hit.
        if (std::find(pattern.masks.begin(), pattern.masks.end(), 0xFF) == pattern.masks.end())
            pattern.masks.back() = 0xFF, pattern.bytes.back() = static_cast<uint8_t>(image.back());
        // Leaves 0 under each wildcard, the same form that ReadBytePattern gives.
        for (size_t i = 0; i < length; ++i)
            pattern.bytes[i] &= pattern.masks[i];
        return pattern;
    }

    int64_t Start(const std::string& image) {
        // Runs from -1 to the image's size, so a start before the image and one just past its end
        // both occur.
        return static_cast<int64_t>(Below(image.size() + 2)) - 1;
    }

private:
    // Gives 0 to n - 1; with n = 0 the upper end would wrap round to the largest size_t.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    std::mt19937 random_;
};

TEST(PatternSearch, AgreesWithThePlainScanOnRandomImagesBothWays) {
    RandomCase random(20261222);
    int forwardHits = 0;
    int backwardHits = 0;
    constexpr int cases = 4000;
    for (int i = 0; i < cases; ++i) {
        const std::string image = random.Image();
        const BytePattern pattern = random.Pattern(image);
        const int64_t start = random.Start(image);
        const auto forward = ReferenceForward(image, start, pattern);
        const auto backward = ReferenceBackward(image, start, pattern);
        // The same number is the first offset allowed forward and the first one not allowed
        // backward, so the two searches share no offset and leave none out.
        ASSERT_EQ(FindPatternForward(Bytes(image), start, pattern), forward)
            << "case " << i << ", start " << start << ", pattern of " << pattern.Size();
        ASSERT_EQ(FindPatternBackward(Bytes(image), start, pattern), backward)
            << "case " << i << ", before " << start << ", pattern of " << pattern.Size();
        forwardHits += forward.has_value();
        backwardHits += backward.has_value();
    }
    // The comparison means little unless hits and misses are both common.
    EXPECT_GT(forwardHits, cases / 5);
    EXPECT_LT(forwardHits, cases * 4 / 5);
    EXPECT_GT(backwardHits, cases / 5);
    EXPECT_LT(backwardHits, cases * 4 / 5);
}

// Data made of the pattern's own bytes makes every offset a candidate: the scans hand over to
// the linear procedure and still find the hits, for a short pattern and one of several words.
TEST(PatternSearch, CrowdedCandidatesStillFindTheHitsBothWays) {
    std::string image(200000, 'a');
    // The image is otherwise all 'a' and each pattern asks for a single b, so each b gives exactly
    // one hit.
    image[40001] = 'b';
    image[150001] = 'b';
    std::string longPattern;
    for (int i = 0; i < 100; ++i)
        longPattern += i == 50 ? "62 " : i % 7 == 3 ? "?? " : "61 ";
    const std::pair<std::string, int64_t> cases[] = {{"61 ?? 62 61", 2}, {longPattern, 50}};
    for (const auto& [typed, bAt] : cases) {
        const BytePattern pattern = Read(typed);
        // A hit starts bAt bytes before its b: 39999 for the short pattern and 39951 for the long
        // one.
        const int64_t first = 40001 - bAt;
        const int64_t second = 150001 - bAt;
        EXPECT_EQ(FindPatternForward(Bytes(image), 0, pattern), first) << typed;
        EXPECT_EQ(FindPatternForward(Bytes(image), first + 1, pattern), second) << typed;
        EXPECT_EQ(FindPatternForward(Bytes(image), second + 1, pattern), std::nullopt) << typed;
        EXPECT_EQ(FindPatternBackward(Bytes(image), INT64_MAX, pattern), second) << typed;
        // The limit is the second hit itself, which is therefore left out, and the scan has to
        // cross about 110000 near misses to reach the first.
        EXPECT_EQ(FindPatternBackward(Bytes(image), second, pattern), first) << typed;
        EXPECT_EQ(FindPatternBackward(Bytes(image), first, pattern), std::nullopt) << typed;
    }
}

} // namespace
