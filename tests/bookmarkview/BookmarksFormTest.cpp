// The Bookmarks window: its rows follow the list, Enter and a double click go to a bookmark,
// Delete removes one, and a name or a note typed over is kept.
#include "tests/support/EditingFixture.h"

#include "bookmarkview/BookmarksForm.h"
#include "editor/BookmarkCommands.h"
#include "editor/SelectionCommands.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Makes two bookmarks through the main window's own keys and then opens the list, so each test
// starts with rows that came the way a user's would.
class BookmarksWindow : public EditingFixture {
protected:
    void SetUp() override {
        // Comes first, as the lines below use the base's form and host.
        EditingFixture::SetUp();
        window = std::make_unique<TBookmarksForm>(nullptr);
        window->Attach(*form);
        OpenBytes(Counting(1000));
        // Added in falling order, so the rising order in the window cannot come from the order of
        // adding.
        for (const int row : {3, 1}) {
            Select(2, row);
            // Each Ctrl+B uses up two typed replies, the name and an empty note, and then the
            // colour.
            host.inputReplies.push_back("row " + std::to_string(row));
            host.inputReplies.push_back("");
            host.nameReplies.push_back("Blue");
            WidgetOf(form->Grid)->setFocus();
            QTest::keyClick(WidgetOf(form->Grid), Qt::Key_B, Qt::ControlModifier);
        }
        QApplication::setActiveWindow(&WindowOf(*form));
        QTest::keyClick(WidgetOf(form->Grid), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::processEvents();
    }
    void TearDown() override {
        // Goes before the base takes down the form it is attached to.
        window.reset();
        EditingFixture::TearDown();
    }
    void KeyInList(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        // While a cell is edited the focus is in its editor, and the key has to go there;
        // otherwise it goes to the list.
        QTest::keyClick(
            focus && WindowOf(*window).isAncestorOf(focus) ? focus : WidgetOf(window->List1), key);
        QApplication::processEvents();
    }
    std::unique_ptr<TBookmarksForm> window;
};

TEST_F(BookmarksWindow, CtrlShiftBShowsTheBookmarksInTheOrderOfTheirOffsets) {
    ASSERT_TRUE(window->Showing());
    EXPECT_EQ(window->Caption(), "Bookmarks");
    EXPECT_EQ(window->List1->Cell(0, 0), "Offset");
    // Row 0 holds the headings, so the first bookmark is in row 1.
    EXPECT_EQ(window->List1->Cell(0, 1), "1");
    EXPECT_EQ(window->List1->Cell(1, 1), "1");
    EXPECT_EQ(window->List1->Cell(2, 1), "row 1");
    // Offsets are shown in hexadecimal: with 19 bytes to a row, the place is 2 * 19 + 1 = 39,
    // which is 0x27.
    EXPECT_EQ(window->List1->Cell(0, 2), "27"); // 39, the third row's second byte
    EXPECT_EQ(window->List1->Cell(2, 2), "row 3");
}

TEST_F(BookmarksWindow, EnterAndADoubleClickGoToTheBookmark) {
    WidgetOf(window->List1)->setFocus();
    window->List1->SelectCell(2, 2);
    KeyInList(Qt::Key_Return);
    EXPECT_EQ(form->CursorOffset(), 39);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{39, 1}));

    window->List1->SelectCell(3, 2); // the first click makes the cell current, the second goes
    GridView& list = WidgetOf(*window->List1);
    // SelectCell takes the column first and counts the heading row, the model takes the row first
    // and does not: index(0, 2) is the cell (2, 1) of the list.
    const QRect cell = list.visualRect(list.model()->index(0, 2));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    EXPECT_EQ(form->CursorOffset(), 1);
}

TEST_F(BookmarksWindow, DeleteRemovesTheRowsBookmark) {
    WidgetOf(window->List1)->setFocus();
    window->List1->SelectCell(2, 1);
    KeyInList(Qt::Key_Delete);
    ASSERT_EQ(form->Bookmarks().List().All().size(), 1u);
    EXPECT_EQ(form->Bookmarks().List().All()[0].name, "row 3");
    EXPECT_EQ(window->List1->Cell(2, 1), "row 3");
}

TEST_F(BookmarksWindow, ANameTypedOverIsKept) {
    WidgetOf(window->List1)->setFocus();
    window->List1->SelectCell(2, 2);
    KeyInList(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Stops here if F2 opened no editor, before the null pointer is used.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Table");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Made first but second in the list, which is ordered by offset too.
    EXPECT_EQ(form->Bookmarks().List().All()[1].name, "Table");
    EXPECT_EQ(window->List1->Cell(2, 2), "Table");
}

} // namespace
