// Insert and delete: the insert mode, Delete and Insert Bytes, each one step; the length panel and
// the slider follow, and so do the cursor, the selection and the last hit; what is saved is the
// document at its new length.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/QtPrinters.h"

#include "editor/FindCommands.h"
#include "editor/SelectionCommands.h"
#include "find/BytePattern.h"
#include "platform/Button.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <unistd.h>

namespace {

// The fixture the tests in this file build on: it adds a save that is read back from disk, key
// presses sent to the grid, and the cursor's place as an offset into the document instead of a
// cell.
class InsertDelete : public EditingFixture {
protected:
    // Really saves through the menu, then reads data.bin straight from the disk, so the result is
    // what was written and not what the image holds. It fits only while data.bin is the open
    // document.
    std::string Saved() {
        form->Sve1->Click();
        std::ifstream file(dir.File("data.bin"), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    // The press goes straight to the grid's widget, whatever has the focus; tests in which the
    // focus matters call QTest::keyClick on another widget themselves.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(WidgetOf(form->Grid), key, modifiers);
    }
    // Data cells count from 1 in both directions and a row holds 19 bytes. With PageStart 0,
    // column 3 of row 1 is offset 2 and column 1 of row 2 is offset 19.
    int64_t CursorOffset() const {
        return form->State().PageStart + (form->Grid->Row() - 1) * 19 + form->Grid->Col() - 1;
    }
};

// One edit of "abcdef". The expected length, slider maximum and saved file are all worked out from
// the bytes in after, so a new case needs no further numbers.
struct EditCase {
    const char* name;
    int col;         // the cursor's cell on the first row
    // A label the test branches on, not a key name: "Delete", "InsertTyped" or "InsertBytes".
    // Another text would do no edit at all.
    const char* key; // what is done there
    std::string after;
    int64_t cursor; // the cursor's offset afterwards
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class Edits : public InsertDelete, public testing::WithParamInterface<EditCase> {};

} // namespace

TEST_P(Edits, AreOneStepAndTheLengthFollows) {
    const EditCase& c = GetParam();
    OpenBytes("abcdef");
    Select(c.col, 1);
    const std::string key = c.key;
    if (key == "Delete") {
        Key(Qt::Key_Delete);
    } else if (key == "InsertTyped") {
        Key(Qt::Key_Insert);
        TypeInto(c.col, 1, "41");
        // Leaving the cell writes the typed byte. It also sets the cursor the case expects: from
        // column 4 it goes to column 5, offset 4, just behind the A put in at offset 3.
        Select(c.col + 1, 1);
    } else if (key == "InsertBytes") {
        // The replies answer the prompts in order: first the count, then the fill byte in hex.
        host.inputReplies = {std::string("2"), std::string("FF")};
        form->InsertBytes1->Click();
    }
    EXPECT_EQ(ImageBytes(), c.after);
    EXPECT_EQ(Panel(1), "Length : " + std::to_string(c.after.size()));
    // The slider's last position is the last byte's offset, so five bytes give a maximum of 4.
    EXPECT_EQ(form->tr1->Max(), static_cast<int64_t>(c.after.size()) - 1);
    EXPECT_EQ(CursorOffset(), c.cursor);
    // Saved before the undo on purpose: the steps below then also show that a save leaves the undo
    // history usable.
    EXPECT_EQ(Saved(), c.after);
    // A single undo has to bring everything back, also where two bytes went in together; that is
    // what makes the edit one step.
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abcdef");
    EXPECT_EQ(Panel(1), "Length : 6");
    form->Redo1->Click();
    EXPECT_EQ(ImageBytes(), c.after);
}

// Deleting leaves the cursor on the byte that moved up, or on the new last one: from offset 5 it
// goes to 4. Insert Bytes keeps it on its own byte, so offset 2 becomes 4. The \xFF literals are
// split because a hex escape takes in every hex digit that follows, here the a, b and c of the
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Edits,
    testing::Values(EditCase{"DeleteTheFirst", 1, "Delete", "bcdef", 0},
                    EditCase{"DeleteInTheMiddle", 3, "Delete", "abdef", 2},
                    EditCase{"DeleteTheLast", 6, "Delete", "abcde", 4},
                    EditCase{"TypeInsertedAtTheStart", 1, "InsertTyped", "Aabcdef", 1},
                    EditCase{"TypeInsertedInTheMiddle", 4, "InsertTyped", "abcAdef", 4},
                    EditCase{"TypeInsertedAtTheEnd", 7, "InsertTyped", "abcdefA", 7},
                    EditCase{"InsertBytesAtTheStart", 1, "InsertBytes",
                             "\xFF\xFF"
                             "abcdef",
                             2},
                    EditCase{"InsertBytesInTheMiddle", 3, "InsertBytes",
                             "ab\xFF\xFF"
                             "cdef",
                             4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InsertDelete, InsertModeIsToldInTheStatusBarAndStartsOff) {
    EXPECT_EQ(Panel(4), "OVR");
    EXPECT_FALSE(form->InsertMode());
    // Switched on by the key and off by the menu item, to show that both work on one and the same
    // mode.
    Key(Qt::Key_Insert);
    EXPECT_EQ(Panel(4), "INS");
    EXPECT_TRUE(form->InsertMode1->Checked());
    form->InsertMode1->Click();
    EXPECT_EQ(Panel(4), "OVR");
}

TEST_F(InsertDelete, DeleteTakesTheSelectionOutAndBackspaceOpensTheEditorAsDesigned) {
    OpenBytes(Counting(30));
    Select(2, 1);
    // A range is a start and a length: offsets 2 to 4. The cursor is on offset 1, outside it, so a
    // Delete that took the cursor's byte would give other bytes than expected.
    form->Selections().ShowSelected({2, 3});
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(form->Grid->EditorOpen());
    EXPECT_EQ(ImageBytes(), Counting(30));
    Key(Qt::Key_Escape);
    // Selected anew, so that Delete has a known range whatever Backspace and Escape did to the
    // first one.
    form->Selections().ShowSelected({2, 3});
    Key(Qt::Key_Delete);
    std::string expected = Counting(30);
    expected.erase(2, 3);
    EXPECT_EQ(ImageBytes(), expected);
    // The deleted bytes are gone, so the selection has to be empty and not cover the bytes that
    // moved into their place.
    EXPECT_EQ(form->Selections().Selected(), ByteRange{});
    form->Selections().ShowSelected({0, 2});
    form->Delete1->Click();
    expected.erase(0, 2);
    EXPECT_EQ(ImageBytes(), expected);
    // 30 bytes less 3 by the key and 2 by the menu.
    EXPECT_EQ(Panel(1), "Length : 25");
}

TEST_F(InsertDelete, BackspaceWithoutASelectionOpensTheEditorAsDesigned) {
    OpenBytes(Counting(30));
    // No selection this time. The cursor's byte at offset 1 has to survive, since opening the
    // editor alone changes nothing.
    Select(2, 1);
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(form->Grid->EditorOpen());
    EXPECT_EQ(ImageBytes(), Counting(30));
}

// Delete belongs to the grid: on another control it does what that control does, while Edit >
// Delete chosen from the menu acts wherever the focus is.
TEST_F(InsertDelete, DeleteOnAButtonLeavesTheGridsByte) {
    OpenBytes(Counting(100));
    Select(3, 1);
    QTest::mouseClick(WidgetOf(form->b2), Qt::LeftButton);
    WidgetOf(form->b2)->setFocus(Qt::MouseFocusReason);
    // Without this check the test could pass for the wrong reason, with the key going to a widget
    // that was never focused.
    ASSERT_EQ(QApplication::focusWidget(), WidgetOf(form->b2));
    QTest::keyClick(WidgetOf(form->b2), Qt::Key_Delete);
    EXPECT_EQ(ImageBytes(), Counting(100));
    // The focus is still on the button, yet the menu command takes a byte out of the document: 100
    // becomes 99.
    form->Delete1->Click();
    EXPECT_EQ(form->Session().Doc().Size(), 99);
}

// Each typed byte goes in before the one in its cell: 41 at column 2 makes "xAy", then 42 at
// column 3, where the y now is, makes "xABy".
TEST_F(InsertDelete, TypingOnInInsertModeInsertsInOrder) {
    OpenBytes("xy");
    Key(Qt::Key_Insert);
    TypeInto(2, 1, "41");
    Key(Qt::Key_Return);
    TypeInto(3, 1, "42");
    Key(Qt::Key_Return);
    EXPECT_EQ(ImageBytes(), "xABy");
}

namespace {

// What is done while a cell's editor is open on the byte at offset 2, no text typed into it.
struct UntypedCase {
    const char* name;
    // May be empty: then nothing happens while the editor is open, and it is only left by moving
    // to another cell.
    std::function<void(TForm1&)> whileOpen;
    bool openByClick; // a click on the current cell, else F2
};

void PrintTo(const UntypedCase& c, std::ostream* os) {
    *os << c.name;
}

class UntypedInInsertMode : public InsertDelete, public testing::WithParamInterface<UntypedCase> {};

} // namespace

// Only typed text goes in: an editor that was opened and left with the text a drawing put there
// inserts nothing, however it is left.
TEST_P(UntypedInInsertMode, InsertsNothing) {
    const UntypedCase& c = GetParam();
    OpenBytes(Counting(100));
    Key(Qt::Key_Insert);
    Select(3, 1);
    if (c.openByClick) {
        // The widget's model counts data cells from 0, so index (0, 2) is the grid's column 3, row
        // 1, the cell selected above. The rectangle is in viewport coordinates, which is why the
        // click goes to the viewport.
        const QPoint cell =
            WidgetOf(form->Grid)->visualRect(WidgetOf(form->Grid)->model()->index(0, 2)).center();
        QTest::mouseClick(WidgetOf(form->Grid)->viewport(), Qt::LeftButton, {}, cell);
    } else {
        Key(Qt::Key_F2);
    }
    ASSERT_TRUE(form->Grid->EditorOpen());
    if (c.whileOpen)
        c.whileOpen(*form);
    // Moving to another cell closes an editor that is still open, the moment at which its text
    // would be written.
    Select(7, 2);
    EXPECT_EQ(ImageBytes(), Counting(100));
    // Equal bytes are not enough: no step may have been recorded either, or Undo would be enabled
    // with nothing to take back.
    EXPECT_FALSE(form->Undo1->Enabled());
    EXPECT_EQ(Saved(), Counting(100));
    EXPECT_EQ(Panel(1), "Length : 100");
}

// Each case is another way out of the open editor. The search looks for 50, which is byte 80 of
// the counting bytes, so it does find a hit and is not merely a failed search.
INSTANTIATE_TEST_SUITE_P(
    Cases, UntypedInInsertMode,
    testing::Values(
        UntypedCase{"OpenedByF2AndLeft", nullptr, false},
        UntypedCase{"OpenedByAClickAndLeft", nullptr, true},
        UntypedCase{"AViewCommand", [](TForm1& form) { form.Dec1->Click(); }, false},
        UntypedCase{"ASave", [](TForm1& form) { form.Sve1->Click(); }, true},
        UntypedCase{"FocusToAButton",
                    [](TForm1& form) { WidgetOf(form.b2)->setFocus(Qt::MouseFocusReason); }, false},
        UntypedCase{"ASearchHit",
                    [](TForm1& form) {
                        form.Finding().FindPatternFromCursor(*ReadBytePattern("50").pattern, true,
                                                             nullptr);
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the untyped cases: 41 is what the cell shows for the A already there, yet it
// was typed, so it goes in. Comparing the text with the shown value could not tell the two apart.
TEST_F(InsertDelete, TypingTheShownValueInInsertModeStillInsertsIt) {
    OpenBytes("AB");
    Key(Qt::Key_Insert);
    TypeInto(1, 1, "41");
    Select(1, 2);
    EXPECT_EQ(ImageBytes(), "AAB");
}

// A click on the current cell opens its editor; the paste writes it back first, which must not put
// in a copy of the clicked byte.
TEST_F(InsertDelete, PasteBytesInInsertModeAfterAClickInsertsOnlyTheClipboard) {
    OpenBytes("\x6D\x25\xCF\x73\x10");
    // These letters are no hex digits, so their own four bytes go in; a text such as "58 59" is
    // read as hex and gives XY.
    QGuiApplication::clipboard()->setText("ghij");
    const QPoint first =
        WidgetOf(form->Grid)->visualRect(WidgetOf(form->Grid)->model()->index(0, 0)).center();
    QTest::mouseClick(WidgetOf(form->Grid)->viewport(), Qt::LeftButton, {}, first);
    ASSERT_TRUE(form->Grid->EditorOpen());
    // Sent to the widget with the focus, as a user's key would be, with the cell's editor still
    // open. The mode therefore changes while an edit is under way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    ASSERT_TRUE(form->InsertMode());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ImageBytes(), "ghij\x6D\x25\xCF\x73\x10");
    EXPECT_EQ(Saved(), "ghij\x6D\x25\xCF\x73\x10");
}

TEST_F(InsertDelete, ASelectionAndTheLastHitFollowTheirBytes) {
    std::string bytes(600, '\0');
    // The signature stands at 400 and again at 500. Its literal is split because the E after \x7F
    // would be read as one more hex digit.
    bytes.replace(400, 4,
                  "\x7F"
                  "ELF");
    bytes.replace(500, 4,
                  "\x7F"
                  "ELF");
    OpenBytes(bytes);
    form->Finding().FindPatternFromCursor(*ReadBytePattern("7F 45 4C 46").pattern, true, nullptr);
    ASSERT_EQ(form->Selections().Selected(), (ByteRange{400, 4}));
    // Back to the first page, so that column 1 of row 1 is offset 0 and the bytes go in ahead of
    // both hits.
    form->tr1->SetPosition(0);
    Select(1, 1);
    host.inputReplies = {std::string("0x10"), std::string("00")};
    form->InsertBytes1->Click();
    // 0x10 is 16 bytes, so the hit moves from 400 to 416, and the next one from 500 to 516.
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{416, 4}));
    form->FindNext1->Click();
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{516, 4}))
        << "the search goes on after the moved hit";
}

// A count reads as people write one: decimal unless it says hex; the prompt says so.
TEST_F(InsertDelete, InsertBytesReadsTheCountAsDecimalUnlessItSaysHex) {
    const std::pair<const char*, size_t> cases[] = {
        {"10", 10}, {"0x10", 16}, {"$10", 16}, {" 12 ", 12}, {"0X1f", 31}};
    OpenBytes("ab");
    for (const auto& [typed, count] : cases) {
        // Chosen again on every round, because inserting moves the cursor along with the b.
        Select(2, 1);
        host.inputReplies = {std::string(typed), std::string("2A")};
        form->InsertBytes1->Click();
        EXPECT_EQ(ImageBytes(), "a" + std::string(count, '*') + "b") << typed;
        form->Undo1->Click();
    }
    EXPECT_TRUE(host.messages.empty());
    // Without a prefix 1F is no decimal number. It is refused with a message and not taken as 31.
    host.inputReplies = {std::string("1F")};
    form->InsertBytes1->Click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("decimal (16) or hex (0x10, $10)"), std::string::npos);
    EXPECT_EQ(ImageBytes(), "ab");
}

// Each prompt says how its number is read.
TEST_F(InsertDelete, InsertBytesPromptsSayTheirBase) {
    OpenBytes("ab");
    host.inputReplies = {std::string("1"), std::string("00")};
    form->InsertBytes1->Click();
    EXPECT_EQ(host.lastPrompt, "Fill byte in hex (00 to FF):");
    // No value stands for a prompt that was cancelled. The count is asked first, so its prompt is
    // the last one shown.
    host.inputReplies = {std::nullopt};
    form->InsertBytes1->Click();
    EXPECT_EQ(host.lastPrompt, "Count in decimal (16) or hex (0x10, $10):");
}

// Zero fails as a count, and 1FF, which is 511, does not fit in a byte. A valid count of 2 before
// a bad fill byte must not insert anything either.
TEST_F(InsertDelete, InsertBytesRefusesWhatIsNoCountOrNoByte) {
    OpenBytes("abc");
    host.inputReplies = {std::string("0")};
    form->InsertBytes1->Click();
    host.inputReplies = {std::string("2"), std::string("1FF")};
    form->InsertBytes1->Click();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1], "'1FF' is no byte: type 00 to FF.");
    EXPECT_EQ(ImageBytes(), "abc");
    EXPECT_FALSE(form->Undo1->Enabled());
}

TEST_F(InsertDelete, PasteBytesInInsertModeGoesInAtTheCursor) {
    OpenBytes("abcdef");
    Key(Qt::Key_Insert);
    Select(3, 1);
    // Emptied so that the bytes come from the system clipboard's text and not from cells copied in
    // the editor.
    form->State().CellClipboard.clear();
    QGuiApplication::clipboard()->setText("58 59");
    form->PasteBytes1->Click();
    EXPECT_EQ(ImageBytes(), "abXYcdef");
    // The two pasted bytes end up selected, at the offset where the cursor was.
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{2, 2}));
    EXPECT_EQ(Panel(1), "Length : 8");
}

TEST_F(InsertDelete, GrowthByTypingInOverwriteModeKeepsTheDesignedLength) {
    OpenBytes("abc");
    TypeInto(5, 1, "41");
    Select(1, 2);
    // Column 5 is offset 4, one past the first free offset, so the gap at 3 is filled with a zero
    // byte. The length is passed because the literal would otherwise end at that zero.
    EXPECT_EQ(ImageBytes(), std::string("abc\0A", 5));
    // Unlike inserting, this growth does not reach the panel: the image holds five bytes while it
    // still shows 3.
    EXPECT_EQ(Panel(1), "Length : 3");
    form->Undo1->Click();
    EXPECT_EQ(Panel(1), "Length : 3");
    EXPECT_EQ(ImageBytes(), "abc");
}

TEST_F(InsertDelete, MarksFollowTheBytesNotTheOffsets) {
    OpenBytes("abcdef");
    Select(2, 1);
    host.inputReplies = {std::string("1"), std::string("41")};
    form->InsertBytes1->Click();
    EXPECT_EQ(ImageBytes(), "aAbcdef");
    EXPECT_EQ(form->Grid->CellMarks(1, 1), 0u);
    // Only the inserted A is marked as changed. The bytes behind it have new offsets but their old
    // values.
    EXPECT_EQ(form->Grid->CellMarks(2, 1), TStringGrid::AllMarked);
    for (int col = 3; col <= 7; ++col)
        EXPECT_EQ(form->Grid->CellMarks(col, 1), 0u) << "the shifted bytes are the file's own";
    form->Delete1->Click(); // the cursor stayed on the b
    EXPECT_EQ(ImageBytes(), "aAcdef");
    // The c has moved into the deleted byte's cell and must not take on a mark there.
    EXPECT_EQ(form->Grid->CellMarks(3, 1), 0u);
}

// A file with a second name is rewritten in place, so both names show the new length; the edited
// document is laid out for that path, and streamed for the ordinary one.
TEST_F(InsertDelete, ASaveAtTheNewLengthKeepsAFilesOtherName) {
    OpenBytes("abcdef");
    const std::string other = dir.File("other.bin");
    ASSERT_EQ(::link(dir.File("data.bin").c_str(), other.c_str()), 0);
    Select(3, 1);
    host.inputReplies = {std::string("3"), std::string("2A")};
    form->InsertBytes1->Click();
    EXPECT_EQ(Saved(), "ab***cdef");
    // Read through the second name: had the save put a new file in place of data.bin, this one
    // would still hold "abcdef".
    std::ifstream file(other, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "ab***cdef");
}
