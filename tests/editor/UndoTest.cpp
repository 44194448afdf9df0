// Edit > Undo and Edit > Redo through the real window: every byte written is a step, growth
// included; the page follows the step through the slider and the cursor lands on its byte.
#include "document/Document.h"
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <ostream>

using namespace std::string_literals;

namespace {

class Undo : public EditingFixture {
protected:
    // Types text into (col, row) and leaves the cell for one that is far from it.
    void Write(int col, int row, const std::string& text) {
        TypeInto(col, row, text);
        // A typed byte reaches the image only when its cell is left. The target differs in both
        // column and row: from (2, 1) the cursor goes to (19, 15), and from (19, 15) to (1, 1).
        Select(col == 19 ? 1 : 19, row == 15 ? 1 : 15);
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The key goes straight to the grid, not to whichever widget has the focus, so it does not
        // test the cell editor's own keys.
        QTest::keyClick(WidgetOf(form->Grid), key, modifiers);
    }
    void PressUndo() { Press(Qt::Key_Z, Qt::ControlModifier); }
    void PressRedo() { Press(Qt::Key_Y, Qt::ControlModifier); }
    // Reads the state of the menu item, so these tests check the greying along with the history
    // behind it.
    bool CanUndo() const { return form->Undo1->Enabled(); }
    bool CanRedo() const { return form->Redo1->Enabled(); }
    std::pair<int, int> Cursor() const { return {form->Grid->Col(), form->Grid->Row()}; }
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool undoes; // else redoes
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class UndoKeys : public Undo, public testing::WithParamInterface<KeyCase> {};

} // namespace

TEST_P(UndoKeys, TakeBackOrDoAgain) {
    const KeyCase& c = GetParam();
    OpenBytes("abc");
    Write(2, 1, "7A");
    // A redo key needs a step that was taken back, so those cases undo first. 0x7A is z: the image
    // goes from abc to azc, back to abc, and with the key to azc again.
    if (!c.undoes)
        PressUndo();
    Press(c.key, c.modifiers);
    EXPECT_EQ(ImageBytes(), c.undoes ? "abc" : "azc");
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoKeys,
                         testing::Values(KeyCase{"CtrlZ", Qt::Key_Z, Qt::ControlModifier, true},
                                         KeyCase{"CtrlShiftZ", Qt::Key_Z,
                                                 Qt::ControlModifier | Qt::ShiftModifier, false},
                                         KeyCase{"CtrlY", Qt::Key_Y, Qt::ControlModifier, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Undo, KeysAreShownBesideTheCaptions) {
    EXPECT_EQ(ItemAction(*form->Undo1).shortcut(), QKeySequence("Ctrl+Z"));
    // The order matters: Qt treats the first shortcut of an action as its primary one and shows
    // that in the menu.
    EXPECT_EQ(ItemAction(*form->Redo1).shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
}

TEST_F(Undo, StepsGoBackAndForthOneByteAtATimeAndGreyTheItemsAtTheEnds) {
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    OpenBytes("abc");
    Write(1, 1, "31");
    Write(3, 1, "33");
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(CanRedo());
    form->Undo1->Click();
    // The latest step goes first: 0x33 at offset 2 is taken back while 0x31 at offset 0 stays.
    EXPECT_EQ(ImageBytes(), "1bc");
    EXPECT_TRUE(CanRedo());
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abc");
    EXPECT_FALSE(CanUndo());
    // With each step taken back the image is the one opened, so it no longer counts as modified.
    EXPECT_FALSE(form->Modified());
    PressUndo(); // greyed: the key does nothing
    EXPECT_EQ(ImageBytes(), "abc");
    form->Redo1->Click();
    form->Redo1->Click();
    EXPECT_EQ(ImageBytes(), "1b3");
    EXPECT_FALSE(CanRedo());
    EXPECT_TRUE(form->Modified());
}

TEST_F(Undo, ANewWriteDropsWhatWasTakenBack) {
    OpenBytes("abc");
    Write(1, 1, "31");
    form->Undo1->Click();
    // Writing in the middle of the history cuts off the step waiting to be redone. Only the new
    // one is left, so a single undo gives abc and greys the item.
    Write(2, 1, "32");
    EXPECT_FALSE(CanRedo());
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abc");
    EXPECT_FALSE(CanUndo());
}

TEST_F(Undo, RewritingTheSameByteIsNoStep) {
    OpenBytes("abc");
    // 0x61 is the a already there, so leaving the cell changes nothing and records nothing.
    Write(1, 1, "61");
    EXPECT_FALSE(CanUndo());
}

TEST_F(Undo, UndoingAGrowthGivesTheImageBackItsLength) {
    OpenBytes(std::string(10, 'a'));
    Write(13, 1, "7E"); // offset 12: three bytes more
    ASSERT_EQ(form->Session().Doc().Size(), 13);
    // Offsets 10 and 11 were filled with zeros to reach offset 12. The three bytes came with one
    // write and go with one undo.
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), std::string(10, 'a'));
    EXPECT_EQ(Cell(11, 1), "");
    // The cursor lands on the cell of the step even though the image no longer reaches it.
    EXPECT_EQ(Cursor(), std::make_pair(13, 1));
    EXPECT_FALSE(form->Modified());
    form->Redo1->Click();
    EXPECT_EQ(ImageBytes(), std::string(10, 'a') + std::string("\0\0\x7E", 3));
    EXPECT_EQ(Cell(13, 1), "7E");
}

TEST_F(Undo, SavingKeepsTheHistoryAndTheUnsavedStateFollowsIt) {
    OpenBytes(std::string(10, 'a'));
    Write(1, 1, "31");
    Write(12, 1, "32"); // grows by two
    form->Sve1->Click();
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(CanUndo());
    form->Undo1->Click();
    EXPECT_TRUE(form->Modified()); // the file on disk has the longer image
    EXPECT_EQ(form->Session().Doc().Size(), 10);
    form->Redo1->Click();
    EXPECT_FALSE(form->Modified());
    // The first undo takes back the growth again and the second passes the point of saving, so the
    // history reaches back beyond the save.
    form->Undo1->Click();
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), std::string(10, 'a'));
    EXPECT_TRUE(form->Modified());
    // Undoing works on the image in memory alone; the file keeps the twelve bytes saved. The s
    // suffix keeps the zero byte from ending the literal.
    EXPECT_EQ(dir.Read("data.bin"), "1aaaaaaaaa\0\x32"s);
}

TEST_F(Undo, OpeningAFileClearsTheHistory) {
    OpenBytes("abc");
    Write(1, 1, "31");
    form->Undo1->Click();
    host.questionReplies.push_back(TModalResult::mrNo);
    Open(MakeFile("other.bin", "xyz"));
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    // A click on the greyed item must not bring a step of the former file into the new one.
    form->Redo1->Click();
    EXPECT_EQ(ImageBytes(), "xyz");
}

TEST_F(Undo, AFailedOpenKeepsTheHistory) {
    OpenBytes("abc");
    Write(1, 1, "31");
    host.questionReplies.push_back(TModalResult::mrNo);
    // The history may be dropped only once the new file is open. Here the open fails, the old
    // image stays, and its steps must still fit it.
    Open(dir.File("missing.bin"));
    EXPECT_TRUE(CanUndo());
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abc");
}

// The slider takes the page to the step's row, keeping the rows where they were laid out; status
// panel 2 shows that its change handler ran.
struct PageCase {
    const char* name;
    int64_t writeAt;   // page start when writing
    int col;           // the cell of row 1 written
    int64_t undoAt;    // page start when undoing
    int64_t pageAfter; // page start afterwards
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class UndoPage : public Undo, public testing::WithParamInterface<PageCase> {};

TEST_P(UndoPage, ShowsTheRestoredByteUnderTheCursor) {
    const PageCase& c = GetParam();
    OpenBytes(Counting(1000));
    form->tr1->SetPosition(c.writeAt);
    Write(c.col, 1, "AA");
    form->tr1->SetPosition(c.undoAt);
    // Moves the cursor away from the restored byte, so that its place afterwards is the work of
    // the undo.
    Select(5, 5);
    form->Undo1->Click();
    // Columns count from 1: page start 600 and column 2 give offset 601.
    const int64_t offset = c.writeAt + c.col - 1;
    EXPECT_EQ(form->State().PageStart, c.pageAfter);
    EXPECT_EQ(form->tr1->Position(), c.pageAfter);
    // If the byte is already in view the slider does not move and its handler has no cause to run,
    // so the panel is checked only when the page changed.
    if (c.pageAfter != c.undoAt) {
        EXPECT_EQ(Panel(2), std::to_string(c.pageAfter));
    }
    // The byte's distance from the page start, split into rows of 19, gives the cell. For offset
    // 601 on page 594 that is 7, so column 8 of row 1.
    const int64_t place = offset - c.pageAfter;
    EXPECT_EQ(Cursor(),
              std::make_pair(1 + static_cast<int>(place % 19), 1 + static_cast<int>(place / 19)));
    EXPECT_EQ(ImageBytes(), Counting(1000));
    EXPECT_EQ(form->State().FileImage().Position(), form->State().PageStart);
}

// Undoing from page 5, rows start at 5 + 19k, and offset 601 lies in the one at 5 + 31 * 19 = 594.
// From page 700 the row holding offset 1 would start at -3, so the page stops at 0. Offset 1017
// would want row start 1007, but the slider ends at 999.
INSTANTIATE_TEST_SUITE_P(Cases, UndoPage,
                         testing::Values(PageCase{"OnThePageItStays", 0, 2, 0, 0},
                                         PageCase{"StillInViewItStays", 0, 2, 1, 1},
                                         PageCase{"AheadItComesBackToItsRow", 600, 2, 5, 594},
                                         PageCase{"BeforeItGoesForwardToItsRow", 0, 2, 700, 0},
                                         PageCase{"PastTheSlidersEndItStopsThere", 999, 19, 0,
                                                  999}),
                         [](const auto& info) { return std::string(info.param.name); });

// Chosen from the menu while a cell is being typed into, Undo first writes the cell back, as
// leaving it would, and then takes back that very byte; Redo brings it back.
TEST_F(Undo, FromTheMenuWhileTypingItTakesBackWhatWasTyped) {
    OpenBytes("abc");
    Write(1, 1, "31");
    // The editor is still open with 32 in it. The click first writes that byte and then takes it
    // back, so the earlier 0x31 survives and the image is 1bc.
    TypeInto(2, 1, "32");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "1bc");
    EXPECT_FALSE(form->Grid->EditorOpen());
    EXPECT_FALSE(form->State().EditPending);
    // With the editor closed the focus must be on the grid again, or the next key would not reach
    // it.
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->Grid));
    form->Redo1->Click();
    EXPECT_EQ(ImageBytes(), "12c");
}

TEST_F(Undo, ARefusedTypedValueStopsIt) {
    OpenBytes("abc");
    Write(1, 1, "31");
    // 0x1FF is 511, more than a byte holds. The value is refused with a message and the undo goes
    // no further, so the step before it, 0x31, is not taken back in its stead.
    TypeInto(2, 1, "1FF");
    form->Undo1->Click();
    EXPECT_EQ(host.messages, std::vector<std::string>{"0..255"});
    EXPECT_EQ(ImageBytes(), "1bc");
}

// Inside the in-place editor the key is the text's own undo.
TEST_F(Undo, CtrlZInTheCellEditorIsTheEditorsOwn) {
    OpenBytes("abc");
    Write(1, 1, "31");
    TypeInto(2, 1, "32");
    // While a cell is being typed into, the focus is on the in-place line edit. The key has to go
    // there, as sending it to the grid would test the other path.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ImageBytes(), "1bc");
    // Nothing to redo means that the document's history was not touched, and the typed 32 was not
    // written either.
    EXPECT_FALSE(CanRedo());
    EXPECT_TRUE(form->Grid->EditorOpen());
}

TEST_F(Undo, APastedByteIsAStepToo) {
    OpenBytes("abc");
    Select(1, 1);
    form->Copy1->Click();
    TypeInto(3, 1, "");
    form->Paste1->Click();
    // Leaving the cell writes the pasted a, which is what makes it a step that can be taken back.
    Select(5, 5);
    ASSERT_EQ(ImageBytes(), "aba");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abc");
    EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}
