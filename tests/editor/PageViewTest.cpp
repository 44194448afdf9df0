// The page as the grid shows it, in every display mode.
#include "tests/support/EditorFixture.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <ostream>

using PageView = EditorFixture;

namespace {
// Covers the offset in column 0 and the text in column 20 as well as the 19 byte columns, so it
// suits only rows that show no offset at all.
void ExpectRowEmpty(const EditorFixture& f, TForm1& form, int row) {
    (void)f;
    for (int c = 0; c <= 20; ++c)
        EXPECT_EQ(form.Grid->Cell(c, row), "") << "col " << c << " row " << row;
}
} // namespace

TEST_F(PageView, EmptyFileShowsOnlyTheFirstOffset) {
    OpenBytes("");
    EXPECT_EQ(Panel(1), "Length : 0");
    EXPECT_EQ(Cell(0, 1), "00");
    for (int c = 1; c <= 20; ++c)
        EXPECT_EQ(Cell(c, 1), "");
    for (int r = 2; r <= 15; ++r)
        ExpectRowEmpty(*this, *form, r);
    // An empty file does not set the slider's range: it stays 10 here, and 999 when a 1000-byte
    // file was open before.
    EXPECT_EQ(form->tr1->Max(), 10);
    form->Dec1->Click();
    EXPECT_EQ(Cell(0, 1), "0");
    form->Char1->Click();
    EXPECT_EQ(Cell(0, 1), "0");
}

struct SingleByteCase {
    const char* mode;
    const char* offset;
    const char* byte;
    int fontSize;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SingleByteCase; without it a failure would print the struct's raw bytes.
void PrintTo(const SingleByteCase& c, std::ostream* os) {
    *os << c.mode;
}

class SingleByte : public EditorFixture, public testing::WithParamInterface<SingleByteCase> {};

TEST_P(SingleByte, ShowsTheByteInTheChosenForm) {
    const SingleByteCase& c = GetParam();
    OpenBytes("A");
    // Any mode other than "Hex" and "Dec" ends at Char1, so a further mode needs a branch of its
    // own here.
    TMenuItem* item = std::string(c.mode) == "Hex"   ? form->Hex1
                      : std::string(c.mode) == "Dec" ? form->Dec1
                                                     : form->Char1;
    item->Click();
    EXPECT_EQ(Cell(0, 1), c.offset);
    EXPECT_EQ(Cell(1, 1), c.byte);
    EXPECT_EQ(Cell(20, 1), "A");
    for (int col = 2; col <= 19; ++col)
        EXPECT_EQ(Cell(col, 1), "");
    for (int r = 2; r <= 15; ++r)
        ExpectRowEmpty(*this, *form, r);
    EXPECT_EQ(form->Grid->FontSize(), c.fontSize);
}

// The mode becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest allows in names.
INSTANTIATE_TEST_SUITE_P(Modes, SingleByte,
                         testing::Values(SingleByteCase{"Hex", "00", "41", 12},
                                         SingleByteCase{"Dec", "0", "65", 10},
                                         SingleByteCase{"Char", "0", "A", 14}),
                         [](const auto& info) { return std::string(info.param.mode); });

// A file that ends exactly at a row's end still gets the offset of its end on the next row: 19, or
// 13 in hex, with no bytes beside it.
TEST_F(PageView, NineteenBytesFillRowOneAndOffsetRowTwo) {
    OpenBytes(std::string(19, 'x'));
    for (int c = 1; c <= 19; ++c)
        EXPECT_EQ(Cell(c, 1), "78");
    EXPECT_EQ(Cell(20, 1), std::string(19, 'x'));
    EXPECT_EQ(Cell(0, 2), "13");
    for (int c = 1; c <= 20; ++c)
        EXPECT_EQ(Cell(c, 2), "");
    for (int r = 3; r <= 15; ++r)
        ExpectRowEmpty(*this, *form, r);
    form->Dec1->Click();
    EXPECT_EQ(Cell(0, 2), "19");
    EXPECT_EQ(Cell(1, 1), "120");
}

// Row 6 starts at 5 * 19 = 95 (5F), so the last five bytes, 95 to 99, take columns 1 to 5, and the
// text column holds five characters without padding.
TEST_F(PageView, HundredBytesEndInsideRowSix) {
    OpenBytes(Counting(100));
    EXPECT_EQ(Cell(0, 6), "5F");
    EXPECT_EQ(Cell(1, 6), "5F");
    EXPECT_EQ(Cell(5, 6), "63");
    EXPECT_EQ(Cell(6, 6), "");
    EXPECT_EQ(Cell(19, 6), "");
    EXPECT_EQ(Cell(20, 6), "_`abc");
    for (int r = 7; r <= 15; ++r)
        ExpectRowEmpty(*this, *form, r);
    form->Dec1->Click();
    EXPECT_EQ(Cell(0, 6), "95");
    EXPECT_EQ(Cell(5, 6), "99");
}

// A page holds 15 * 19 = 285 bytes, so 300 overfill it. Hex offsets have at least two digits and
// grow when needed: row 15 starts at 14 * 19 = 266, or 10A.
TEST_F(PageView, FullPageShowsFifteenRowsWithTheirOffsets) {
    OpenBytes(Counting(300));
    const char* hexOffsets[] = {"00", "13", "26", "39", "4C", "5F", "72", "85",
                                "98", "AB", "BE", "D1", "E4", "F7", "10A"};
    for (int r = 1; r <= 15; ++r) {
        EXPECT_EQ(Cell(0, r), hexOffsets[r - 1]);
        EXPECT_NE(Cell(19, r), "");
    }
    // The counting bytes wrap at 256, so this one is 284 - 256 = 28.
    EXPECT_EQ(Cell(19, 15), "1C"); // offset 284
    form->Dec1->Click();
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(Cell(0, r), std::to_string((r - 1) * 19));
    // Drawing the page, in either mode, leaves the image's position and the page start at 0.
    EXPECT_EQ(form->State().FileImage().Position(), 0);
    EXPECT_EQ(form->State().PageStart, 0);
}

TEST_F(PageView, TextColumnShowsPrintableBytesOnly) {
    OpenBytes(Counting(256));
    std::string expected;
    // 127 counts as printable here, and every other byte outside 32 to 127 becomes one space, so
    // the text keeps one character per byte.
    for (int b = 0; b < 256; ++b)
        expected.push_back(b >= 32 && b <= 127 ? static_cast<char>(b) : ' ');
    // Char1 comes last because the check after the loop needs Char mode. Row 14 holds the last 9
    // bytes (13 * 19 = 247), and row 15 adds nothing.
    for (TMenuItem* mode : {form->Hex1, form->Dec1, form->Char1}) {
        mode->Click();
        std::string shown;
        for (int r = 1; r <= 15; ++r)
            shown += Cell(20, r);
        EXPECT_EQ(shown, expected);
    }
    // The length is given because a plain "\0" literal would make an empty string, the same as an
    // empty cell.
    EXPECT_EQ(Cell(1, 1), std::string(1, '\0')); // Char mode writes the byte itself
}

// The panel follows slider moves, not opens: it keeps its label until the first move, and an open
// with the slider already at 0 leaves its text alone.
TEST_F(PageView, SecondOpenAtSliderZeroKeepsThePositionPanel) {
    OpenBytes(Counting(50));
    EXPECT_EQ(Panel(2), "Position :");
    form->tr1->SetPosition(7);
    EXPECT_EQ(Panel(2), "7");
    form->tr1->SetPosition(0);
    EXPECT_EQ(Panel(2), "0");
    Open(MakeFile("second.bin", Counting(30)));
    EXPECT_EQ(Panel(2), "0");
    // Moves the slider off 0 so that the next open has to bring it back, which rewrites the panel
    // from "3" to "0".
    form->tr1->SetPosition(3);
    Open(MakeFile("third.bin", Counting(30)));
    EXPECT_EQ(Panel(2), "0"); // the slider moved back to 0 and said so
    EXPECT_EQ(Panel(0), "File : " + dir.File("third.bin"));
    EXPECT_EQ(Panel(1), "Length : 30");
}

TEST_F(PageView, EmptyFileAfterALargerOneKeepsTheRange) {
    OpenBytes(Counting(1000));
    EXPECT_EQ(form->tr1->Max(), 999);
    Open(MakeFile("empty.bin", ""));
    EXPECT_EQ(form->tr1->Max(), 999);
    // The kept range lets the slider go past the end of the empty file: row 1 shows the offset 500
    // (1F4) and no bytes.
    form->tr1->SetPosition(500);
    EXPECT_EQ(Cell(0, 1), "1F4");
    for (int c = 1; c <= 20; ++c)
        EXPECT_EQ(Cell(c, 1), "");
    for (int r = 2; r <= 15; ++r)
        ExpectRowEmpty(*this, *form, r);
}

TEST_F(PageView, OpenRendersAtTheEndWhenTheSliderStoodPastTheNewSize) {
    OpenBytes(Counting(1000));
    form->tr1->SetPosition(900);
    // The slider's 900 lies past these 40 bytes; the open puts it back to 0 and the page starts at
    // the first byte.
    Open(MakeFile("small.bin", Counting(40)));
    EXPECT_EQ(form->tr1->Position(), 0);
    EXPECT_EQ(Cell(0, 1), "00");
    EXPECT_EQ(Cell(1, 1), "00");
}

TEST_F(PageView, CancelledOpenChangesNothing) {
    OpenBytes("AB");
    // An empty reply stands for a cancelled dialog, and must be queued before the click that asks
    // for it.
    host.openReplies.push_back(std::nullopt);
    form->Open1->Click();
    EXPECT_EQ(ImageBytes(), "AB");
    EXPECT_EQ(Panel(0), "File : " + dir.File("data.bin"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PageView, OpenEnablesSaving) {
    OpenBytes("AB");
    // Both save commands are enabled by the open alone, before any change is made.
    EXPECT_TRUE(form->Sve1->Enabled());
    EXPECT_TRUE(form->SaveAs1->Enabled());
    EXPECT_EQ(form->Session().Name().Native(), dir.File("data.bin"));
}
