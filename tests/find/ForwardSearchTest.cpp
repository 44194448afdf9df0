/*
 * Checks the forward text search in three ways: against a table of known hits, against
 * WindowProcedureSearch on random images, and in steps against the same search done in one go. The
 * trimming of a typed text has its own table, which also checks the reference trim. RandomCase
 * supplies the images, texts and positions of both random tests from one seeded generator, so
 * adding or reordering its draws changes the cases that follow. A position depends on the image
 * drawn before it, and so do most texts.
 */
#include "find/ForwardSearch.h"
#include "find/SearchText.h"
#include "tests/support/WindowProcedureSearch.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The span only points into the string, which must outlive it. A temporary such as image + "abc"
// lasts until the end of the call it is passed to, and no longer.
std::span<const uint8_t> Bytes(const std::string& image) {
    return {reinterpret_cast<const uint8_t*>(image.data()), image.size()};
}

struct FindCase {
    const char* name;
    std::string image;
    int64_t start;
    std::string text;
    std::optional<int64_t> hit;
};

// Overwrites as many bytes as the text has, so the length stays as asked provided the text fits:
// 200 bytes at 90000 lie well inside 100000.
std::string ImageWith(size_t length, char filler, const std::pair<size_t, std::string>& text) {
    std::string image(length, filler);
    image.replace(text.first, text.second.size(), text.second);
    return image;
}

// The alphabet repeated up to 255 bytes. The last index, 254, gives 'u', so the text_of_256 row
// can add a "z" that does not continue the run.
std::string Text255() {
    std::string text;
    for (int i = 0; i < 255; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

// Two rows expect no hit although the image holds the text: zero_byte_in_text has its three bytes
// at offset 1, and text_of_256 has its text at offset 2. A text with a zero byte or of more than
// 255 bytes is not found. Strings with zero bytes are given a length, since a plain literal would
// end at the first zero.
const FindCase findCases[] = {
    {"at_start", "abcabc", 0, "abc", 0},
    {"lowest_at_or_after_start", "abcabcabc", 1, "abc", 3},
    {"start_on_the_hit", "xxabc", 2, "abc", 2},
    {"ends_on_last_byte", "xxxxabc", 1, "abc", 4},
    {"runs_past_the_end", "xxxxab", 0, "abc", std::nullopt},
    {"single_byte_last", "xxxxz", 4, "z", 4},
    {"start_past_the_end", "abc", 3, "c", std::nullopt},
    {"start_far_past_the_end", "abc", INT64_MAX, "c", std::nullopt},
    {"negative_start_counts_as_zero", "abc", -5, "a", 0},
    {"empty_image", "", 0, "a", std::nullopt},
    {"empty_text", "abc", 0, "", std::nullopt},
    {"zero_byte_in_text", std::string("ab\0cd", 5), 0, std::string("b\0c", 3), std::nullopt},
    {"zeros_before_the_hit", std::string("\0\0\0abc", 6), 0, "abc", 3},
    {"case_differs", "xxABC", 0, "abc", std::nullopt},
    {"high_bytes_exact", "x\xE9t\xC9", 0, "\xC9", 3},
    {"repeated_prefix", "aaaaaab", 0, "aab", 4},
    {"text_of_255", "--" + Text255() + "--", 1, Text255(), 2},
    {"every_offset_a_candidate", ImageWith(100000, 'a', {90000, "ab" + std::string(198, 'a')}), 0,
     "ab" + std::string(198, 'a'), 90000},
    {"hit_where_candidates_hand_over", ImageWith(1000, 'a', {32, "ab" + std::string(198, 'a')}), 0,
     "ab" + std::string(198, 'a'), 32},
    {"text_of_256", "--" + Text255() + "z--", 0, Text255() + "z", std::nullopt},
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindForwardTable : public testing::TestWithParam<FindCase> {};

TEST_P(FindForwardTable, GivesTheLowestWholeOccurrence) {
    const FindCase& c = GetParam();
    EXPECT_EQ(FindForward(Bytes(c.image), c.start, c.text), c.hit);
}

INSTANTIATE_TEST_SUITE_P(ForwardSearch, FindForwardTable, testing::ValuesIn(findCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchText, TrimsBlanksAndControlsAtBothEndsOnly) {
    // The literals with \xA0 are split because a, b and c are hexadecimal digits and would be read
    // as part of the escape. The table also shows that 7F and A0 are kept, while blanks and codes
    // below 20 go.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"abc", "abc"},
        {"  abc  ", "abc"},
        {"\x01\x1F abc\x7F", "abc\x7F"},
        {" a b  c ", "a b  c"},
        {"\xA0"
         "abc\xA0",
         "\xA0"
         "abc\xA0"},
        {std::string("\0a\0", 3), "a"},
    };
    for (const auto& [typed, trimmed] : cases) {
        EXPECT_EQ(TrimmedSearchText(typed), trimmed) << '"' << typed << '"';
        // The reference is held to the same table, so that an error shared by both trims would
        // still show.
        EXPECT_EQ(ReferenceTrim(typed), trimmed) << '"' << typed << '"';
    }
}

// Random images and texts that make the window procedure's corners likely: zero bytes, runs of
// one byte, texts taken from the image (up to its very end), texts of 1 and 255 bytes, blanks
// around them, and texts that can never be found.
class RandomCase {
public:
    explicit RandomCase(uint32_t seed) : random_(seed) {}

    std::string Image() {
        static const std::string alphabets[] = {std::string("\0ab", 3), "a", "ab",
                                                std::string("\0a", 2)};
        const std::string& alphabet = alphabets[Below(4)];
        // Sizes run from 256 to 555. Text() takes pieces of 255 bytes, which would not fit a
        // smaller image.
        std::string image(256 + Below(300), '\0');
        const bool anyByte = Below(5) == 0;
        for (char& byte : image)
            byte = anyByte ? static_cast<char>(Below(256)) : alphabet[Below(alphabet.size())];
        return image;
    }

    std::string Text(const std::string& image) {
        switch (Below(6)) {
        case 0:
            return std::string(1 + Below(8), 'a') + (Below(2) ? "b" : "");
        case 1:
            return Blanks() + Piece(image, 1 + Below(6)) + Blanks();
        case 2:
            return Piece(image, Below(2) ? 1 : 255);
        case 3:
            // Takes the last 1 to 40 bytes, so the text ends exactly on the image's last byte.
            return image.substr(image.size() - 1 - Below(40));
        case 4:
            return Below(2) ? Blanks() : std::string(256, 'a');
        default:
            return Piece(image, 1 + Below(30));
        }
    }

    // Mostly a page start that leaves bytes to search; sometimes anywhere, past the end included.
    int64_t Position(const std::string& image) {
        // The usual draw stays below size - SearchWindowSize, so the position plus the window is
        // still inside the image. It needs an image larger than the window.
        return static_cast<int64_t>(Below(5) == 0 ? Below(image.size() + 1)
                                                  : Below(image.size() - SearchWindowSize));
    }

private:
    // Gives 0 to n - 1. n must not be 0, because n - 1 would wrap round to the largest size_t.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::string Blanks() { return std::string(Below(3), Below(2) ? ' ' : '\t'); }
    std::string Piece(const std::string& image, size_t length) {
        // The + 1 lets a piece end on the last byte; length may be at most the image's size.
        const size_t from = Below(image.size() - length + 1);
        return image.substr(from, length);
    }

    std::mt19937 random_;
};

TEST(ForwardSearch, AgreesWithTheWindowProcedureOnRandomImages) {
    RandomCase random(20240611);
    int hits = 0;
    constexpr int cases = 5000;
    for (int i = 0; i < cases; ++i) {
        const std::string image = random.Image();
        const std::string typed = random.Text(image);
        const int64_t position = random.Position(image);
        TMemoryStream stream;
        stream.Write(image.data(), static_cast<int64_t>(image.size()));
        stream.SetPosition(position);
        const auto expected = WindowProcedureSearch(stream, typed);
        // The window procedure gets the page position and the text as typed. FindForward has to be
        // given the start one window further on and the text already trimmed to do the same
        // search.
        const auto found =
            FindForward(Bytes(image), position + SearchWindowSize, TrimmedSearchText(typed));
        ASSERT_EQ(found, expected) << "case " << i << ", position " << position << ", text of "
                                   << typed.size() << " bytes";
        hits += expected.has_value();
    }
    // The comparison means little unless both outcomes are common.
    EXPECT_GT(hits, cases / 5);
    // With 5000 cases the hits must lie between 1000 and 4000, both ends excluded.
    EXPECT_LT(hits, cases * 4 / 5);
}

} // namespace

TEST(ForwardSearch, InStepsFindsWhatOneSearchFinds) {
    RandomCase random(20261222);
    for (int i = 0; i < 2000; ++i) {
        const std::string image = random.Image();
        const std::string text = TrimmedSearchText(random.Text(image));
        const int64_t start = random.Position(image);
        // Steps of 1 to 40 are often shorter than the text, which can have 255 bytes, so a hit may
        // stretch over many steps.
        const int64_t step = 1 + i % 40;
        int64_t lastDone = 0;
        const auto found = FindForwardInSteps(Bytes(image), start, text, step, [&](int64_t done) {
            // Progress must rise with each report and start above zero; a repeated count would
            // mean a step that got nowhere.
            EXPECT_GT(done, lastDone);
            lastDone = done;
            return true;
        });
        ASSERT_EQ(found, FindForward(Bytes(image), start, text))
            << "case " << i << ", start " << start << ", step " << step;
    }
}

TEST(ForwardSearch, InStepsStopsWhenTold) {
    const std::string image(1000, '.');
    int asked = 0;
    const auto found = FindForwardInSteps(Bytes(image + "abc"), 0, "abc", 100, [&](int64_t done) {
        ++asked;
        return done < 300;
    });
    EXPECT_EQ(found, std::nullopt);
    // The reports come at 100, 200 and 300, and the third answers false. The hit at 1000 is not
    // reached, and the stopped search gives the same empty result as one without a hit.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(FindForwardInSteps(Bytes(image + "abc"), 0, "abc", 100, [](int64_t) { return true; }),
              1000);
}
