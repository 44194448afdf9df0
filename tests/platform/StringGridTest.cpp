// The grid's editing rules, driven with real key presses, clicks and focus changes.
#include "platform/StringGrid.h"
#include "platform/qt/Widgets.h"
#include "tests/support/ScriptedHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Wraps the strings as a List value of Text items, the form in which the fixture passes Options to
// ApplyProperties.
TPropValue List(std::initializer_list<const char*> items) {
    TPropValue list;
    list.kind = TPropValue::Kind::List;
    for (const char* item : items) {
        TPropValue v;
        v.kind = TPropValue::Kind::Text;
        v.text = item;
        list.items.push_back(v);
    }
    return list;
}

// Shows a 4 x 4 grid beside a button that serves as another place for the focus. Handlers write
// each event into one log as text, so a test compares order, arguments and absence of events in a
// single expectation. Cell texts are the column digit followed by the row digit: column 2, row 1
// holds "21".
class GridEditing : public testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 200);
        auto* layout = new QHBoxLayout(&window);
        grid = new TStringGrid(nullptr);
        layout->addWidget(WidgetOf(grid));
        button = new QPushButton("other", &window);
        layout->addWidget(button);
        grid->SetColCount(4);
        grid->SetRowCount(4);
        grid->ApplyProperties({{"Options", List({"goVertLine", "goHorzLine", "goEditing"})}});
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                grid->SetCell(c, r, std::to_string(c) + std::to_string(r));
        grid->BindEvent(
            "OnGetEditText", TGetEditEvent([this](TObject*, int c, int r, std::string& v) {
                events.push_back("get " + std::to_string(c) + std::to_string(r) + " " + v);
            }));
        grid->BindEvent("OnSelectCell", TSelectCellEvent([this](TObject*, int c, int r, bool& can) {
                            events.push_back("select " + std::to_string(c) + std::to_string(r));
                            // The event is logged before the hook runs, so a selection that the
                            // hook refuses by throwing still shows in the log.
                            if (onSelect)
                                onSelect(c, r, can);
                        }));
        // Records whether the editor is open at the moment of the event, which is how tests tell
        // an exit raised before closing from one raised after it.
        grid->BindEvent("OnExit", TNotifyEvent([this](TObject*) {
                            events.push_back(std::string("exit editor ") +
                                             (grid->EditorOpen() ? "open" : "closed"));
                        }));
        window.show();
        QApplication::setActiveWindow(&window);
        WidgetOf(grid)->setFocus();
        // Without an active window the focus widget is not set and Editor() would find nothing. A
        // failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
        // Drops whatever showing and focusing the grid raised, so each test starts from an empty
        // log.
        events.clear();
    }
    // The grid's widget sits in the window; the grid itself is no widget for the window to free.
    void TearDown() override { delete grid; }

    // Gives null when the focus is not in a line edit. Ask again after each step that may move the
    // focus instead of keeping the pointer.
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    // Grid coordinates count the fixed row and column, but the widget's model does not: cell (1,
    // 1) is model index (0, 0). The index takes the row first. The result is in viewport
    // coordinates, so clicks must be sent to the viewport.
    QPoint CellCentre(int col, int row) {
        return WidgetOf(grid)
            ->visualRect(WidgetOf(grid)->model()->index(row - 1, col - 1))
            .center();
    }

    // Declared first so that it is built before the window and outlives it.
    ScriptedHost host;
    QWidget window;
    TStringGrid* grid = nullptr;
    QPushButton* button = nullptr;
    std::vector<std::string> events;
    std::function<void(int, int, bool&)> onSelect;
};

} // namespace

TEST_F(GridEditing, TypingOpensTheEditorOverTheWholeText) {
    // The first key goes to the grid, which has no editor yet; later keys go to the editor that
    // has taken the focus.
    QTest::keyClick(WidgetOf(grid), Qt::Key_X);
    ASSERT_TRUE(grid->EditorOpen());
    EXPECT_EQ(events, std::vector<std::string>{"get 11 11"});
    QTest::keyClicks(Editor(), "y");
    EXPECT_EQ(grid->Cell(1, 1), "xy"); // every edit lands in the cell at once
    EXPECT_EQ(grid->EditorText(), "xy");
}

// The key acts on the whole text, not on its last character: "11" becomes empty, not "1".
TEST_F(GridEditing, BackspaceOpensTheEditorToo) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_Backspace);
    ASSERT_TRUE(grid->EditorOpen());
    EXPECT_EQ(grid->Cell(1, 1), "");
}

TEST_F(GridEditing, F2PutsTheCaretAfterTheText) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_F2);
    ASSERT_TRUE(grid->EditorOpen());
    // Typing after F2 appends, where a letter typed straight into the grid would replace "11".
    QTest::keyClicks(Editor(), "z");
    EXPECT_EQ(grid->Cell(1, 1), "11z");
}

TEST_F(GridEditing, ClickOnTheCurrentCellOpensTheEditor) {
    // The first click only moves from (1, 1) to (2, 2) and raises the selection. The second finds
    // the cell already current, so it asks for the edit text and raises no selection.
    QTest::mouseClick(WidgetOf(grid)->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    EXPECT_FALSE(grid->EditorOpen());
    EXPECT_EQ(grid->Col(), 2);
    QTest::mouseClick(WidgetOf(grid)->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    EXPECT_TRUE(grid->EditorOpen());
    EXPECT_EQ(events, (std::vector<std::string>{"select 22", "get 22 22"}));
}

TEST_F(GridEditing, ProgramWritingTheEditedCellReloadsTheEditor) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_A);
    grid->SetCell(1, 1, "P");
    EXPECT_EQ(grid->EditorText(), "P");
    grid->SetCell(1, 1, "P"); // the same text reloads as well
    grid->SetCell(2, 1, "Q"); // another cell does not
    // One request comes from opening and one from each write to (1, 1). The typed letter and the
    // write to (2, 1) add none.
    EXPECT_EQ(events, (std::vector<std::string>{"get 11 11", "get 11 P", "get 11 P"}));
    EXPECT_EQ(grid->Cell(1, 1), "P");
}

TEST_F(GridEditing, SelectCellRunsBeforeTheMoveWithTheEditorOpen) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_K);
    // These checks run inside the event: the grid still stands on (1, 1) while the typed text is
    // already in the cell.
    onSelect = [this](int, int, bool&) {
        EXPECT_TRUE(grid->EditorOpen());
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->Cell(1, 1), "k");
    };
    QTest::mouseClick(WidgetOf(grid)->viewport(), Qt::LeftButton, {}, CellCentre(3, 2));
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_FALSE(grid->EditorOpen());
    // Closing the editor for a move within the grid must not count as leaving it, so no exit is
    // logged.
    EXPECT_EQ(events, (std::vector<std::string>{"get 11 11", "select 32"}));
}

TEST_F(GridEditing, AFailingSelectCellKeepsTheGridOnItsCell) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_K);
    onSelect = [](int, int, bool&) { throw Exception("refused"); };
    QTest::keyClick(Editor(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_TRUE(grid->EditorOpen());
    // The exception does not come out of the key press; its text reaches the host as a message.
    EXPECT_EQ(host.messages, std::vector<std::string>{"refused"});
}

TEST_F(GridEditing, KeysMoveBetweenCellsButNeverOntoFixedOnes) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    QTest::keyClick(WidgetOf(grid), Qt::Key_Up);
    QTest::keyClick(WidgetOf(grid), Qt::Key_Up);
    QTest::keyClick(WidgetOf(grid), Qt::Key_Left);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    // Down and the first Up move between rows 1 and 2. The second Up and Left would enter row 0
    // and column 0, so they must not even raise a selection.
    EXPECT_EQ(events, (std::vector<std::string>{"select 12", "select 11"}));
}

TEST_F(GridEditing, LeavingForAnotherControlRaisesExitBeforeClosing) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_K);
    button->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(grid->EditorOpen());
    // The exit handler still finds the editor open, although it is closed by the time setFocus
    // returns.
    EXPECT_EQ(events, (std::vector<std::string>{"get 11 11", "exit editor open"}));
}

TEST_F(GridEditing, LeavingWithoutAnEditorRaisesExitOnce) {
    button->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(events, std::vector<std::string>{"exit editor closed"});
}

TEST_F(GridEditing, TabInTheEditorLeavesTheGrid) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_K);
    QTest::keyClick(Editor(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button);
    // Tab does not step to the next cell; the column stays and the focus goes to the button.
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"get 11 11", "exit editor open"}));
}

TEST_F(GridEditing, AnotherWindowTakingTheFocusKeepsTheEditorOpen) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_K);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The focus reason marks a change of window, which must neither close the editor nor raise an
    // exit.
    other.setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(grid->EditorOpen());
    EXPECT_EQ(events, std::vector<std::string>{"get 11 11"});
}

TEST_F(GridEditing, TheMenuBarTakingTheFocusDoesNotLeaveTheGrid) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_K);
    QMenuBar bar(&window);
    bar.addMenu("File");
    bar.show();
    // Here the focus does move inside the same window, so only the menu bar reason tells it from a
    // real exit.
    bar.setFocus(Qt::MenuBarFocusReason);
    EXPECT_TRUE(grid->EditorOpen());
    EXPECT_EQ(events, std::vector<std::string>{"get 11 11"});
}

TEST_F(GridEditing, DoubleClickOnAnotherCellOpensItsEditor) {
    // A single click on a cell that is not current would only move there; the double click must
    // move and open.
    QTest::mouseDClick(WidgetOf(grid)->viewport(), Qt::LeftButton, {}, CellCentre(3, 3));
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_TRUE(grid->EditorOpen());
}

TEST_F(GridEditing, EscapeGivesTheCellBackItsText) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_Z);
    EXPECT_EQ(grid->Cell(1, 1), "z");
    // The cell already holds "z" because edits land at once, so Escape has to restore the text
    // from before the edit.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorOpen());
    EXPECT_EQ(grid->Cell(1, 1), "11");
}

TEST_F(GridEditing, ARefusedMoveGivesTheFocusBackToTheEditor) {
    QTest::keyClick(WidgetOf(grid), Qt::Key_K);
    onSelect = [this](int, int, bool&) {
        button->setFocus(Qt::ActiveWindowFocusReason); // as a message box would take it
        throw Exception("refused");
    };
    QTest::keyClick(Editor(), Qt::Key_Down);
    ASSERT_NE(Editor(), nullptr);
    // Getting "km" shows that the editor came back with its caret after the "k"; had the text been
    // selected again, "m" would have replaced it.
    QTest::keyClicks(Editor(), "m");
    EXPECT_EQ(grid->Cell(1, 1), "km");
}
