// View > Bytes per Row and View > Group Bytes: each layout's page against a plain xxd-style
// rendering of the same bytes, the keys and names that follow the layout, Fit to Window through
// resizes, the choice kept between runs, and the designed layout drawn as before.
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "editor/ColumnWidths.h"
#include "editor/SelectionCommands.h"
#include "platform/Menu.h"
#include "platform/Settings.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <cstdio>
#include <ostream>
#include <random>
#include <sstream>

namespace {

// The page from start as xxd would write it: "offset: hex ... text" per row, the offset in
// upper-case hex of at least two digits, a blank for each byte without a plain character.
std::string XxdPage(const std::string& bytes, int64_t start, int perRow, int rows) {
    std::ostringstream out;
    for (int r = 0; r < rows; ++r) {
        const int64_t from = start + static_cast<int64_t>(r) * perRow;
        // An offset equal to the size still gets a row. With 16 bytes at 8 per row, the rows are
        // 0, 8 and an empty one at 10 hex, where the grid lets bytes be added at the end.
        if (from > static_cast<int64_t>(bytes.size()))
            break;
        char offset[32];
        std::snprintf(offset, sizeof offset, "%02llX", static_cast<unsigned long long>(from));
        out << offset << ":";
        std::string text;
        for (int c = 0; c < perRow && from + c < static_cast<int64_t>(bytes.size()); ++c) {
            const auto byte = static_cast<unsigned char>(bytes[static_cast<size_t>(from + c)]);
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", byte);
            out << hex;
            // 127 counts as a character here, and bytes from 128 up become blanks.
            text += byte >= 32 && byte <= 127 ? static_cast<char>(byte) : ' ';
        }
        out << " |" << text << "|\n";
        // A row that the file's end cuts short is the last. One that ends exactly at the end is
        // followed by the empty row: 20 bytes at 8 per row stop after the row at 16, while 16
        // bytes go on to it.
        if (from + perRow >= static_cast<int64_t>(bytes.size()) &&
            from + perRow != static_cast<int64_t>(bytes.size()))
            break;
    }
    return out.str();
}

// The same from the grid's cells; every cell beyond the rows shown must be empty.
std::string GridPage(const TStringGrid& grid) {
    std::ostringstream out;
    // Column 0 holds the offset, the last column the text and those between one byte each; row 0
    // is the header.
    const int textCol = grid.ColCount() - 1;
    for (int r = 1; r < grid.RowCount(); ++r) {
        // A row without an offset must be wholly empty. The message returned otherwise matches no
        // rendering, so the comparison fails and names the cell.
        if (grid.Cell(0, r).empty()) {
            for (int c = 1; c <= textCol; ++c)
                if (!grid.Cell(c, r).empty())
                    return "cell " + std::to_string(c) + "," + std::to_string(r) + " not empty";
            continue;
        }
        out << grid.Cell(0, r) << ":";
        // The first empty byte cell ends the row, as in a last row that the file does not fill.
        for (int c = 1; c < textCol && !grid.Cell(c, r).empty(); ++c)
            out << " " << grid.Cell(c, r);
        out << " |" << grid.Cell(textCol, r) << "|\n";
    }
    return out.str();
}

std::string RandomBytes(size_t length, unsigned seed) {
    // The standard fixes this generator's sequence, so the same length and seed give the same
    // bytes again. FitToWindowFollowsEveryResize relies on that when it makes its expected bytes
    // anew.
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

class PageLayoutFixture : public EditingFixture {
protected:
    void TearDown() override {
        // The next test, and the next run, start from the designed layout.
        WriteSetting("View/BytesPerRow", "19");
        WriteSetting("View/GroupBytes", "1");
        EditingFixture::TearDown();
    }
    bool Checked(const char* item) const {
        return dynamic_cast<TMenuItem*>(form->FindComponent(item))->Checked();
    }
    const PageLayout& Layout() const { return form->State().Layout; }
};

// The two menu items to choose, by component name, and the sizes the layout must then report.
struct LayoutCase {
    const char* rowItem;
    const char* groupItem;
    int perRow;
    int group;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of LayoutCase.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.rowItem << "/" << c.groupItem;
}

class EachLayout : public PageLayoutFixture, public testing::WithParamInterface<LayoutCase> {};

} // namespace

TEST_P(EachLayout, ShowsThePageAsAPlainRenderingDoes) {
    const LayoutCase& c = GetParam();
    const std::string bytes = RandomBytes(5000, 7);
    OpenBytes(bytes);
    Choose(c.rowItem);
    Choose(c.groupItem);
    ASSERT_EQ(Layout().BytesPerRow(), c.perRow);
    ASSERT_EQ(Layout().GroupBytes(), c.group);
    const int rows = Layout().RowsPerPage();
    // The two extra columns are the offset and the text.
    EXPECT_EQ(form->Grid->ColCount(), c.perRow + 2);
    // Byte columns are headed from 0, so with 19 bytes per row column 19 reads 18.
    EXPECT_EQ(form->Grid->Cell(c.perRow, 0), std::to_string(c.perRow - 1));
    EXPECT_EQ(GridPage(*form->Grid), XxdPage(bytes, 0, c.perRow, rows)) << "first page";

    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_End, Qt::ControlModifier);
    const int64_t last = form->State().PageStart;
    // The last byte's row stands at the bottom of the page. With 19 bytes per row and 15 rows,
    // 4999 / 19 * 19 is 4997, and 14 rows back gives 4731.
    EXPECT_EQ(last, static_cast<int64_t>(bytes.size() - 1) / c.perRow * c.perRow -
                        static_cast<int64_t>(rows - 1) * c.perRow);
    EXPECT_EQ(GridPage(*form->Grid), XxdPage(bytes, last, c.perRow, rows)) << "last page";

    // A selection past the page: Shift+Down from the last row moves the page by one row.
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Home, Qt::ControlModifier);
    // Column 2 holds the second byte of its row, hence the + 1 in the expected start below.
    Select(2, rows);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form->State().PageStart, c.perRow);
    EXPECT_EQ(form->Selections().Selected().start, static_cast<int64_t>(rows - 1) * c.perRow + 1);
    // Both ends count. With 19 bytes per row and 15 rows the selection runs from 267 to 286, which
    // is 20 bytes.
    EXPECT_EQ(form->Selections().Selected().size, c.perRow + 1);
    EXPECT_EQ(GridPage(*form->Grid), XxdPage(bytes, c.perRow, c.perRow, rows)) << "selection";
    EXPECT_EQ(form->Grid->CellSelected(2, rows), TStringGrid::AllMarked);
    // The text cell has one mark bit per character. The selection ends at the second byte of this
    // row, so bits 0 and 1 are set.
    EXPECT_EQ(form->Grid->CellSelected(form->Grid->ColCount() - 1, rows), TCellMarks{0b11});
}

// 19 bytes in groups of 4 leave a last group of 3, the case where the groups do not divide the
// row. The component names make valid test names because they hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, EachLayout,
    testing::Values(LayoutCase{"Row19", "Group1", 19, 1}, LayoutCase{"Row8", "Group1", 8, 1},
                    LayoutCase{"Row16", "Group2", 16, 2}, LayoutCase{"Row19", "Group4", 19, 4},
                    LayoutCase{"Row32", "Group4", 32, 4}, LayoutCase{"Row64", "Group8", 64, 8}),
    [](const auto& info) { return std::string(info.param.rowItem) + info.param.groupItem; });

TEST_F(PageLayoutFixture, GroupsOpenAGapAfterEachButTheRowsLast) {
    Choose("Row16");
    Choose("Group4");
    // The gap is 8 pixels, after columns 4, 8 and 12; column 16 ends the row and stays at 30.
    for (int col = 1; col <= 16; ++col)
        EXPECT_EQ(form->Grid->ColWidth(col), col % 4 == 0 && col < 16 ? 38 : 30) << col;
    EXPECT_EQ(form->Grid->ColWidth(17), 32 + 12 * 16);
}

TEST_F(PageLayoutFixture, KeysNamesAndEditsFollowTheLayout) {
    OpenBytes(Counting(1000));
    Choose("Row8");
    // Down on the last row moves the page a row, as in the designed layout.
    Select(3, 15);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Down);
    // The cursor was already on row 15, the last, so the page moves by one row of 8 bytes and the
    // cursor stays.
    EXPECT_EQ(form->tr1->Position(), 8);
    EXPECT_EQ(form->Grid->Row(), 15);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_PageDown);
    // A page is 15 rows of 8 bytes, so the page now starts at 128.
    EXPECT_EQ(form->tr1->Position(), 8 + 120);
    // A byte typed lands at the offset its cell shows.
    TypeInto(5, 2, "AA");
    Select(6, 2);
    // Page start 128, one row of 8 for row 2, and 4 for column 5.
    EXPECT_EQ(Byte(128 + 8 + 4), 0xAA);
    EXPECT_EQ(form->Grid->CellMarks(5, 2), TStringGrid::AllMarked);
    // With 8 bytes per row the text is in column 9, and the changed byte is its fifth character,
    // so bit 4.
    EXPECT_EQ(form->Grid->CellMarks(9, 2), TCellMarks{1} << 4);
    // A screen reader hears the cell's offset.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(WidgetOf(form->Grid));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(form->Grid->CellPlace(5, 2), "8C"); // 128 + 8 + 4
}

TEST_F(PageLayoutFixture, TheCursorKeepsItsByteAcrossALayoutChange) {
    OpenBytes(Counting(1000));
    Select(5, 3); // offset 2 * 19 + 4 = 42
    Choose("Row16");
    // Offset 42 at 16 per row is column 11 of row 3, both counted from 1 past the headers.
    EXPECT_EQ(form->Grid->Col(), 42 % 16 + 1);
    EXPECT_EQ(form->Grid->Row(), 42 / 16 + 1);
    EXPECT_EQ(form->State().PageStart, 0);
}

TEST_F(PageLayoutFixture, TheDesignedLayoutKeepsTheDesignedWindow) {
    OpenBytes(Counting(1000));
    // Taken before any layout change, to be compared pixel by pixel at the end.
    const QImage before = WindowOf(*form).grab().toImage();
    EXPECT_EQ(WindowOf(*form).maximumSize(),
              QSize(993 - TForm::kFrameWidth, 573 - TForm::kFrameHeight));
    Choose("Row32");
    // QWIDGETSIZE_MAX is Qt's value for no limit, so other layouts leave the window free to grow.
    EXPECT_EQ(WindowOf(*form).maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    WindowOf(*form).resize(1400, 700);
    QApplication::processEvents();
    EXPECT_EQ(WindowOf(*form).width(), 1400);
    Choose("Row19");
    QApplication::processEvents();
    // The designed maximum is back, so the window of 1400 pixels has to shrink.
    EXPECT_LE(WindowOf(*form).width(), 993 - TForm::kFrameWidth);
    // The grabbed image is measured in device pixels and resize takes logical ones, so the size is
    // divided by the ratio.
    WindowOf(*form).resize(before.size() / before.devicePixelRatio());
    QApplication::processEvents();
    EXPECT_EQ(WindowOf(*form).grab().toImage(), before);
}

TEST_F(PageLayoutFixture, FitToWindowFollowsEveryResize) {
    OpenBytes(RandomBytes(100000, 3));
    Choose("Group4");
    Choose("FitToWindow1");
    // Wide, then narrower than the designed window, then wider still, so the layout has to shrink
    // as well as grow.
    for (const QSize size : {QSize(1600, 900), QSize(700, 400), QSize(1912, 1000)}) {
        WindowOf(*form).resize(size);
        QApplication::processEvents();
        const PageLayout& layout = Layout();
        EXPECT_EQ(layout.BytesPerRow() % 4, 0) << size.width();
        EXPECT_LE(RowWidth(layout), form->Grid->CellsWidth()) << size.width();
        // One more group of 4 must not fit, which makes the row the longest possible and not
        // merely one that fits.
        EXPECT_GT(RowWidth(PageLayout(layout.BytesPerRow() + 4, 1, 4)), form->Grid->CellsWidth())
            << size.width();
        // The added row is the header, each row being 25 pixels tall. With 400 pixels for the
        // cells, 15 rows fit, as 16 * 25 is 400, and a further one would need 425.
        EXPECT_LE((layout.RowsPerPage() + 1) * 25, form->Grid->CellsHeight()) << size.height();
        EXPECT_GT((layout.RowsPerPage() + 2) * 25, form->Grid->CellsHeight()) << size.height();
        EXPECT_EQ(form->Grid->RowCount(), layout.RowsPerPage() + 1);
        EXPECT_EQ(GridPage(*form->Grid),
                  XxdPage(RandomBytes(100000, 3), 0, layout.BytesPerRow(), layout.RowsPerPage()));
    }
}

TEST_F(PageLayoutFixture, TheChoiceIsKeptForTheNextStart) {
    Choose("Row32");
    Choose("Group8");
    // The old form is gone before the new one is made, so the choice can reach it only through the
    // settings.
    form.reset();
    form = std::make_unique<TForm1>(nullptr);
    WindowOf(*form).show();
    EXPECT_TRUE(Checked("Row32"));
    EXPECT_TRUE(Checked("Group8"));
    EXPECT_FALSE(Checked("Row19"));
    EXPECT_EQ(Layout(), PageLayout(32, 15, 8));
    EXPECT_EQ(form->Grid->Cell(0, 1), ""); // nothing drawn before a file is opened
    // The header follows the kept layout even with no file open.
    EXPECT_EQ(form->Grid->Cell(31, 0), "30");
}

TEST_F(PageLayoutFixture, AnUnknownKeptChoiceGivesTheDesignedLayout) {
    // Written straight to the settings, before the form that reads them is made.
    WriteSetting("View/BytesPerRow", "1000");
    form.reset();
    form = std::make_unique<TForm1>(nullptr);
    WindowOf(*form).show();
    EXPECT_TRUE(Checked("Row19"));
    EXPECT_EQ(Layout(), PageLayout());
}

TEST_F(PageLayoutFixture, TheCaptionSaysWhichLayoutIsInUse) {
    EXPECT_EQ(form->Caption(), "Orlimo");
    Choose("Row32");
    Choose("Group4");
    EXPECT_EQ(form->Caption(), "Orlimo - 32 bytes per row, groups of 4");
    Choose("FitToWindow1");
    // The numbers depend on the window's size, so the expected caption is built from the layout in
    // use.
    const PageLayout& layout = Layout();
    EXPECT_EQ(form->Caption(), "Orlimo - fit to window, " + std::to_string(layout.BytesPerRow()) +
                                   " x " + std::to_string(layout.RowsPerPage()) + ", groups of 4");
    // Both choices are needed: Row19 ends the fit to the window, and Group1 removes the groups of
    // 4 from the caption.
    Choose("Row19");
    Choose("Group1");
    EXPECT_EQ(form->Caption(), "Orlimo");
}
