// View > Overview (F9): the strip beside the grid, filled behind the window, clicked and dragged
// to move the page, its tooltip and its regions for screen readers; and the file's type in the
// first status panel's tooltip.
#include "tests/support/EditorFixture.h"

#include "editor/OverviewCommands.h"
#include "editor/SideWindowCommands.h"
#include "platform/Menu.h"
#include "platform/OverviewStrip.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "tests/overview/SeededBytes.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Drives the overview strip in a real form window with key, mouse and help events, then checks its
// geometry, marks, tooltips and accessible regions against bytes whose classes are known
// beforehand. Most tests open bytes, press F9 to show the strip and wait in Filled, because the
// map goes on filling after the key press returns and its regions mean little until it is done.
// Edits and page moves go through the form, so the tests also show that the strip, the map and the
// track bar follow the same state.
std::string AsText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class OverviewStrip : public EditorFixture {
protected:
    // Both widgets are found by object name in the form's window, so a renamed widget needs the
    // same change here.
    QWidget& Strip() const { return *WindowOf(*form).findChild<QWidget*>("OverviewStrip1"); }
    QWidget& Grid() const { return *WindowOf(*form).findChild<QWidget*>("Grid"); }
    // Text, then random bytes: two regions of 8 KiB.
    void OpenTextThenRandom() {
        // 8192 is 0x2000, so the text ends at 1FFF and the random bytes end at 3FFF, the offsets
        // the expected region texts name.
        std::vector<uint8_t> bytes = TextBytes(8192, 1);
        Append(bytes, RandomBytes(8192, 2));
        OpenBytes(AsText(bytes));
    }
    // A key as the user presses it in the active window.
    void Press(Qt::Key key) {
        QApplication::setActiveWindow(&WindowOf(*form));
        // focusWidget is null when nothing holds the focus; the key then goes to the grid.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &Grid(), key);
    }
    bool Filled() const {
        // qWaitFor runs the event loop between checks, which lets the map go on filling, and
        // returns false after 20 seconds.
        return QTest::qWaitFor([this] { return form->Overview().Map().Done(); }, 20000);
    }
    std::string ToolTipAt(int y) {
        // Sending the help event directly spares the hover delay. QToolTip::text is the
        // application's one tooltip text, so it must be read right after the event.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, y), Strip().mapToGlobal(QPoint(5, y)));
        QApplication::sendEvent(&Strip(), &help);
        return QToolTip::text().toStdString();
    }
};

TEST_F(OverviewStrip, F9ShowsTheStripBesideTheGridAsTallAsItAndHidesItAgain) {
    OpenTextThenRandom();
    // A copy, taken before the strip narrows the grid; the last check compares the grid with it.
    const QRect grid = Grid().geometry();
    EXPECT_TRUE(Strip().isHidden());
    Press(Qt::Key_F9);
    ASSERT_FALSE(Strip().isHidden());
    EXPECT_TRUE(form->FindComponent("Overview1") &&
                static_cast<TMenuItem*>(form->FindComponent("Overview1"))->Checked());
    EXPECT_EQ(Strip().geometry().top(), Grid().geometry().top());
    EXPECT_EQ(Strip().geometry().height(), Grid().geometry().height());
    // QRect::right is the last column inside the rectangle, so the strip begins one pixel after
    // it.
    EXPECT_EQ(Strip().geometry().left(), Grid().geometry().right() + 1);
    EXPECT_EQ(Grid().geometry().width(), grid.width() - Strip().width());
    Press(Qt::Key_F9);
    EXPECT_TRUE(Strip().isHidden());
    EXPECT_EQ(Grid().geometry(), grid);
}

TEST_F(OverviewStrip, FillsBehindTheWindowAndReadsAsRegions) {
    OpenTextThenRandom();
    Press(Qt::Key_F9);
    ASSERT_TRUE(Filled());
    const std::string regions =
        "0 to 1FFF: text; 2000 to 3FFF: high entropy, compressed or encrypted";
    EXPECT_EQ(form->Overview().Map().RegionsText(), regions);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&Strip());
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Overview");
    EXPECT_EQ(told->text(QAccessible::Description).toStdString(), regions);
    EXPECT_EQ(told->role(), QAccessible::List);
    // One child for each region, in file order, so the children's names joined by "; " give the
    // description above.
    ASSERT_EQ(told->childCount(), 2);
    EXPECT_EQ(told->child(0)->text(QAccessible::Name).toStdString(), "0 to 1FFF: text");
    EXPECT_EQ(told->child(1)->text(QAccessible::Name).toStdString(),
              "2000 to 3FFF: high entropy, compressed or encrypted");
    EXPECT_EQ(told->child(1)->role(), QAccessible::ListItem);
    EXPECT_EQ(told->indexOfChild(told->child(1)), 1);
    EXPECT_EQ(told->child(1)->parent(), told);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(OverviewStrip, TheTooltipTellsTheBandsOffsetsAndClassWithTheLegend) {
    OpenTextThenRandom();
    Press(Qt::Key_F9);
    ASSERT_TRUE(Filled());
    const std::string top = ToolTipAt(1);
    EXPECT_NE(top.find(": text"), std::string::npos) << top;
    // The band at the top is text, so these words can only come from the legend.
    EXPECT_NE(top.find("high entropy"), std::string::npos) << "the legend: " << top;
    const std::string bottom = ToolTipAt(Strip().height() - 2);
    EXPECT_NE(bottom.find("3FFF: high entropy, compressed or encrypted"), std::string::npos)
        << bottom;
}

TEST_F(OverviewStrip, AClickOrADragMovesThePageThere) {
    OpenBytes(Counting(100000));
    Press(Qt::Key_F9);
    const int height = Strip().height();
    QTest::mouseClick(&Strip(), Qt::LeftButton, {}, QPoint(5, height / 2));
    // One pixel stands for 100000 / height bytes, and a page may start up to a row of 19 bytes
    // away. At a height of 500 the page may be 200 + 19 bytes off.
    EXPECT_NEAR(static_cast<double>(form->State().PageStart), 50000.0, 100000.0 / height + 19);
    QTest::mousePress(&Strip(), Qt::LeftButton, {}, QPoint(5, height / 4));
    const QPointF below(5, 3.0 * height / 4);
    // A move has no button of its own; the one held down goes in the buttons argument, which makes
    // this a drag.
    QMouseEvent drag(QEvent::MouseMove, below, below, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Strip(), &drag);
    QTest::mouseRelease(&Strip(), Qt::LeftButton, {}, QPoint(5, 3 * height / 4));
    EXPECT_NEAR(static_cast<double>(form->State().PageStart), 75000.0, 100000.0 / height + 19);
    EXPECT_EQ(form->tr1->Position(), form->State().PageStart);
}

TEST_F(OverviewStrip, AnEditIsRedoneInTheBandsItTouched) {
    OpenBytes(std::string(200000, '\0'));
    Press(Qt::Key_F9);
    ASSERT_TRUE(Filled());
    // 200000 is 0x30D40, so the last offset is 30D3F.
    EXPECT_EQ(form->Overview().Map().RegionsText(), "0 to 30D3F: zeros");
    const std::vector<uint8_t> random = RandomBytes(100000, 3);
    form->SideWindows().OverwriteValue(100000, random);
    // Read before the event loop runs again, so the pass cannot have redone the touched bands yet.
    EXPECT_FALSE(form->Overview().Map().Done());
    ASSERT_TRUE(Filled());
    const std::vector<OverviewRegion> regions = form->Overview().Map().Regions();
    // The band where the random bytes begin holds both kinds.
    ASSERT_LE(regions.size(), 3u) << form->Overview().Map().RegionsText();
    EXPECT_EQ(regions.front().kind, BandClass::Zeros);
    // The border lies inside some band, so it may be off by part of a band on either side.
    EXPECT_NEAR(static_cast<double>(regions.front().range.End()), 100000.0, 256.0);
    EXPECT_EQ(regions.back().kind, BandClass::HighEntropy);
    EXPECT_NEAR(static_cast<double>(regions.back().range.start), 100000.0, 256.0);
}

TEST_F(OverviewStrip, MarksShowThePageTheChangesAndTheLastHit) {
    OpenBytes(Counting(10000));
    Press(Qt::Key_F9);
    auto& strip = *static_cast<TOverviewStrip*>(form->FindComponent("OverviewStrip1"));
    // A mark's place is a fraction of the file: offset 5000 of 10000 is 0.5 and the hit at 2500 is
    // 0.25. The tolerance of 0.001 is ten bytes here.
    const auto marked = [&strip](TStripMark kind, double near) {
        return std::any_of(strip.Marks().begin(), strip.Marks().end(), [&](const auto& mark) {
            return mark.kind == kind && std::abs(mark.from - near) < 0.001;
        });
    };
    EXPECT_TRUE(marked(TStripMark::Page, 0.0));
    form->SideWindows().OverwriteValue(5000, {1, 2, 3});
    form->tr1->SetPosition(7999);
    form->LastFind().MoveHit(2500);
    // The marks may follow the changes later, so the test waits for one of them before reading the
    // others.
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked(TStripMark::Change, 0.5); }, 5000));
    EXPECT_TRUE(marked(TStripMark::Page, form->State().PageStart / 10000.0));
    EXPECT_TRUE(marked(TStripMark::Hit, 0.25));
}

TEST_F(OverviewStrip, EscapeGivesThePassUp) {
    // 24 MiB, enough for the pass to be still under way when Escape arrives.
    OpenBytes(AsText(RandomBytes(24 << 20, 4)));
    // Opening must be over first, so that Escape meets the pass started by F9.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Busy(); }, 20000));
    Press(Qt::Key_F9);
    QTest::keyClick(&WindowOf(*form), Qt::Key_Escape);
    const int done = form->Overview().Map().DoneCount();
    // The event loop runs during this wait, so a pass still alive would raise the count.
    QTest::qWait(300);
    EXPECT_FALSE(form->Overview().Map().Done());
    EXPECT_EQ(form->Overview().Map().DoneCount(), done);
    // Shown again, it goes on.
    Press(Qt::Key_F9);
    // The first press hides the strip and this one shows it.
    Press(Qt::Key_F9);
    EXPECT_TRUE(Filled());
}

TEST_F(OverviewStrip, TheFileTypeIsInTheFirstPanelsTooltip) {
    OpenBytes("plain words of text\n");
    // The strip is not shown in this test; the type is brought up to date by this call alone.
    form->Overview().Refresh();
    EXPECT_EQ(form->Overview().FileType(), "ASCII text");
    const std::string tip = form->st1->PanelToolTip(0);
    EXPECT_NE(tip.find("Type: ASCII text"), std::string::npos) << tip;
    OpenBytes(AsText(RandomBytes(3000, 1)));
    form->Overview().Refresh();
    const std::string again = form->st1->PanelToolTip(0);
    // The new file's type must replace the old one in the tooltip, not join it.
    EXPECT_EQ(again.find("ASCII"), std::string::npos) << again;
    EXPECT_NE(again.find("Type: data"), std::string::npos) << again;
}

} // namespace
