// Copy As writes the selection to the desktop's clipboard in each form; Paste Bytes writes the
// clipboard's bytes into the image as one step.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/QtPrinters.h"

#include "editor/CopyFormats.h"
#include "editor/PastedBytes.h"
#include "editor/SelectionCommands.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "storage/BackgroundLimits.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <fstream>
#include <iterator>
#include <ostream>

namespace {

// One sample serves the writers and the readers below, so the same four bytes are checked in both
// directions. 0x7F has no printable form, while the other three are the letters E, L and F.
const std::vector<uint8_t> kElf{0x7F, 0x45, 0x4C, 0x46};

// The expected text is a std::string, not a const char*, because the Raw case holds a zero byte
// that would end a C string early.
struct FormatCase {
    const char* name;
    std::vector<uint8_t> bytes;
    CopyFormat format;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure;
// without it the struct would be shown as a dump of its raw memory.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// The formatting is a plain function of bytes and form, so these cases need neither a window nor a
// document.
class Formats : public testing::TestWithParam<FormatCase> {};

} // namespace

TEST_P(Formats, WriteTheBytesAsTheFormSays) {
    EXPECT_EQ(FormatBytes(GetParam().bytes, GetParam().format), GetParam().text);
}

// The Base64 cases cover the three possible tails: four bytes leave one over and end in "==", five
// leave two and end in "=", six leave none. In Text, 0x7F, 0x00 and 0x81 become dots while 0xE9
// and the blank stay. Twelve values fill exactly one C array line, with no trailing comma and no
// empty line after it, and an empty input gives no declaration at all. The lambda turns each name
// into part of the test's name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Formats,
    testing::Values(
        FormatCase{"Hex", kElf, CopyFormat::Hex, "7F 45 4C 46"},
        FormatCase{"HexOfOne", {0x00}, CopyFormat::Hex, "00"},
        FormatCase{"CArray", kElf, CopyFormat::CArray,
                   "const unsigned char data[4] = {\n    0x7F, 0x45, 0x4C, 0x46\n};\n"},
        FormatCase{"CArrayOfAFullLine",
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                   CopyFormat::CArray,
                   "const unsigned char data[12] = {\n    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, "
                   "0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B\n};\n"},
        FormatCase{"CArrayEmpty", {}, CopyFormat::CArray, ""},
        FormatCase{"Text", {0x7F, 'E', 0x00, 0xE9, 0x81, ' '}, CopyFormat::Text, ".E.\xE9. "},
        FormatCase{"Base64", kElf, CopyFormat::Base64, "f0VMRg=="},
        FormatCase{"Base64OfFive", {'h', 'e', 'l', 'l', 'o'}, CopyFormat::Base64, "aGVsbG8="},
        FormatCase{"Base64OfSix", {'h', 'e', 'l', 'l', 'o', '!'}, CopyFormat::Base64, "aGVsbG8h"},
        FormatCase{"Raw", {0x00, 0xFF}, CopyFormat::Raw, std::string("\0\xFF", 2)},
        FormatCase{"Empty", {}, CopyFormat::Hex, ""}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
struct PairsCase {
    const char* name;
    const char* text;
    // No value means that the text is not hex, which is a different answer from an empty list of
    // bytes.
    std::optional<std::vector<uint8_t>> bytes;
};

void PrintTo(const PairsCase& c, std::ostream* os) {
    *os << c.name;
}

class HexPairs : public testing::TestWithParam<PairsCase> {};
} // namespace

TEST_P(HexPairs, AreReadOnlyWhenTheTextIsNothingElse) {
    EXPECT_EQ(ReadHexPairs(GetParam().text), GetParam().bytes);
}

// Blanks, tabs, line breaks, commas and colons may separate the pairs, or nothing at all, and the
// 0x prefix is taken in either case. One bad piece refuses the whole text: "7F 4" does not give
// the single byte 0x7F. A text of separators alone is also refused, not read as zero bytes.
INSTANTIATE_TEST_SUITE_P(Cases, HexPairs,
                         testing::Values(PairsCase{"Blanks", "7F 45 4C 46", kElf},
                                         PairsCase{"CArray", "0x7F, 0x45,0x4c , 0X46", kElf},
                                         PairsCase{"Joined", "7f454C46", kElf},
                                         PairsCase{"LineBreaks", "7F 45\r\n4C\t46\n", kElf},
                                         PairsCase{"Colons", "7f:45:4c:46", kElf},
                                         PairsCase{"OddDigit", "7F 4", std::nullopt},
                                         PairsCase{"Words", "hello", std::nullopt},
                                         PairsCase{"Wildcard", "7F ??", std::nullopt},
                                         PairsCase{"PrefixAlone", "0x", std::nullopt},
                                         PairsCase{"OnlyBlanks", " \n", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
struct TypoCase {
    const char* name;
    const char* text;
    // Empty both for a text that reads as hex and for one that is plainly not hex; it is set only
    // for a hex text with a mistake in it.
    std::optional<HexTypo> typo;
};

void PrintTo(const TypoCase& c, std::ostream* os) {
    *os << c.name;
}

class PastedTexts : public testing::TestWithParam<TypoCase> {};
} // namespace

// A text made of hex pairs and separators that fails to read as hex says where; any other text
// that is no hex is its own bytes, unasked.
TEST_P(PastedTexts, TellWhereAHexTextHasATypo) {
    const TypoCase& c = GetParam();
    const PastedText pasted = ReadPastedText(c.text);
    // This has to be an ASSERT: the test must stop here on a mismatch, because the lines below
    // dereference both optionals.
    ASSERT_EQ(pasted.typo.has_value(), c.typo.has_value());
    if (c.typo) {
        EXPECT_EQ(pasted.typo->pair, c.typo->pair);
        EXPECT_EQ(pasted.typo->at, c.typo->at);
    }
    // Even with a typo, the result carries the text's own characters as bytes, so that a caller
    // can still paste them as text once the user agrees. A text that did read as hex, such as
    // "de:ad:be:ef", is left out here, since its bytes are the decoded values.
    if (pasted.typo || !ReadHexPairs(c.text)) {
        const std::string text = c.text;
        EXPECT_EQ(pasted.bytes, std::vector<uint8_t>(text.begin(), text.end()));
    }
}

// Positions count characters from 1: in "DE AD ZZ EF" the two pairs and their blanks take 1 to 6,
// so ZZ is at 7. In "DEA" the pair DE is taken first and the A left over is at 3. A prefix belongs
// to the reported piece, so "0xZZ" is placed at its 0. "a b" consists of hex digits but has no
// whole pair, so it counts as words, while "7F 4" has one and counts as a typo.
INSTANTIATE_TEST_SUITE_P(
    Cases, PastedTexts,
    testing::Values(TypoCase{"APairOfLetters", "DE AD ZZ EF", HexTypo{"ZZ", 7}},
                    TypoCase{"AnOddDigit", "DEA", HexTypo{"A", 3}},
                    TypoCase{"AnOddDigitAtTheEnd", "7F 4", HexTypo{"4", 4}},
                    TypoCase{"APrefixedPair", "0x7F, 0xZZ", HexTypo{"0xZZ", 7}},
                    TypoCase{"ALetterAlone", "DE AD Z EF", HexTypo{"Z", 7}},
                    TypoCase{"Colons", "de:ad:be:ef", std::nullopt},
                    TypoCase{"Words", "hello world", std::nullopt},
                    TypoCase{"ShortWordsOfNoHex", "a b", std::nullopt},
                    TypoCase{"AWildcard", "7F ??", std::nullopt},
                    TypoCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Adds access to the desktop's clipboard, which belongs to the whole application and not to one
// window. A test that pastes therefore puts its own content there first, through the helpers or a
// copy command.
class Clipboard : public EditingFixture {
protected:
    std::string ClipboardText(QClipboard::Mode mode = QClipboard::Clipboard) const {
        return QGuiApplication::clipboard()->text(mode).toStdString();
    }
    void PutText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    // Offers the bytes without any text format, so a paste has only the octet stream to read. The
    // clipboard takes ownership of the QMimeData, which is why it is not deleted here.
    void PutBytes(const QByteArray& bytes) {
        auto* data = new QMimeData;
        data->setData("application/octet-stream", bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Saves through the menu and reads the file back from disk, so a test can compare what was
    // stored and not just the image in memory. Binary mode keeps line-end bytes as they are.
    std::string Saved() {
        form->Sve1->Click();
        std::ifstream file(dir.File("data.bin"), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
};

} // namespace

TEST_F(Clipboard, CopyAsHexTakesTheSelectionAcrossPages) {
    OpenBytes(Counting(1000));
    // A page shows 15 rows of 19 bytes, offsets 0 to 284, so the range 280 to 289 runs over its
    // end. The counting bytes wrap at 256, which makes the first one 280 - 256 = 24, or 0x18.
    form->Selections().ShowSelected({280, 10});
    form->CopyAsHex1->Click();
    EXPECT_EQ(ClipboardText(), "18 19 1A 1B 1C 1D 1E 1F 20 21");
    // Only some platforms, such as X11, have a second clipboard for the current selection;
    // elsewhere there is nothing to compare.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        EXPECT_EQ(ClipboardText(QClipboard::Selection), ClipboardText());
    }
}

TEST_F(Clipboard, CopyAsWithoutASelectionTakesTheCursorsByteAndNothingPastTheEnd) {
    OpenBytes(Counting(20));
    Select(1, 2); // the last byte, 0x13
    form->CopyAsCArray1->Click();
    const std::string one = "const unsigned char data[1] = {\n    0x13\n};\n";
    EXPECT_EQ(ClipboardText(), one);
    // Row 2, column 2 is offset 19 + 1 = 20, the first one past the 20 bytes. The refused copy
    // must leave the clipboard as it was, so the earlier declaration is still expected at the end.
    Select(2, 2);
    form->CopyAsHex1->Click();
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Nothing to copy: the cursor is past the end of the file."});
    EXPECT_EQ(ClipboardText(), one);
}

// A declaration that compiles as pasted: its length in the brackets, twelve values a line.
TEST_F(Clipboard, CopyAsCArrayGivesADeclarationOfTheSelection) {
    OpenBytes(Counting(100));
    // 25 values split into 12, 12 and 1, which shows the line break after each full line and the
    // missing comma after the last value.
    form->Selections().ShowSelected({0x10, 25});
    form->CopyAsCArray1->Click();
    EXPECT_EQ(ClipboardText(), "const unsigned char data[25] = {\n"
                               "    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, "
                               "0x1A, 0x1B,\n"
                               "    0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, "
                               "0x26, 0x27,\n"
                               "    0x28\n"
                               "};\n");
}

// What Copy As C Array wrote pastes back as its bytes; braces in other text are text.
TEST_F(Clipboard, PasteBytesTakesACArrayDeclarationsValues) {
    OpenBytes("abcdef");
    form->Selections().ShowSelected({3, 2});
    form->CopyAsCArray1->Click();
    // The target has the same length as the two copied bytes, so the paste replaces "ab" by "de"
    // without asking about a changed length.
    form->Selections().ShowSelected({0, 2});
    // With the one-cell clipboard empty, the pasted values can only come from the desktop's
    // clipboard.
    form->State().CellClipboard.clear();
    form->PasteBytes1->Click();
    EXPECT_EQ(ImageBytes(), "decdef");
    EXPECT_EQ(PastedBytes("{ 41 }"), std::vector<uint8_t>({'{', ' ', '4', '1', ' ', '}'}));
}

TEST_F(Clipboard, CopyAsRawBytesOffersThemAsAnOctetStream) {
    OpenBytes(std::string("\0\x01\xFF", 3));
    form->SelectAll1->Click();
    form->CopyAsRaw1->Click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The explicit length is needed because the first byte is zero; a plain C string would compare
    // as empty.
    EXPECT_EQ(data->data("application/octet-stream"), QByteArray("\0\x01\xFF", 3));
}

TEST_F(Clipboard, PasteBytesOfHexPairsOverwritesFromTheCursorAsOneStep) {
    OpenBytes(Counting(30));
    Select(3, 1);
    PutText("0x7F, 0x45, 0x4C, 0x46");
    form->PasteBytes1->Click();
    std::string expected = Counting(30);
    // The literal is in two pieces because a hex escape takes every hex digit that follows: in
    // "\x7FELF" the E and the F after the 7F would be at risk of joining the escape.
    expected.replace(2, 4,
                     "\x7F"
                     "ELF");
    EXPECT_EQ(ImageBytes(), expected);
    // The pasted range becomes the selection. A test that pastes and then wants the cursor's byte
    // alone has to clear the selection first.
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{2, 4}));
    EXPECT_EQ(form->Grid->CellMarks(4, 1), TStringGrid::AllMarked);
    EXPECT_EQ(Saved(), expected);
    // A single Undo takes back all four bytes, and it still works after the save made by Saved().
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), Counting(30));
}

TEST_F(Clipboard, PasteBytesOfOtherTextTakesItsOwnBytesAndGrowsTheFile) {
    OpenBytes("abc");
    Select(3, 1);
    PutText("hello");
    form->PasteBytes1->Click();
    // The paste starts at offset 2, overwrites the "c" and adds four bytes, so the size becomes 2
    // + 5 = 7. Undo has to restore the old length as well as the old byte.
    EXPECT_EQ(ImageBytes(), "abhello");
    EXPECT_EQ(Saved(), "abhello");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abc");
}

TEST_F(Clipboard, PasteBytesOfAnOctetStreamReplacesASelectionOfItsLength) {
    OpenBytes(Counting(30));
    form->Selections().ShowSelected({10, 3});
    // Zeros at both ends would be lost if the bytes passed through a C string anywhere on the way.
    PutBytes(QByteArray("\0\xFF\0", 3));
    form->PasteBytes1->Click();
    std::string expected = Counting(30);
    expected.replace(10, 3, std::string("\0\xFF\0", 3));
    EXPECT_EQ(ImageBytes(), expected);
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(Clipboard, PasteBytesOverASelectionOfAnotherLengthAsksFirst) {
    OpenBytes(Counting(30));
    form->Selections().ShowSelected({10, 3});
    PutText("41 42");
    // The replies are used in order: the first paste is declined and must change nothing, the
    // second is accepted with the same selection still in place. Then 30 - 3 + 2 gives the length
    // 29.
    host.questionReplies = {TModalResult::mrNo, TModalResult::mrYes};
    form->PasteBytes1->Click();
    EXPECT_EQ(ImageBytes(), Counting(30));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "The clipboard holds 2 bytes and the selection 3. Put the 2 "
                                 "bytes in place of the selection, changing the file's length?");
    form->PasteBytes1->Click();
    std::string expected = Counting(30);
    expected.replace(10, 3, "AB");
    EXPECT_EQ(ImageBytes(), expected);
    EXPECT_EQ(Panel(1), "Length : 29");
}

TEST_F(Clipboard, PasteBytesOfAnEmptyClipboardSaysSoAndWritesNothing) {
    OpenBytes(Counting(30));
    QGuiApplication::clipboard()->clear();
    form->PasteBytes1->Click();
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The clipboard holds no bytes or text to paste."});
    EXPECT_EQ(ImageBytes(), Counting(30));
    // A paste with nothing to write must not leave an empty step in the undo history.
    EXPECT_FALSE(form->Undo1->Enabled());
}

namespace {
class ClipboardBehind : public Clipboard {
protected:
    // Lowers the size up to which a copy or paste is done at once, so that a few bytes are enough
    // to send the work to the background.
    ClipboardBehind() { BackgroundLimits().copyInOneGo = 8; }
    // qWaitFor keeps processing events while it waits, so the window can go on with its work. It
    // gives false after 20 seconds, and callers assert on it before they look at the result.
    bool Finished() {
        return QTest::qWaitFor([this] { return !form->Busy(); }, 20000);
    }
};
} // namespace

TEST_F(ClipboardBehind, ALargeCopyIsFormattedBehindTheWindow) {
    OpenBytes(Counting(100));
    form->Selections().ShowSelected({0, 20});
    form->CopyAsHex1->Click();
    // No events have been processed since the click, so being busy here shows that the copy was
    // not finished within the click itself.
    EXPECT_TRUE(form->Busy());
    ASSERT_TRUE(Finished());
    EXPECT_EQ(ClipboardText(), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13");
}

TEST_F(ClipboardBehind, ALargePasteIsReadBehindTheWindowAndAnEditWaitsForIt) {
    OpenBytes(Counting(100));
    Select(1, 1);
    PutText("41 42 43 44 45 46 47 48 49 4A");
    form->PasteBytes1->Click();
    EXPECT_TRUE(form->Busy());
    form->Undo1->Click(); // waits, then takes the paste back
    ASSERT_TRUE(Finished());
    EXPECT_EQ(ImageBytes(), Counting(100));
    // Redo brings the ten bytes back, which shows that the paste was really applied and then
    // undone, not dropped when Undo was clicked. Offsets 10 and 11 keep their counting values.
    form->Redo1->Click();
    EXPECT_EQ(ImageBytes().substr(0, 12), std::string("ABCDEFGHIJ") + Counting(12).substr(10));
}

// A hex text with a typo is not pasted as its characters unasked: the user is told where, and
// says whether to paste it as text.
TEST_F(Clipboard, PasteBytesOfAHexTextWithATypoAsksFirst) {
    OpenBytes(Counting(30));
    Select(1, 1);
    PutText("DE AD ZZ EF");
    host.questionReplies = {TModalResult::mrNo, TModalResult::mrYes};
    form->PasteBytes1->Click();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "'ZZ' at 7 is not a hex byte. Paste the 11 characters as text instead?");
    // No is the preselected answer, so confirming without reading does not write the characters
    // into the file.
    EXPECT_EQ(host.questionDefaults[0], TModalResult::mrNo);
    EXPECT_EQ(ImageBytes(), Counting(30));
    EXPECT_FALSE(form->Undo1->Enabled());
    form->PasteBytes1->Click();
    // The accepted text is written as its 11 characters, one byte each, over offsets 0 to 10.
    EXPECT_EQ(ImageBytes(), "DE AD ZZ EF" + Counting(30).substr(11));
}

TEST_F(Clipboard, PasteBytesReadsColonsBetweenPairs) {
    OpenBytes(Counting(30));
    Select(1, 1);
    PutText("de:ad:be:ef");
    form->PasteBytes1->Click();
    // The fifth byte is the untouched 0x04 of the counting data, so the four pairs wrote four
    // bytes and the colons wrote none.
    EXPECT_EQ(ImageBytes().substr(0, 5), "\xDE\xAD\xBE\xEF\x04");
    EXPECT_TRUE(host.questions.empty());
}

// In the grid, Ctrl+C copies as Copy As Hex does, the raw bytes beside the text, and Ctrl+V pastes
// as Paste Bytes does; the designed one-cell clipboard is left alone.
TEST_F(Clipboard, CtrlCAndCtrlVInTheGridUseTheDesktopsClipboard) {
    OpenBytes(Counting(30));
    form->State().CellClipboard = "77";
    form->Selections().ShowSelected({2, 3});
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "02 03 04");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("application/octet-stream"), QByteArray("\x02\x03\x04", 3));
    // An empty range clears the selection, so that the paste starts at the cursor, offset 10, and
    // is not measured against the three copied bytes' range.
    form->Selections().ShowSelected({});
    Select(11, 1);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_V, Qt::ControlModifier);
    std::string expected = Counting(30);
    expected.replace(10, 3, "\x02\x03\x04");
    EXPECT_EQ(ImageBytes(), expected);
    EXPECT_EQ(form->State().CellClipboard, "77");
    // The paste has left its own range selected; without clearing it, Ctrl+C would copy those
    // three bytes instead of the one under the cursor.
    form->Selections().ShowSelected({});
    Select(1, 2); // the cursor's byte alone, 0x13
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "13");
}

TEST_F(Clipboard, CtrlCAndCtrlVInACellsEditorAreTheEditors) {
    OpenBytes(Counting(30));
    PutText("x");
    TypeInto(3, 1, "5A");
    // While a cell is being edited, the focus is on its editor and not on the grid, and the keys
    // must be sent there to test which of the two handles them.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, WidgetOf(form->Grid));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "5A");
    // The grid's copy would have offered an octet stream too, so its absence shows that the editor
    // handled the key.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/octet-stream"));
    // The first paste replaces the text selected by Ctrl+A and the second adds to it, giving
    // "5A5A". The image stays unchanged because the cell has not been left yet.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Grid->EditorText(), "5A5A");
    EXPECT_EQ(ImageBytes(), Counting(30));
}

TEST_F(ClipboardBehind, ALargeCtrlCOffersTheTextAndTheBytesOnceFormatted) {
    OpenBytes(Counting(100));
    form->Selections().ShowSelected({0, 20});
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(form->Busy());
    ASSERT_TRUE(Finished());
    EXPECT_EQ(ClipboardText(), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Both formats must arrive together when the background work ends, the raw bytes as well as
    // their hex text.
    EXPECT_EQ(data->data("application/octet-stream").toStdString(), Counting(20));
}

TEST_F(ClipboardBehind, ALargeHexTextWithATypoAsksOnceItIsRead) {
    OpenBytes(Counting(100));
    Select(1, 1);
    PutText("41 42 43 44 ZZ 46 47");
    // The reply has to be queued before the click, because the question is asked while Finished()
    // is waiting.
    host.questionReplies = {TModalResult::mrYes};
    form->PasteBytes1->Click();
    ASSERT_TRUE(Finished());
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "'ZZ' at 13 is not a hex byte. Paste the 20 characters as text instead?");
    // Four pairs with their blanks take 12 characters, so ZZ is at 13, and the whole text is 20
    // characters long. The byte at offset 20 is therefore the first one left as it was.
    EXPECT_EQ(ImageBytes().substr(0, 21), "41 42 43 44 ZZ 46 47" + Counting(21).substr(20));
}
