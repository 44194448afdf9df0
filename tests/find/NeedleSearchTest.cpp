// The searches of Find Next, Find Previous and Find Bytes in steps, as they run behind the window:
// the same hits as one search, whatever the step, a hit across two steps included.
#include "find/NeedleSearch.h"

#include "find/PatternSearch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

namespace {

std::span<const uint8_t> Bytes(const std::string& image) {
    return {reinterpret_cast<const uint8_t*>(image.data()), image.size()};
}

// A refused pattern makes value() throw, so a mistyped pattern fails the test at once instead of
// searching for nothing.
BytePattern Read(const std::string& typed) {
    return ReadBytePattern(typed).pattern.value();
}

const auto kAlways = [](int64_t) { return true; };

// Each pattern matches ABCD from its first byte, so the expected offset is 98 for all three, also
// where the first byte is a wildcard.
struct Straddling {
    const char* name;
    const char* pattern;
};

void PrintTo(const Straddling& c, std::ostream* os) {
    *os << c.name;
}

class AcrossASteps : public testing::TestWithParam<Straddling> {};

// "41 42 43 44" at 98..101 with steps of 100: the hit starts in one step and ends in the next,
// both ways, and is found from every start and step around the boundary.
TEST_P(AcrossASteps, IsFoundAsOneSearchFindsIt) {
    std::string image(300, '.');
    image.replace(98, 4, "ABCD");
    const BytePattern pattern = Read(GetParam().pattern);
    // From start 0 a step of 100 parts the hit as AB and CD; the neighbouring steps move the cut
    // to before, inside or just after the four bytes.
    for (const int64_t step : {97, 98, 99, 100, 101, 102}) {
        for (const int64_t start : {0, 1, 98}) {
            const NeedleSearch forward{NeedleKind::Bytes, pattern, true, start};
            EXPECT_EQ(forward.Run(Bytes(image), step, kAlways), 98)
                << "forward, step " << step << ", start " << start;
        }
        // The limit applies only to where a hit starts: with 99 the hit at 98 counts although its
        // other three bytes lie at or past the limit. 1000 is past the end and acts like the size,
        // 300.
        for (const int64_t before : {99, 100, 101, 102, 200, 300, 1000}) {
            const NeedleSearch backward{NeedleKind::Bytes, pattern, false, before};
            EXPECT_EQ(backward.Run(Bytes(image), step, kAlways), 98)
                << "backward, step " << step << ", before " << before;
        }
        // One past the hit going forward, or a limit equal to it going backward, must miss it. The
        // outer parentheses keep the macro from splitting its arguments at the commas between the
        // braces.
        EXPECT_EQ(
            (NeedleSearch{NeedleKind::Bytes, pattern, true, 99}.Run(Bytes(image), step, kAlways)),
            std::nullopt);
        EXPECT_EQ(
            (NeedleSearch{NeedleKind::Bytes, pattern, false, 98}.Run(Bytes(image), step, kAlways)),
            std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(NeedleSearch, AcrossASteps,
                         testing::Values(Straddling{"Plain", "41 42 43 44"},
                                         Straddling{"Wildcards", "41 ?? 43 ??"},
                                         Straddling{"WildcardFirst", "?? 42 43 44"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Seeded random images of few distinct bytes, so that hits are common, against one search.
TEST(NeedleSearch, InStepsFindsWhatOneSearchFindsBothWays) {
    std::mt19937 random(20261222);
    const char* patterns[] = {"61", "61 62", "61 ?? 61", "?? 62 62", "62 61 ??", "61 62 63 61 62"};
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string image(1 + random() % 300, 'a');
        for (char& byte : image)
            byte = static_cast<char>('a' + random() % 4);
        const BytePattern pattern = Read(patterns[i % std::size(patterns)]);
        const auto size = static_cast<int64_t>(image.size());
        // Runs from -1 to one past the size, so both searches also get starts outside the image.
        const int64_t from = static_cast<int64_t>(random() % (image.size() + 3)) - 1;
        const int64_t step = 1 + i % 50;
        int64_t lastDone = 0;
        // Used by both runs through lastDone. The count must rise strictly and may pass the size
        // by one step at most, since the last step can reach beyond the end.
        const auto rising = [&](int64_t done) {
            EXPECT_GT(done, lastDone);
            EXPECT_LE(done, size + step);
            lastDone = done;
            return true;
        };
        const auto forward =
            NeedleSearch{NeedleKind::Bytes, pattern, true, from}.Run(Bytes(image), step, rising);
        ASSERT_EQ(forward, FindPatternForward(Bytes(image), from, pattern)) << "case " << i;
        // Without this reset the backward run would be measured against the forward run's last
        // count and its first report could fail.
        lastDone = 0;
        const auto backward =
            NeedleSearch{NeedleKind::Bytes, pattern, false, from}.Run(Bytes(image), step, rising);
        ASSERT_EQ(backward, FindPatternBackward(Bytes(image), from, pattern)) << "case " << i;
        // A case can add two hits, one for each direction, which is why the limits below are parts
        // of 6000 and not of 3000.
        hits += forward.has_value() + backward.has_value();
    }
    // The comparison means little unless both outcomes are common.
    EXPECT_GT(hits, 6000 / 5);
    EXPECT_LT(hits, 6000 * 4 / 5);
}

TEST(NeedleSearch, StopsWhenToldEitherWay) {
    const std::string image = "AB" + std::string(1000, '.') + "AB";
    const BytePattern pattern = Read("41 42");
    for (const bool forward : {true, false}) {
        int asked = 0;
        // The pairs lie at 0 and 1002. Starting at 1, or searching before 1002, leaves out the
        // near one, so about a thousand offsets lie ahead either way and the search can be stopped
        // on the third report, at 300.
        const NeedleSearch search{NeedleKind::Bytes, pattern, forward, forward ? 1 : 1002};
        EXPECT_EQ(search.Run(Bytes(image), 100,
                             [&](int64_t done) {
                                 ++asked;
                                 return done < 300;
                             }),
                  std::nullopt);
        EXPECT_EQ(asked, 3);
        // The same object runs again from its own start and now reaches the far pair, so a stopped
        // run leaves nothing behind in it.
        EXPECT_EQ(search.Run(Bytes(image), 100, kAlways), forward ? 1002 : 0);
    }
}

// A text is found as Search finds it: never one with a zero byte, either way.
TEST(NeedleSearch, ATextIsFoundAsSearchFindsIt) {
    // The text "ab" lies at 2 and 8, and the bytes b, 0, c start at 3. The explicit length of 10
    // keeps what follows the zero.
    const std::string image = std::string("..ab\0c..ab", 10);
    const NeedleSearch text{NeedleKind::Text, PatternOfBytes("ab"), true, 3};
    EXPECT_EQ(text.Run(Bytes(image), 2, kAlways), 8);
    EXPECT_EQ((NeedleSearch{NeedleKind::Text, PatternOfBytes("ab"), false, 8}.Run(Bytes(image), 2,
                                                                                  kAlways)),
              2);
    const std::string zero("b\0c", 3);
    EXPECT_EQ((NeedleSearch{NeedleKind::Text, PatternOfBytes(zero), false, 10}.Run(Bytes(image))),
              std::nullopt);
    EXPECT_EQ((NeedleSearch{NeedleKind::Bytes, PatternOfBytes(zero), false, 10}.Run(Bytes(image))),
              3)
        << "a byte pattern may hold a zero";
}

// The extent depends on the start, the direction and the size. Forward it is the size less the
// start, held between 0 and the size, so 10 of 100 leaves 90, -5 gives 100 and 200 gives 0.
// Backward it is the start itself, at most the size.
TEST(NeedleSearch, ExtentCountsTheOffsetsLookedAt) {
    EXPECT_EQ((NeedleSearch{NeedleKind::Bytes, {}, true, 10}.Extent(100)), 90);
    EXPECT_EQ((NeedleSearch{NeedleKind::Bytes, {}, true, -5}.Extent(100)), 100);
    EXPECT_EQ((NeedleSearch{NeedleKind::Bytes, {}, true, 200}.Extent(100)), 0);
    EXPECT_EQ((NeedleSearch{NeedleKind::Bytes, {}, false, 10}.Extent(100)), 10);
    EXPECT_EQ((NeedleSearch{NeedleKind::Bytes, {}, false, 200}.Extent(100)), 100);
}

} // namespace
