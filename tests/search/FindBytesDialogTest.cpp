// The Find Bytes dialog: its pattern searched after the cell cursor or before it, Enter as Find
// Next, and a malformed pattern refused before anything is searched.
#include "platform/qt/Widgets.h"
#include "tests/search/FindAgainFixture.h"

#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QTest>

namespace {

using FindBytesDialog = FindAgainFixture;

// The literal is split because a hex escape takes every hexadecimal digit that follows it: written
// in one piece, the E would be read as part of the \x escape.
const std::string elf = std::string("\x7F"
                                    "ELF",
                                    4);

// Each marker overwrites four zero bytes, so the image stays 3000 bytes long as long as an offset
// is at most 2996. The zeros between the markers match none of the patterns searched for here.
std::string ImageWithElfAt(std::initializer_list<size_t> offsets) {
    std::string image(3000, '\0');
    for (const size_t offset : offsets)
        image.replace(offset, elf.size(), elf);
    return image;
}

// Every search starts from where the last one left the cursor, so the order of the calls matters:
// 0 to 100 to 1000 going forward, then back through 100 to 0. The two spellings of the pattern,
// spaced lower case and unspaced capitals, must find the same bytes.
TEST_F(FindBytesDialog, FindsAfterTheCursorAndBeforeIt) {
    OpenBytes(ImageWithElfAt({0, 100, 1000}));
    FindBytes("7f 45 4c 46");
    EXPECT_EQ(PageStart(), 100) << "after the byte under the cursor, offset 0";
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    FindBytes("7F454C46");
    EXPECT_EQ(PageStart(), 1000);
    FindBytes("7F ?? 4C", false);
    EXPECT_EQ(PageStart(), 100);
    FindBytes("7F ?? 4C", false);
    EXPECT_EQ(PageStart(), 0);
    // The page is at offset 0 by now and nothing lies before it, so the miss has to be reported
    // with the page left alone.
    FindBytes("7F ?? 4C", false);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_EQ(PageStart(), 0) << "nothing moves";
}

TEST_F(FindBytesDialog, StartsAfterTheCellCursorWhereverItIs) {
    OpenBytes(ImageWithElfAt({19, 40}));
    Select(2, 2); // offset 19
    // A hit starts at its wildcard, not at its first fixed byte, so the page lands on 40 and not
    // on 41.
    FindBytes("?? 45 4C");
    EXPECT_EQ(PageStart(), 40) << "the hit at the cursor itself is passed over";
    EXPECT_EQ(form->tr1->Position(), 40);
}

TEST_F(FindBytesDialog, EnterInThePatternIsFindNextAndEscapeCloses) {
    OpenBytes(ImageWithElfAt({100}));
    // The hook has to be set before the menu click further down, because it runs while that click
    // has the dialog up.
    host.onModal = [&](TForm&) {
        // Without the leading 7F the match begins one byte into the marker at 100, hence 101.
        findBytesDialog->Pattern1->SetText("45 4C 46");
        QTest::keyClick(WidgetOf(findBytesDialog->Pattern1), Qt::Key_Return);
        EXPECT_EQ(PageStart(), 101);
        QTest::keyClick(WidgetOf(findBytesDialog->Pattern1), Qt::Key_Escape);
        EXPECT_FALSE(WindowOf(*findBytesDialog).isVisible());
    };
    form->FindBytes1->Click();
    EXPECT_EQ(findBytesDialog->Pattern1->Text(), "45 4C 46") << "kept for the next showing";
}

TEST_F(FindBytesDialog, RefusesAMalformedPatternBeforeSearching) {
    OpenBytes(ImageWithElfAt({100}));
    const std::string typed[] = {"", "7F4", "7F 4G", "?? ??"};
    for (const std::string& pattern : typed)
        FindBytes(pattern);
    // The messages are read by index next, so a wrong count has to end the test here.
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(
        host.messages[0],
        "The pattern is empty. Type bytes as pairs such as 7F 45 4C 46, and ?? for any byte.");
    // Columns count from 1 and include blanks: the lone 4 of "7F4" is the third character, and the
    // G of "7F 4G" is the fifth.
    EXPECT_EQ(host.messages[1],
              "\"4\" at column 3 has no partner: a byte is two hexadecimal digits side by side.");
    EXPECT_NE(host.messages[2].find("\"G\" at column 5"), std::string::npos);
    EXPECT_EQ(host.messages[3],
              "The pattern has only wildcards (?\?): give at least one byte value.");
    EXPECT_EQ(PageStart(), 0);
    EXPECT_EQ(form->tr1->Position(), 0);
    TForm* shown = nullptr;
    // The parameter hides the fixture's form inside the lambda. If F3 shows no dialog at all,
    // shown stays null and the comparison fails too.
    host.onModal = [&](TForm& form) { shown = &form; };
    PressF3();
    EXPECT_EQ(shown, searchDialog.get()) << "a refused pattern is no search to go on with";
}

TEST_F(FindBytesDialog, HasItsControlsInTabOrder) {
    EXPECT_EQ(findBytesDialog->Caption(), "Find Bytes");
    EXPECT_EQ(findBytesDialog->Next1->Caption(), "Find Next");
    EXPECT_EQ(findBytesDialog->Previous1->Caption(), "Find Previous");
    // Qt's focus chain also links widgets that Tab passes over, so the loop walks on to the next
    // one that accepts Tab.
    QWidget* next = WidgetOf(findBytesDialog->Pattern1)->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, WidgetOf(findBytesDialog->Next1));
    EXPECT_EQ(WindowOf(*findBytesDialog).minimumSize(), WindowOf(*findBytesDialog).maximumSize())
        << "fixed size";
}

} // namespace

// The dialog never hides the hit it found: over the hit's rows, it moves off them.
TEST_F(FindBytesDialog, MovesOffTheRowsOfTheHitItFound) {
    OpenBytes(ImageWithElfAt({100}));
    WindowOf(*form).show();
    host.onModal = [&](TForm& dialog) {
        // visualRect answers in viewport coordinates, so the corner is mapped through the viewport
        // to the screen, where windows are placed.
        const QPoint row1 =
            WidgetOf(form->Grid)
                ->viewport()
                ->mapToGlobal(WidgetOf(form->Grid)
                                  ->visualRect(WidgetOf(form->Grid)->model()->index(0, 0))
                                  .topLeft());
        // Starting ten pixels above the first row lays the dialog over the row that the hit will
        // be shown in.
        WindowOf(dialog).move(WindowOf(dialog).x(), row1.y() - 10);
        findBytesDialog->Pattern1->SetText("7F 45 4C 46");
        QTest::keyClick(WidgetOf(findBytesDialog->Pattern1), Qt::Key_Return);
        ASSERT_EQ(PageStart(), 100);
        const auto [top, bottom] = form->Grid->RowsOnScreen(1, 1);
        const QRect frame = WindowOf(dialog).frameGeometry();
        // QRect's bottom is the last pixel inside the frame, while the bottom of the rows is the
        // first one below them, hence < on one side and >= on the other.
        EXPECT_TRUE(frame.bottom() < top || frame.top() >= bottom)
            << frame.top() << ".." << frame.bottom() << " over " << top << ".." << bottom;
        QTest::keyClick(WidgetOf(findBytesDialog->Pattern1), Qt::Key_Escape);
    };
    form->FindBytes1->Click();
}
