// Moving the page from the grid: the wheel, Page Up and Down, Ctrl+Home and Ctrl+End, Down on the
// last row and Up on the first; and a pending edit written back before any page move.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QWheelEvent>
#include <ostream>

namespace {

// Turns the wheel over widget by delta (120 a notch, positive away from the user).
void TurnWheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

struct GridMoveCase {
    const char* name;
    int fileSize;  // -1: no file opened (the slider spans 0 to 10)
    int64_t start; // the slider's position before
    int col, row;  // the cell cursor before
    Qt::Key key;   // Qt::Key_unknown: the wheel is turned instead
    Qt::KeyboardModifiers modifiers;
    int wheel;
    int64_t page; // the page start after
    int toCol, toRow;
};

void PrintTo(const GridMoveCase& c, std::ostream* os) {
    *os << c.name;
}

class GridMove : public EditingFixture, public testing::WithParamInterface<GridMoveCase> {};

} // namespace

TEST_P(GridMove, MovesThePageThroughTheSlider) {
    const GridMoveCase& c = GetParam();
    if (c.fileSize >= 0)
        OpenBytes(Counting(static_cast<size_t>(c.fileSize)));
    form->tr1->SetPosition(c.start);
    Select(c.col, c.row);
    if (c.key != Qt::Key_unknown)
        QTest::keyClick(WidgetOf(form->Grid), c.key, c.modifiers);
    else
        TurnWheel(WidgetOf(form->Grid)->viewport(), c.wheel, c.modifiers);
    EXPECT_EQ(form->tr1->Position(), c.page);
    EXPECT_EQ(form->State().PageStart, c.page);
    EXPECT_EQ(form->State().FileImage().Position(), c.page);
    if (c.page != c.start) {
        EXPECT_EQ(Panel(2), std::to_string(c.page));
    }
    EXPECT_EQ(form->Grid->Col(), c.toCol);
    EXPECT_EQ(form->Grid->Row(), c.toRow);
    EXPECT_TRUE(host.messages.empty());
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kWheel = Qt::Key_unknown;

INSTANTIATE_TEST_SUITE_P(
    Moves, GridMove,
    testing::Values(
        // The cursor follows its byte while the byte is still on the page, else keeps its cell.
        GridMoveCase{"PageDown", 1000, 0, 3, 2, Qt::Key_PageDown, kNone, 0, 285, 3, 2},
        GridMoveCase{"PageDownClampsAtTheMaximum", 1000, 900, 1, 1, Qt::Key_PageDown, kNone, 0, 999,
                     1, 1},
        GridMoveCase{"PageUp", 1000, 300, 1, 1, Qt::Key_PageUp, kNone, 0, 15, 1, 1},
        GridMoveCase{"PageUpClampsAtZeroKeepingTheByte", 1000, 100, 1, 1, Qt::Key_PageUp, kNone, 0,
                     0, 6, 6},
        GridMoveCase{"PageDownWithoutAFile", -1, 0, 1, 1, Qt::Key_PageDown, kNone, 0, 10, 1, 1},
        GridMoveCase{"CtrlHome", 1000, 500, 2, 2, Qt::Key_Home, kCtrl, 0, 0, 2, 2},
        // The page whose last row holds the last byte, 999: rows lie as they do from 0.
        GridMoveCase{"CtrlEnd", 1000, 0, 1, 1, Qt::Key_End, kCtrl, 0, 722, 1, 1},
        GridMoveCase{"CtrlEndOnAOnePageFile", 100, 50, 1, 1, Qt::Key_End, kCtrl, 0, 0, 13, 3},
        GridMoveCase{"WheelDownANotch", 1000, 0, 3, 2, kWheel, kNone, -120, 19, 3, 1},
        GridMoveCase{"WheelUpTwoNotches", 1000, 38, 1, 1, kWheel, kNone, 240, 0, 1, 3},
        GridMoveCase{"WheelUpAtZero", 1000, 0, 1, 1, kWheel, kNone, 120, 0, 1, 1},
        GridMoveCase{"WheelDownAtTheMaximum", 1000, 999, 1, 1, kWheel, kNone, -120, 999, 1, 1},
        GridMoveCase{"WheelKeepsTheTextColumnOnItsRow", 1000, 0, 20, 3, kWheel, kNone, -120, 19, 20,
                     2},
        GridMoveCase{"HalfANotchWaits", 1000, 0, 1, 1, kWheel, kNone, -60, 0, 1, 1},
        GridMoveCase{"DownOnTheLastRow", 1000, 0, 4, 15, Qt::Key_Down, kNone, 0, 19, 4, 15},
        GridMoveCase{"DownOnTheLastRowAtTheMaximum", 1000, 999, 4, 15, Qt::Key_Down, kNone, 0, 999,
                     4, 15},
        GridMoveCase{"DownAboveTheLastRowMovesTheCursor", 1000, 0, 4, 14, Qt::Key_Down, kNone, 0, 0,
                     4, 15},
        GridMoveCase{"UpOnTheFirstRow", 1000, 19, 4, 1, Qt::Key_Up, kNone, 0, 0, 4, 1},
        GridMoveCase{"UpOnTheFirstRowAtZero", 1000, 0, 4, 1, Qt::Key_Up, kNone, 0, 0, 4, 1},
        GridMoveCase{"UpBelowTheFirstRowMovesTheCursor", 1000, 19, 4, 2, Qt::Key_Up, kNone, 0, 19,
                     4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A page move started while the user has typed into a cell, through each way of starting one.
struct PendingCase {
    const char* name;
    const char* typed;
    std::function<void(TForm1&)> move;
    int written;  // the byte at offset 101 afterwards; it held 101 (0x65)
    int64_t page; // the page start afterwards
    const char* message;
    bool editorOpen; // a move from outside the grid leaves the editor open, reloaded
};

void PrintTo(const PendingCase& c, std::ostream* os) {
    *os << c.name;
}

class PendingEdit : public EditingFixture, public testing::WithParamInterface<PendingCase> {};

void WheelOverSlider(TForm1& form) {
    TurnWheel(WidgetOf(form.tr1), 120);
}
void WheelOverGrid(TForm1& form) {
    TurnWheel(WidgetOf(form.Grid)->viewport(), -120);
}
} // namespace

TEST_P(PendingEdit, IsWrittenBackBeforeThePageMoves) {
    const PendingCase& c = GetParam();
    OpenBytes(Counting(1000));
    form->tr1->SetPosition(100);
    TypeInto(2, 1, c.typed); // offset 101
    GetParam().move(*form);
    EXPECT_EQ(Byte(101), c.written);
    EXPECT_EQ(form->State().PageStart, c.page);
    EXPECT_EQ(form->tr1->Position(), c.page);
    if (*c.message)
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    else
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(form->Grid->EditorOpen(), c.editorOpen);
    if (c.page == 100) { // refused: what was typed is still there to be mended
        EXPECT_TRUE(form->State().EditPending);
        EXPECT_EQ(form->Grid->EditorText(), c.typed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PendingEdit,
    testing::Values(PendingCase{"WheelOverTheSlider", "41", WheelOverSlider, 0x41, 102, "", true},
                    PendingCase{"WheelOverTheGrid", "41", WheelOverGrid, 0x41, 119, "", false},
                    PendingCase{"PageDownAfterClosingTheEditor", "41",
                                [](TForm1& form) {
                                    form.Grid->HideEditor();
                                    QTest::keyClick(WidgetOf(form.Grid), Qt::Key_PageDown);
                                },
                                0x41, 385, "", false},
                    PendingCase{"AProgramSetting", "41",
                                [](TForm1& form) { form.tr1->SetPosition(500); }, 0x41, 500, "",
                                true},
                    // The refusal goes ahead with the move, as leaving the cell does.
                    PendingCase{"OutOfRangeIsRefusedAndTheMoveGoesOn", "1FF", WheelOverSlider, 101,
                                102, "0..255", true},
                    // An error keeps the page, the editor and the edit.
                    PendingCase{"ATypoKeepsThePage", "zz", WheelOverSlider, 101, 100,
                                "'zz' is not a valid integer value", true},
                    PendingCase{"ATypoKeepsThePageForTheGridsWheel", "zz", WheelOverGrid, 101, 100,
                                "'zz' is not a valid integer value", true}),
    [](const auto& info) { return std::string(info.param.name); });

using GridNavigation = EditingFixture;

TEST_F(GridNavigation, DownOnTheLastRowWritesTheEditAndClosesTheEditor) {
    OpenBytes(Counting(1000));
    TypeInto(5, 15, "AB"); // offset 270
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(Byte(270), 0xAB);
    EXPECT_EQ(form->State().PageStart, 19);
    EXPECT_EQ(form->Grid->Col(), 5);
    EXPECT_EQ(form->Grid->Row(), 15);
    EXPECT_FALSE(form->Grid->EditorOpen());
    EXPECT_FALSE(form->State().EditPending);
    EXPECT_EQ(Cell(5, 14), "AB");
}

TEST_F(GridNavigation, PageKeysWhileEditingStayWithTheGridsOwnCursorMoves) {
    OpenBytes(Counting(1000));
    TypeInto(5, 3, "41");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(form->State().PageStart, 0);
    EXPECT_EQ(Byte(2 * 19 + 4), 0x41); // written as a change of cell writes it
}

TEST_F(GridNavigation, ShiftWheelIsLeftToTheGrid) {
    OpenBytes(Counting(1000));
    TurnWheel(WidgetOf(form->Grid)->viewport(), -120, Qt::ShiftModifier);
    EXPECT_EQ(form->State().PageStart, 0);
}

TEST_F(GridNavigation, TheWheelOverTheFixedCellsMovesThePageToo) {
    OpenBytes(Counting(1000));
    TurnWheel(WidgetOf(form->Grid)->verticalHeader()->viewport(), -120);
    EXPECT_EQ(form->State().PageStart, 19);
    TurnWheel(WidgetOf(form->Grid)->horizontalHeader()->viewport(), -120);
    EXPECT_EQ(form->State().PageStart, 38);
}
