// Typed cells written back into the image, by display mode, through the real grid.
#include "document/Document.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "platform/Button.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <ostream>

namespace {

struct WriteBackCase {
    const char* name;
    TDisplayMode mode;
    const char* text;
    int written;         // the byte at offset 1 afterwards (it held 0x11 before)
    const char* message; // "" when none
};

void PrintTo(const WriteBackCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteBack : public EditingFixture, public testing::WithParamInterface<WriteBackCase> {};

constexpr int kBefore = 0x11;

} // namespace

TEST_P(WriteBack, ReadsTheCellByMode) {
    const WriteBackCase& c = GetParam();
    OpenBytes(std::string(30, static_cast<char>(kBefore)));
    ChooseMode(c.mode);
    TypeInto(2, 1, c.text);
    Select(5, 3);
    EXPECT_EQ(Byte(1), c.written);
    EXPECT_EQ(form->Session().Doc().Size(), 30);
    if (*c.message) {
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        // The editor closed: the cell shows the document's byte, not the refused text.
        EXPECT_EQ(Cell(2, 1), c.mode == TDisplayMode::Dec ? "17" : "11");
    } else
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(form->Grid->Col(), 5); // the move goes ahead, refused value or not
    EXPECT_FALSE(form->State().EditPending);
    EXPECT_EQ(form->State().FileImage().Position(), form->State().PageStart);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBack,
    testing::Values(WriteBackCase{"Hex41", TDisplayMode::Hex, "41", 0x41, ""},
                    WriteBackCase{"HexLowerCase", TDisplayMode::Hex, "4a", 0x4A, ""},
                    WriteBackCase{"Hex1FF", TDisplayMode::Hex, "1FF", kBefore, "0..255"},
                    WriteBackCase{"HexEmpty", TDisplayMode::Hex, "", 0, ""},
                    WriteBackCase{"Hex7FFFFFFF", TDisplayMode::Hex, "7FFFFFFF", kBefore, "0..255"},
                    WriteBackCase{"Dec300", TDisplayMode::Dec, "300", kBefore, "0..255"},
                    WriteBackCase{"DecMinusOne", TDisplayMode::Dec, "-1", kBefore, "0..255"},
                    WriteBackCase{"DecEmpty", TDisplayMode::Dec, "", 0, ""},
                    WriteBackCase{"DecLeadingBlank", TDisplayMode::Dec, " 7", 7, ""},
                    WriteBackCase{"DecDollarHex", TDisplayMode::Dec, "$FF", 255, ""},
                    WriteBackCase{"DecZeroXHex", TDisplayMode::Dec, "0x1F", 31, ""},
                    WriteBackCase{"CharFirstCharacter", TDisplayMode::Char, "AB", 65, ""},
                    WriteBackCase{"CharCode233", TDisplayMode::Char, "\xE9", 233, ""},
                    WriteBackCase{"CharEmptyWritesNothing", TDisplayMode::Char, "", kBefore, ""}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct TypoCase {
    const char* name;
    TDisplayMode mode;
    const char* text;
};

void PrintTo(const TypoCase& c, std::ostream* os) {
    *os << c.name;
}

class Typo : public EditingFixture, public testing::WithParamInterface<TypoCase> {};

} // namespace

// A text that is not a number in the mode's form is refused as the conversion error, with the text
// as typed: nothing is written, and the grid stays on the cell with its editor open.
TEST_P(Typo, IsRefusedAndKeepsTheEditOpen) {
    const TypoCase& c = GetParam();
    OpenBytes(std::string(30, static_cast<char>(kBefore)));
    ChooseMode(c.mode);
    TypeInto(2, 1, c.text);
    Select(5, 3);
    EXPECT_EQ(host.messages, std::vector<std::string>{"'" + std::string(c.text) +
                                                      "' is not a valid integer value"});
    EXPECT_EQ(ImageBytes(), std::string(30, static_cast<char>(kBefore)));
    EXPECT_TRUE(form->State().EditPending);
    EXPECT_EQ(form->Grid->Col(), 2);
    EXPECT_TRUE(form->Grid->EditorOpen());
    EXPECT_EQ(form->Grid->EditorText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Typo,
    testing::Values(TypoCase{"HexLetters", TDisplayMode::Hex, "zz"},
                    TypoCase{"HexDigitsThenLetters", TDisplayMode::Hex, "ABzz"},
                    TypoCase{"HexTrailingBlank", TDisplayMode::Hex, "12 "},
                    TypoCase{"HexDollarPrefix", TDisplayMode::Hex, "$FF"},
                    TypoCase{"HexBeyondSixtyFourBits", TDisplayMode::Hex, "1FFFFFFFFFFFFFFFF"},
                    TypoCase{"DecLetters", TDisplayMode::Dec, "abc"},
                    TypoCase{"DecDigitsThenLetters", TDisplayMode::Dec, "ABzz"},
                    TypoCase{"DecTrailingBlank", TDisplayMode::Dec, "12 "},
                    TypoCase{"DecBeyondThirtyTwoBits", TDisplayMode::Dec, "99999999999"}),
    [](const auto& info) { return std::string(info.param.name); });

using CellEditing = EditingFixture;

TEST_F(CellEditing, HexBeyondThirtyTwoBitsIsAConversionErrorThatKeepsTheEdit) {
    OpenBytes(std::string(30, 'a'));
    TypeInto(2, 1, "FFFFFFFF");
    Select(5, 3);
    EXPECT_EQ(host.messages, std::vector<std::string>{"'4294967295' is not a valid integer value"});
    EXPECT_EQ(Byte(1), 'a');
    EXPECT_TRUE(form->State().EditPending);
    EXPECT_EQ(form->Grid->Col(), 2); // the grid stays on the edited cell, its editor open
    EXPECT_TRUE(form->Grid->EditorOpen());
    TypeInto(2, 1, "42");
    Select(5, 3);
    EXPECT_EQ(Byte(1), 0x42);
    EXPECT_FALSE(form->State().EditPending);
}

TEST_F(CellEditing, TypedTextShowsInTheTextColumnAfterTheWriteBack) {
    OpenBytes(std::string(30, 'a'));
    TypeInto(1, 1, "41");
    Select(2, 2);
    EXPECT_EQ(Cell(1, 1), "41");
    EXPECT_EQ(Cell(20, 1).substr(0, 2), "Aa");
}

TEST_F(CellEditing, TheTextColumnIsNeverWrittenBack) {
    OpenBytes(std::string(30, 'a'));
    TypeInto(20, 1, "zzzz");
    Select(1, 2);
    EXPECT_EQ(ImageBytes(), std::string(30, 'a'));
    EXPECT_EQ(Cell(20, 1), "zzzz"); // until the next drawing
    form->Hex1->Click();
    EXPECT_EQ(Cell(20, 1), std::string(19, 'a'));
}

TEST_F(CellEditing, TypingThreeCellsPastTheEndGrowsTheImage) {
    OpenBytes(std::string(10, 'a'));
    TypeInto(13, 1, "7E"); // offset 12; the data ends at 10
    Select(1, 1);
    EXPECT_EQ(ImageBytes(), std::string(10, 'a') + std::string("\0\0\x7E", 3));
    EXPECT_EQ(Panel(1), "Length : 10");
    EXPECT_EQ(form->tr1->Max(), 9);
    EXPECT_EQ(Cell(13, 1), "7E");
    EXPECT_EQ(Cell(11, 1), "00");
    EXPECT_TRUE(form->Modified());
}

// A growth that memory refuses ends the write-back with its message; the image keeps its place at
// the page start, which the step buttons and the search rely on.
TEST_F(CellEditing, AGrowthBeyondMemoryKeepsTheImageAtThePageStart) {
    const int64_t farPage = int64_t{1} << 50;
    form->tr1->SetMax(farPage);
    form->tr1->SetPosition(farPage);
    TypeInto(3, 1, "41"); // offset farPage + 2
    Select(5, 2);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Out of memory while expanding memory stream"});
    EXPECT_EQ(form->Session().Doc().Size(), 0);
    EXPECT_EQ(form->State().FileImage().Position(), form->State().PageStart);
    EXPECT_EQ(form->State().PageStart, farPage);
    EXPECT_TRUE(form->State().EditPending);
}

TEST_F(CellEditing, LeavingAnEmptyCellPastTheEndWritesNothing) {
    OpenBytes(std::string(10, 'a'));
    for (TDisplayMode mode : {TDisplayMode::Hex, TDisplayMode::Dec, TDisplayMode::Char}) {
        ChooseMode(mode);
        Select(15, 1);
        QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F2);
        ASSERT_TRUE(form->Grid->EditorOpen());
        Select(1, 2);
        EXPECT_EQ(form->Session().Doc().Size(), 10);
    }
    EXPECT_FALSE(form->Modified());
}

TEST_F(CellEditing, OpeningAndLeavingWithoutTypingRewritesTheSameByte) {
    OpenBytes(Counting(30));
    Select(4, 1);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F2);
    Select(1, 2);
    EXPECT_EQ(ImageBytes(), Counting(30));
    EXPECT_FALSE(form->Modified());
}

TEST_F(CellEditing, FocusMovingToAStepButtonWritesTheCellBack) {
    OpenBytes(std::string(30, 'a'));
    TypeInto(1, 1, "42");
    WidgetOf(form->b2)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Byte(0), 0x42);
    EXPECT_FALSE(form->Grid->EditorOpen());
    EXPECT_FALSE(form->State().EditPending);
}

TEST_F(CellEditing, ClickingAnotherCellWritesTheCellBack) {
    OpenBytes(std::string(30, 'a'));
    TypeInto(1, 1, "43");
    const QPoint target =
        WidgetOf(form->Grid)->visualRect(WidgetOf(form->Grid)->model()->index(2, 4)).center();
    QTest::mouseClick(WidgetOf(form->Grid)->viewport(), Qt::LeftButton, {}, target);
    EXPECT_EQ(Byte(0), 0x43);
    EXPECT_EQ(form->Grid->Col(), 5);
    EXPECT_EQ(form->Grid->Row(), 3);
}

TEST_F(CellEditing, ARedrawWhileTypingReloadsTheEditorWithTheByte) {
    OpenBytes(std::string(30, 'a'));
    TypeInto(1, 1, "7");
    form->Dec1->Click(); // the typed text is dropped for the byte in decimal
    EXPECT_EQ(form->Grid->EditorText(), "97");
    EXPECT_TRUE(form->State().EditPending);
    Select(2, 2);
    EXPECT_EQ(ImageBytes(), std::string(30, 'a'));
}

// The cell never shows a byte the image lacks: a paste onto a byte cell without its editor is
// written back at once, as one undoable step with its mark.
TEST_F(CellEditing, CopyThenPasteWithoutAnEditorWritesTheByte) {
    OpenBytes(Counting(30));
    Select(3, 1);
    form->Copy1->Click();
    Select(5, 1);
    form->Paste1->Click();
    EXPECT_EQ(Cell(5, 1), "02");
    std::string expected = Counting(30);
    expected[4] = '\x02';
    EXPECT_EQ(ImageBytes(), expected);
    EXPECT_EQ(form->Grid->CellMarks(5, 1), TStringGrid::AllMarked);
    form->Dec1->Click();
    EXPECT_EQ(Cell(5, 1), "2");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), Counting(30));
}

// A pasted text that is no byte writes nothing and leaves nothing pending, so that no later move
// tells its error again; the cell shows the document's byte.
TEST_F(CellEditing, APastedTextThatIsNoByteWritesNothingAndLeavesNothingPending) {
    for (const char* text : {"1FF", "zz"}) {
        host.messages.clear();
        OpenBytes(Counting(30));
        form->State().CellClipboard = text;
        Select(5, 1);
        form->Paste1->Click();
        EXPECT_EQ(host.messages.size(), 1u) << text;
        EXPECT_EQ(ImageBytes(), Counting(30));
        EXPECT_EQ(Cell(5, 1), "04");
        EXPECT_FALSE(form->State().EditPending);
        Select(7, 2);
        WidgetOf(form->b2)->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(host.messages.size(), 1u) << text;
        WidgetOf(form->Grid)->setFocus();
    }
}

TEST_F(CellEditing, PasteWithNothingCopiedChangesNothing) {
    OpenBytes(Counting(30));
    Select(5, 1);
    form->Paste1->Click();
    EXPECT_EQ(ImageBytes(), Counting(30));
    EXPECT_EQ(Cell(5, 1), "04");
    EXPECT_FALSE(form->Undo1->Enabled());
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F2);
    form->Paste1->Click();
    EXPECT_EQ(form->Grid->EditorText(), "04");
    Select(1, 2);
    EXPECT_EQ(ImageBytes(), Counting(30));
    EXPECT_FALSE(form->Modified());
}

// A typo left by moving the focus away is told once; the closed cell shows the byte again.
TEST_F(CellEditing, ATypoLeftByTheFocusShowsTheByteAndIsToldOnce) {
    OpenBytes(std::string(30, static_cast<char>(kBefore)));
    TypeInto(2, 1, "zz");
    WidgetOf(form->b2)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(host.messages, std::vector<std::string>{"'zz' is not a valid integer value"});
    EXPECT_FALSE(form->Grid->EditorOpen());
    EXPECT_EQ(Cell(2, 1), "11");
    EXPECT_FALSE(form->State().EditPending);
    WidgetOf(form->Grid)->setFocus();
    Select(5, 3);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(ImageBytes(), std::string(30, static_cast<char>(kBefore)));
}

TEST_F(CellEditing, PasteIntoAnOpenEditorIsWrittenOnLeaving) {
    OpenBytes(Counting(30));
    TypeInto(3, 1, "5A"); // Copy takes the text typed so far
    form->Copy1->Click();
    EXPECT_EQ(form->State().CellClipboard, "5A");
    TypeInto(6, 1, "");
    form->Paste1->Click();
    EXPECT_EQ(form->Grid->EditorText(), "5A");
    Select(1, 2);
    EXPECT_EQ(Byte(5), 0x5A);
    EXPECT_EQ(Byte(2), 0x5A);
    EXPECT_EQ(form->State().CellClipboard, "5A"); // a paste does not empty it
}

// Enter in a cell's editor leaves the cell for the next byte: the cell is written back with the
// checks and messages of leaving it.
namespace {

struct EnterCase {
    const char* name;
    int col, row;        // the edited cell
    const char* text;    // typed, in Hex view
    Qt::Key key;         // Return, or the keypad's Enter
    int toCol, toRow;    // where the cursor is afterwards
    int64_t pageStart;   // afterwards (0 before)
    int written;         // the edited byte afterwards (it held 0x11 before)
    const char* message; // "" when none
    bool editorOpen;     // afterwards, on the edited cell
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterKey : public EditingFixture, public testing::WithParamInterface<EnterCase> {};

} // namespace

TEST_P(EnterKey, WritesTheCellBackAndGoesToTheNextByte) {
    const EnterCase& c = GetParam();
    OpenBytes(std::string(600, static_cast<char>(kBefore)));
    TypeInto(c.col, c.row, c.text);
    const int64_t offset = (c.row - 1) * 19 + (c.col - 1);
    QTest::keyClick(QApplication::focusWidget(), c.key,
                    c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(Byte(offset), c.written);
    EXPECT_EQ(host.messages,
              *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(form->Grid->Col(), c.toCol);
    EXPECT_EQ(form->Grid->Row(), c.toRow);
    EXPECT_EQ(form->State().PageStart, c.pageStart);
    EXPECT_EQ(form->Grid->EditorOpen(), c.editorOpen);
    EXPECT_EQ(form->State().EditPending, c.editorOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnterKey,
    testing::Values(EnterCase{"NextInTheRow", 2, 1, "41", Qt::Key_Return, 3, 1, 0, 0x41, "", false},
                    EnterCase{"KeypadEnter", 2, 1, "41", Qt::Key_Enter, 3, 1, 0, 0x41, "", false},
                    EnterCase{"LastOfARowToTheNextRow", 19, 2, "42", Qt::Key_Return, 1, 3, 0, 0x42,
                              "", false},
                    EnterCase{"LastOfThePageMovesThePageARow", 19, 15, "43", Qt::Key_Return, 1, 15,
                              19, 0x43, "", false},
                    EnterCase{"OutOfRangeIsToldAndGoesOn", 2, 1, "1FF", Qt::Key_Return, 3, 1, 0,
                              kBefore, "0..255", false},
                    EnterCase{"ATypoIsToldAndKeepsTheEditor", 2, 1, "zz", Qt::Key_Return, 2, 1, 0,
                              kBefore, "'zz' is not a valid integer value", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellEditing, EnterOnThePagesLastByteAtTheSlidersEndWritesItAndStays) {
    OpenBytes(std::string(600, 'a'));
    form->tr1->SetPosition(form->tr1->Max()); // no page follows
    const int64_t start = form->State().PageStart;
    TypeInto(19, 15, "42");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(form->State().PageStart, start);
    EXPECT_EQ(Byte(start + 284), 0x42);
    EXPECT_EQ(Cell(19, 15), "42");
    EXPECT_FALSE(form->Grid->EditorOpen());
    EXPECT_EQ(form->Grid->Col(), 19);
    EXPECT_EQ(form->Grid->Row(), 15);
}
