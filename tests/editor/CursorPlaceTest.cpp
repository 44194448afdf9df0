// The fourth status panel tells where the cell cursor stands: "1F4 (500) = F4".
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/QtPrinters.h"

#include "editor/CursorPlace.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <ostream>

namespace {

using CursorPlace = EditingFixture;

struct PlaceCase {
    const char* name;
    int64_t pageStart;
    int col;
    int row;
    const char* text;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class CursorPlaces : public EditingFixture, public testing::WithParamInterface<PlaceCase> {};

QLabel* PlacePanel(TStatusBar::Widget& bar) {
    return bar.Panels().at(3);
}

// The whole text, which the panel shows shortened when it is too narrow for it.
std::string WholePlace(TStatusBar::Widget& bar) {
    return PlacePanel(bar)->toolTip().toStdString();
}

} // namespace

TEST_P(CursorPlaces, ShowOffsetAndByte) {
    const PlaceCase& c = GetParam();
    OpenBytes(Counting(1000));
    form->tr1->SetPosition(c.pageStart);
    Select(c.col, c.row);
    EXPECT_EQ(WholePlace(*WidgetOf(form->st1)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorPlaces,
                         testing::Values(PlaceCase{"FirstByte", 0, 1, 1, "0 (0) = 00"},
                                         PlaceCase{"SecondRow", 0, 2, 2, "14 (20) = 14"},
                                         PlaceCase{"FarIn", 500, 1, 1, "1F4 (500) = F4"},
                                         PlaceCase{"LastByte", 999, 1, 1, "3E7 (999) = E7"},
                                         PlaceCase{"PastTheEnd", 999, 2, 1, ""},
                                         PlaceCase{"TextColumn", 0, 20, 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CursorPlace, EmptyBeforeAnyFileAndTheDesignedPanelsKeepTheirTexts) {
    EXPECT_EQ(Panel(3), "");
    EXPECT_EQ(Panel(0), "File :");
    EXPECT_EQ(Panel(1), "Length :");
    EXPECT_EQ(Panel(2), "Position :");
}

// A page move and a write change what stands under the cursor; the panel follows both.
TEST_F(CursorPlace, FollowsThePageAndTheByte) {
    OpenBytes(Counting(100));
    Select(3, 1);
    form->tr1->SetPosition(19);
    EXPECT_EQ(WholePlace(*WidgetOf(form->st1)), "15 (21) = 15");
    TypeInto(4, 1, "AB");
    Select(3, 1);
    TypeInto(4, 1, "CD");
    EXPECT_EQ(WholePlace(*WidgetOf(form->st1)), "16 (22) = AB"); // a typed text is not yet the byte
    Select(4, 1);
    form->Undo1->Click();
    EXPECT_EQ(WholePlace(*WidgetOf(form->st1)),
              "16 (22) = AB"); // the CD taken back: the cursor is on its byte
}

// The panel lies right of the designed three, inside the bar; its text fits, in a shorter form
// and never below the desktop's small font size, and is read whole by a screen reader.
TEST_F(CursorPlace, ThePanelFitsItsTextRightOfTheDesignedThree) {
    OpenBytes(Counting(1000));
    form->tr1->SetPosition(500);
    Select(1, 1);
    QLabel* panel = PlacePanel(*WidgetOf(form->st1));
    const QLabel* third = WidgetOf(form->st1)->Panels().at(2);
    EXPECT_GT(panel->geometry().left(), third->geometry().right());
    EXPECT_LE(panel->geometry().right(), WidgetOf(form->st1)->contentsRect().right());
    const int room = panel->contentsRect().width() - panel->indent();
    EXPECT_LE(QFontMetrics(panel->font()).horizontalAdvance(panel->text()), room);
    EXPECT_GE(QFontInfo(panel->font()).pixelSize(), form->st1->SmallestTextPixels());
    EXPECT_EQ(panel->text(), "1F4");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name),
              "1F4 (500) = F4");
    EXPECT_EQ(panel->toolTip(), "1F4 (500) = F4");
}

// An offset of eight digits is wider than the panel in every form: the shortest is shortened at
// its end rather than drawn too small to read, and the whole text stays in reach.
TEST_F(CursorPlace, ALongOffsetIsShortenedNeverDrawnTooSmall) {
    form->st1->SetPanelText(3, CursorPlaceForms(0x12345678, 0x41));
    QLabel* panel = PlacePanel(*WidgetOf(form->st1));
    EXPECT_GE(QFontInfo(panel->font()).pixelSize(), form->st1->SmallestTextPixels());
    const int room = panel->contentsRect().width() - panel->indent();
    EXPECT_LE(QFontMetrics(panel->font()).horizontalAdvance(panel->text()), room);
    EXPECT_TRUE(panel->text().startsWith("1")) << panel->text().toStdString();
    EXPECT_TRUE(panel->text().endsWith(QChar(0x2026))) << panel->text().toStdString();
    EXPECT_EQ(panel->toolTip(), "12345678 (305419896) = 41");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name),
              "12345678 (305419896) = 41");
}

// The typing mode's panel, narrower still, shows its word whole at the desktop's small size.
TEST_F(CursorPlace, TheModePanelShowsItsWordWhole) {
    OpenBytes("ab");
    const QLabel* mode = WidgetOf(form->st1)->Panels().at(4);
    EXPECT_EQ(mode->text(), "OVR");
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Insert);
    EXPECT_EQ(mode->text(), "INS");
    EXPECT_GE(QFontInfo(mode->font()).pixelSize(), form->st1->SmallestTextPixels());
}

TEST(CursorPlaceText, WritesLargeOffsetsWhole) {
    EXPECT_EQ(CursorPlaceText(int64_t{1} << 40, 0xFF), "10000000000 (1099511627776) = FF");
}
