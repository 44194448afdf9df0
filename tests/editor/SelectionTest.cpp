// Selecting bytes: by Shift with the keys, by Shift+click and a drag, by Select All and by a hit;
// drawn in the cells and the text column, told in the status bar, kept while the page moves.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/QtPrinters.h"

#include "document/Document.h"
#include "editor/FindCommands.h"
#include "editor/SelectionCommands.h"
#include "find/BytePattern.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <ostream>

namespace {

struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// One walk of the keyboard: the cursor starts on the cell at col and row, the keys are sent in
// order, and the result is compared once at the end. Columns 1 to 19 hold bytes and rows 1 to 15
// are data, so on a page starting at p a cell stands for offset p + (row - 1) * 19 + (col - 1).
struct SelectCase {
    const char* name;
    int col;
    int row;
    std::vector<KeyStroke> keys;
    // Start offset and length, not start and end: {1, 2} is bytes 1 and 2. An empty range means
    // nothing is selected.
    ByteRange selected;
    // Offset of the byte in the first cell after the last key, which shows whether the page had to
    // move to keep the cursor in view.
    int64_t pageStart;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SelectCase. Without it a failing case is printed as raw bytes instead of its name.
void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectingByKeys : public EditingFixture, public testing::WithParamInterface<SelectCase> {};

constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

} // namespace

// The cell the cursor stands on before the first Shift key becomes the anchor, and both the
// anchor's byte and the cursor's byte belong to the selection. That is why one Shift+Right selects
// two bytes.
TEST_P(SelectingByKeys, SelectFromTheCursor) {
    const SelectCase& c = GetParam();
    OpenBytes(Counting(1000));
    Select(c.col, c.row);
    for (const KeyStroke& stroke : c.keys)
        QTest::keyClick(WidgetOf(form->Grid), stroke.key, stroke.modifiers);
    EXPECT_EQ(form->Selections().Selected(), c.selected);
    EXPECT_EQ(form->State().PageStart, c.pageStart);
    // Extending a selection must leave the grid in navigation, or the next key would go into a
    // cell's text.
    EXPECT_FALSE(form->Grid->EditorOpen());
}

// Ranges follow from the cell formula. Row 15, column 1 is 14 * 19 = 266; Shift+Down goes to 285,
// one past the 285 bytes of the page, so the page moves one row to 19 and 266 to 285 makes 20
// bytes. Column 5 of row 3 is 42, hence 43 bytes back to the start. Going right once and left
// twice from offset 4 ends on 3, and the range turns over its anchor to {3, 2}.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectingByKeys,
    testing::Values(
        SelectCase{"ShiftRightThrice",
                   1,
                   1,
                   {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}},
                   {0, 4},
                   0},
        SelectCase{"ShiftLeft", 3, 1, {{Qt::Key_Left, kShift}}, {1, 2}, 0},
        SelectCase{"ShiftRightAtARowsEnd", 19, 1, {{Qt::Key_Right, kShift}}, {18, 2}, 0},
        SelectCase{"ShiftDown", 1, 1, {{Qt::Key_Down, kShift}}, {0, 20}, 0},
        SelectCase{
            "ShiftDownOnTheLastRowMovesARow", 1, 15, {{Qt::Key_Down, kShift}}, {266, 20}, 19},
        SelectCase{"ShiftUpOnTheFirstRowAtTheTop", 2, 1, {{Qt::Key_Up, kShift}}, {0, 2}, 0},
        SelectCase{"ShiftPageDown", 1, 1, {{Qt::Key_PageDown, kShift}}, {0, 286}, 19},
        SelectCase{"ShiftCtrlEnd", 1, 1, {{Qt::Key_End, kShiftCtrl}}, {0, 1000}, 722},
        SelectCase{"ShiftCtrlHome", 5, 3, {{Qt::Key_Home, kShiftCtrl}}, {0, 43}, 0},
        SelectCase{"BackAndForthOverTheAnchor",
                   5,
                   1,
                   {{Qt::Key_Right, kShift}, {Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}},
                   {3, 2},
                   0},
        SelectCase{"EscapeClears",
                   1,
                   1,
                   {{Qt::Key_Right, kShift}, {Qt::Key_Escape, Qt::NoModifier}},
                   {},
                   0},
        SelectCase{"APlainKeyClears",
                   1,
                   1,
                   {{Qt::Key_Right, kShift}, {Qt::Key_Right, Qt::NoModifier}},
                   {},
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

using Selecting = EditingFixture;

namespace {
// Takes the form's numbering, where row 0 is the heading and column 0 the position. The model
// holds neither, so both are lowered by one: cell (1, 1) is index (0, 0), and the text column 20
// is index 19. The point is in viewport coordinates, as Mouse expects.
QPoint CellCentre(GridView& grid, int col, int row) {
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, col - 1));
    return cell.center();
}

// Sends one event straight to the viewport, the widget in which an item view takes its mouse
// input. The handler has finished when this returns, so a test can check the result on its next
// line.
void Mouse(GridView& grid, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF global = grid.viewport()->mapToGlobal(QPointF(at));
    // Qt keeps two things apart here: the button that caused the event, which is none for a move,
    // and the buttons held once it has happened. A drag's moves therefore pass LeftButton in
    // buttons, and a release passes NoButton.
    QMouseEvent event(type, QPointF(at), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      modifiers);
    QApplication::sendEvent(grid.viewport(), &event);
}

void Click(GridView& grid, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(grid, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    Mouse(grid, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}
} // namespace

// The cursor goes from offset 17 to 36, so row 1 is marked in columns 18 and 19 and row 2 in
// columns 1 to 18. The cells on either side are checked as well, to catch a range that is one too
// long.
TEST_F(Selecting, IsDrawnInTheCellsAndTheTextColumnAndToldInTheStatusBar) {
    OpenBytes(Counting(1000));
    Select(18, 1);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Down, kShift); // 17 to 36
    EXPECT_EQ(form->Grid->CellSelected(17, 1), 0u);
    EXPECT_EQ(form->Grid->CellSelected(18, 1), TStringGrid::AllMarked);
    EXPECT_EQ(form->Grid->CellSelected(18, 2), TStringGrid::AllMarked);
    EXPECT_EQ(form->Grid->CellSelected(19, 2), 0u);
    // In the text column the value has one bit for each character, bit 0 being the row's first
    // byte. Row 1 has bytes 17 and 18, thus bits 17 and 18; row 2 has its first 18 bytes, thus
    // bits 0 to 17.
    EXPECT_EQ(form->Grid->CellSelected(20, 1), (1u << 17) | (1u << 18));
    EXPECT_EQ(form->Grid->CellSelected(20, 2), (1u << 18) - 1);
    EXPECT_EQ(Panel(3), "20 bytes"); // the whole text is wider than the panel
    // Offsets are told in hexadecimal and the last one is inclusive: 17 is 11 and 36 is 24.
    EXPECT_EQ(WidgetOf(form->st1)->Panels().at(3)->toolTip().toStdString(),
              "Selected 20 bytes at 11-24");
}

// Panel(3) gives the text before it is shortened, while the label's own text ends in the ellipsis
// U+2026. The tooltip and the accessible name must both carry the full sentence, whose last offset
// is 2999999, or 2DC6BF.
TEST_F(Selecting, AStatusTextTooLongForThePanelIsShortenedNotCut) {
    OpenBytes(Counting(3'000'000));
    form->SelectAll1->Click();
    // Its shortest form, at the desktop's small size, is still too wide: it is shortened at its
    // end, never drawn smaller, and read whole.
    EXPECT_EQ(Panel(3), "3000000 bytes");
    QLabel* panel = WidgetOf(form->st1)->Panels().at(3);
    EXPECT_TRUE(panel->text().endsWith(QChar(0x2026))) << panel->text().toStdString();
    EXPECT_GE(QFontInfo(panel->font()).pixelSize(), form->st1->SmallestTextPixels());
    EXPECT_EQ(panel->toolTip().toStdString(), "Selected 3000000 bytes at 0-2DC6BF");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name),
              "Selected 3000000 bytes at 0-2DC6BF");
}

// The plain click on column 2 puts the anchor on offset 1. The Shift+click on column 5 of row 2
// reaches 19 + 4 = 23, and offsets 1 to 23 are 23 bytes.
TEST_F(Selecting, ShiftClickSelectsFromTheCursorAndAPlainClickClears) {
    OpenBytes(Counting(1000));
    Click(*WidgetOf(form->Grid), CellCentre(*WidgetOf(form->Grid), 2, 1));
    Click(*WidgetOf(form->Grid), CellCentre(*WidgetOf(form->Grid), 5, 2), Qt::ShiftModifier);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{1, 23}));
    EXPECT_FALSE(form->Grid->EditorOpen());
    Click(*WidgetOf(form->Grid), CellCentre(*WidgetOf(form->Grid), 7, 3));
    EXPECT_EQ(form->Selections().Selected(), ByteRange{});
}

TEST_F(Selecting, ADragOverTheCellsSelectsAndPastTheBottomMovesTheRows) {
    OpenBytes(Counting(1000));
    GridView& grid = *WidgetOf(form->Grid);
    Mouse(grid, QEvent::MouseButtonPress, CellCentre(grid, 2, 1), Qt::LeftButton);
    Mouse(grid, QEvent::MouseMove, CellCentre(grid, 4, 1), Qt::LeftButton);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{1, 3}));
    // A point below the whole grid is below its viewport too, so this move asks for rows beyond
    // the page. One such event moves the page by one row, to 19.
    Mouse(grid, QEvent::MouseMove, QPoint(CellCentre(grid, 4, 15).x(), grid.height() + 5),
          Qt::LeftButton);
    EXPECT_EQ(form->State().PageStart, 19);
    // The anchor is kept as a file offset, not as a cell: its row has left the page, yet the
    // selection still starts at byte 1.
    EXPECT_EQ(form->Selections().Selected().start, 1);
    Mouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, 4, 1), Qt::NoButton);
    Mouse(grid, QEvent::MouseMove, CellCentre(grid, 9, 1), Qt::LeftButton);
    EXPECT_EQ(form->Selections().Selected().start, 1) << "no drag once the button was let go";
}

// The cell cursor follows a drag to its end, so that what is typed next goes there; Backspace then
// opens that cell's editor as it always does.
TEST_F(Selecting, ADragTakesTheCursorToItsEndWhereTypingGoes) {
    OpenBytes(Counting(100));
    GridView& grid = *WidgetOf(form->Grid);
    Mouse(grid, QEvent::MouseButtonPress, CellCentre(grid, 2, 1), Qt::LeftButton);
    Mouse(grid, QEvent::MouseMove, CellCentre(grid, 4, 1), Qt::LeftButton);
    Mouse(grid, QEvent::MouseMove, CellCentre(grid, 6, 1), Qt::LeftButton);
    Mouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, 6, 1), Qt::NoButton);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{1, 5}));
    EXPECT_EQ(grid.Col(), 6);
    EXPECT_EQ(grid.Row(), 1);
    // Opening the editor changes no byte; the image is compared before anything is typed.
    QTest::keyClick(&grid, Qt::Key_Backspace);
    EXPECT_TRUE(grid.EditorOpen());
    EXPECT_EQ(ImageBytes(), Counting(100));
    TypeInto(6, 1, "41");
    // Moving to another cell commits the typed 41. Column 6 of row 1 is offset 5, which becomes
    // 'A'.
    Select(1, 3);
    std::string expected = Counting(100);
    expected[5] = 'A';
    EXPECT_EQ(ImageBytes(), expected);
}

namespace {
// A start at or next to the end of the data, where the cursor's move and the selection part ways:
// the cursor may stand on a cell that has no byte, but the range may not cover it.
struct PastTheEndCase {
    const char* name;
    std::string bytes; // the file opened; nothing opened when empty
    int col;           // the cursor's cell on the first row before Shift+Right
    int toCol;         // and after it
    ByteRange selected;
};

void PrintTo(const PastTheEndCase& c, std::ostream* os) {
    *os << c.name;
}

class ShiftRight : public EditingFixture, public testing::WithParamInterface<PastTheEndCase> {};
} // namespace

// Shift+Right moves the cursor as Right does, onto the empty cells past the end too (where typing
// grows the file); the selection holds what exists of the bytes it passed.
TEST_P(ShiftRight, MovesAsRightDoesAndSelectsWhatExists) {
    const PastTheEndCase& c = GetParam();
    // The case without bytes must skip OpenBytes altogether, because opening an empty file is a
    // different state, tested on its own below.
    if (!c.bytes.empty())
        OpenBytes(c.bytes);
    Select(c.col, 1);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, kShift);
    EXPECT_EQ(form->Grid->Col(), c.toCol);
    EXPECT_EQ(form->Grid->Row(), 1);
    EXPECT_EQ(form->Selections().Selected(), c.selected);
    EXPECT_FALSE(form->Grid->EditorOpen());
}

// With 10 bytes the last one is in column 10. Going from there to column 11 passes offsets 9 and
// 10, of which only 9 exists, so {9, 1} is left. From column 12 to 13 it passes 11 and 12, neither
// of which exists, and the range is empty.
INSTANTIATE_TEST_SUITE_P(Cases, ShiftRight,
                         testing::Values(PastTheEndCase{"BeforeAnyOpen", "", 1, 2, {}},
                                         PastTheEndCase{
                                             "FromTheLastByte", Counting(10), 10, 11, {9, 1}},
                                         PastTheEndCase{"PastTheEnd", Counting(10), 12, 13, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selecting, ShiftRightOnAnEmptyFileMovesTheCursorAndTypingThereGrowsIt) {
    OpenBytes("");
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, kShift);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, kShift);
    EXPECT_EQ(form->Grid->Col(), 3);
    EXPECT_EQ(form->Selections().Selected(), ByteRange{});
    // Column 3 is offset 2, so the commit makes a file of three bytes, with zeros in the two cells
    // passed over. The expected string needs its explicit length, since a plain literal would end
    // at the first zero.
    TypeInto(3, 1, "41");
    Select(1, 2);
    EXPECT_EQ(ImageBytes(), std::string("\0\0A", 3));
    // Select left the cursor in row 2. This key without Shift brings it back to offset 0, where
    // the new selection is anchored.
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Up);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, kShift);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, kShift);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, kShift);
    EXPECT_EQ(form->Grid->Col(), 4);
    // The third Shift+Right goes to column 4, offset 3, just past the end; the range stops at the
    // three bytes there are.
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{0, 3}));
}

// The file is all one letter, so a single advance width holds for every character whatever the
// font. The press falls on the middle of the first character, 3 pixels being the text's inset, and
// the move on the middle of the sixth: bytes 0 to 5.
TEST_F(Selecting, ADragOverTheTextColumnSelectsTheBytesUnderItsCharacters) {
    OpenBytes(std::string(1000, 'a'));
    GridView& grid = *WidgetOf(form->Grid);
    const QRect text = grid.visualRect(grid.model()->index(0, 19));
    const int advance = QFontMetrics(grid.font()).horizontalAdvance('a');
    Mouse(grid, QEvent::MouseButtonPress, {text.left() + 3 + advance / 2, text.center().y()},
          Qt::LeftButton);
    Mouse(grid, QEvent::MouseMove, {text.left() + 3 + 5 * advance + advance / 2, text.center().y()},
          Qt::LeftButton);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{0, 6}));
}

// A selection is a range of the file and does not depend on the page or the number format. At
// position 500 the first cell shows a byte within it and must still be drawn as marked.
TEST_F(Selecting, SelectAllTakesTheWholeFileAndStaysThroughViewsAndPageMoves) {
    OpenBytes(Counting(1000));
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{0, 1000}));
    form->Dec1->Click();
    form->tr1->SetPosition(500);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{0, 1000}));
    EXPECT_EQ(form->Grid->CellSelected(1, 1), TStringGrid::AllMarked);
}

TEST_F(Selecting, KeepsWhatStillExistsAfterAnUndoShrinksTheFile) {
    OpenBytes(Counting(10));
    // Column 15 is offset 14, so one edit adds five bytes. Undo takes them all back in one step,
    // and the range is cut from 15 to 10 instead of being dropped.
    TypeInto(15, 1, "41"); // grows the file to 15 bytes
    Select(1, 2);
    form->SelectAll1->Click();
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{0, 15}));
    form->Undo1->Click();
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{0, 10}));
}

TEST_F(Selecting, AFindBytesHitBecomesTheWholeSelection) {
    std::string bytes(600, '\0');
    // The literal is in two parts because E is a hexadecimal digit: written as one, the escape
    // would read on past 7F.
    bytes.replace(400, 4,
                  "\x7F"
                  "ELF");
    OpenBytes(bytes);
    form->Finding().FindPatternFromCursor(*ReadBytePattern("7F 45 4C 46").pattern, true, nullptr);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{400, 4}));
    // 400 is not a multiple of 19, so the page starts at the hit itself and not at a row boundary
    // counted from 0. The four bytes are then in columns 1 to 4, and the check below looks at the
    // last of them.
    EXPECT_EQ(form->State().PageStart, 400);
    EXPECT_EQ(form->Grid->CellSelected(4, 1), TStringGrid::AllMarked);
}
