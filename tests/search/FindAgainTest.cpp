// Find Next (F3) and Find Previous (Shift+F3): they go on from the last hit, whichever of Search
// and Find Bytes made it, move the page through the slider, and put the cell cursor on the hit.
#include "platform/qt/MenuWidgets.h"
#include "tests/search/FindAgainFixture.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QAction>

namespace {

using FindAgain = FindAgainFixture;

// Each text overwrites the dots at its offset, so the length stays as given while the texts fit
// inside it. Where texts overlap, the later one wins.
std::string DotsWith(size_t length, const std::vector<std::pair<size_t, std::string>>& texts) {
    std::string image(length, '.');
    for (const auto& [offset, text] : texts)
        image.replace(offset, text.size(), text);
    return image;
}

class FindNextByGap : public FindAgainFixture, public testing::WithParamInterface<int64_t> {};

// Hits closer together than the designed search's 255-byte start are all found, both ways.
TEST_P(FindNextByGap, FindsEveryHitOneAfterAnother) {
    const int64_t gap = GetParam();
    // Beyond 255, where the designed search starts from page 0, so Search finds this hit first.
    const int64_t first = 300;
    OpenBytes(DotsWith(2000, {{first, "x"}, {first + gap, "x"}, {first + 2 * gap, "x"}}));
    Search("x");
    ASSERT_EQ(PageStart(), first);
    for (const int64_t hit : {first + gap, first + 2 * gap}) {
        PressF3();
        EXPECT_EQ(PageStart(), hit);
        EXPECT_EQ(form->tr1->Position(), hit) << "through the slider";
        EXPECT_EQ(Panel(2), std::to_string(hit));
        EXPECT_EQ(Cursor(), std::make_pair(1, 1)) << "the cursor on the hit's first byte";
    }
    // No wrapping round: past the last hit the search reports a miss instead of returning to the
    // first.
    PressF3();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_EQ(PageStart(), first + 2 * gap) << "nothing moves";
    PressF3(true);
    EXPECT_EQ(PageStart(), first + gap);
    PressF3(true);
    EXPECT_EQ(PageStart(), first);
    PressF3(true);
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(PageStart(), first);
}

// 1 puts the hits side by side, 19 is one grid row, and 254 and 256 lie on either side of the
// designed search's 255-byte step.
INSTANTIATE_TEST_SUITE_P(FindAgain, FindNextByGap, testing::Values(1, 19, 254, 256),
                         [](const auto& info) { return std::to_string(info.param) + "_apart"; });

TEST_F(FindAgain, FindsTheLastByteAndShowsItAsThePageStart) {
    OpenBytes(DotsWith(1000, {{400, "z"}, {999, "z"}}));
    Search("z");
    PressF3();
    EXPECT_EQ(PageStart(), 999);
    // The last byte can itself be the page start, so offset 999 is the slider's end.
    EXPECT_EQ(form->tr1->Position(), form->tr1->Max());
    EXPECT_EQ(Cell(1, 1), "7A");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FindAgain, TheDesignedFindKeepsItsStartAfterAFindNext) {
    OpenBytes(DotsWith(3000, {{300, "ab"}, {310, "ab"}, {320, "ab"}, {700, "ab"}}));
    Search("ab");
    PressF3();
    ASSERT_EQ(PageStart(), 310);
    Search("ab"); // from 310 + 255: the hit at 320 is skipped
    EXPECT_EQ(PageStart(), 700);
}

TEST_F(FindAgain, WithNoHitYetStartsAtTheCellCursorAndWritesItsEditFirst) {
    OpenBytes(std::string(1000, '.'));
    Search("x");
    ASSERT_EQ(host.messages, std::vector<std::string>{"Not found."});
    // Row 2 starts at offset 19 and column 6 adds 5, which gives 24. The typed 78 is the code of
    // 'x', so the image holds a hit only once this edit is written.
    TypeInto(6, 2, "78"); // offset 24, still in its editor
    PressF3();
    EXPECT_EQ(Byte(24), 'x');
    EXPECT_EQ(PageStart(), 24);
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    // Still only the miss from the first Search; F3 added none.
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(FindAgain, ARefusedEditStopsTheSearch) {
    OpenBytes(DotsWith(1000, {{500, "x"}}));
    Search("x");
    ASSERT_EQ(PageStart(), 500);
    // 1FF is 511, more than a byte holds, so writing the edit fails. A search that ran all the
    // same would add its own message to the one expected below.
    TypeInto(3, 1, "1FF");
    PressF3(true);
    EXPECT_EQ(host.messages, std::vector<std::string>{"0..255"});
    EXPECT_EQ(PageStart(), 500);
}

TEST_F(FindAgain, GoesOnWithWhicheverSearchWasUsedLast) {
    // The explicit length 2 is needed because the pattern starts with a zero byte, which would
    // otherwise end the string.
    OpenBytes(DotsWith(2000, {{300, "ab"},
                              {320, std::string("\x00\xFF", 2)},
                              {340, "ab"},
                              {360, std::string("\x00\xFF", 2)}}));
    Search("ab");
    FindBytes("00 FF");
    ASSERT_EQ(PageStart(), 320);
    PressF3();
    EXPECT_EQ(PageStart(), 360) << "the byte pattern, not the text";
    PressF3(true);
    EXPECT_EQ(PageStart(), 320);
    Search("ab"); // from 320 + 255: nothing more
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    // Even a search that found nothing becomes the one to repeat. Backwards from 320 the text has
    // a hit at 300, while the byte pattern has none there.
    PressF3(true);
    EXPECT_EQ(PageStart(), 300) << "the text again, backwards from the cursor";
}

TEST_F(FindAgain, WithNothingSearchedYetShowsSearch) {
    OpenBytes("abc");
    TForm* shown = nullptr;
    // Only notes which dialog is shown and leaves it unanswered, so no search is made.
    host.onModal = [&](TForm& form) { shown = &form; };
    PressF3();
    EXPECT_EQ(shown, searchDialog.get());
}

TEST_F(FindAgain, TheCommandsSitInEditWithTheirKeys) {
    // The ampersand marks the access letter that follows it, so these checks cover the letters B,
    // N, v and S too.
    EXPECT_EQ(form->FindBytes1->Caption(), "Find &Bytes...");
    EXPECT_EQ(ItemAction(*form->FindBytes1).shortcut(), QKeySequence("Ctrl+Shift+F"));
    EXPECT_EQ(form->FindNext1->Caption(), "Find &Next");
    EXPECT_EQ(ItemAction(*form->FindNext1).shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(form->FindPrevious1->Caption(), "Find Pre&vious");
    EXPECT_EQ(ItemAction(*form->FindPrevious1).shortcut(), QKeySequence("Shift+F3"));
    EXPECT_EQ(form->Search1->Caption(), "&Search") << "the designed item as it was";
}

} // namespace
