/*
 * Checks the range, position and events of a trackbar whose 64-bit values can exceed what the
 * int-based Qt slider holds. Tables of cases drive it in two ways: through the program's setters,
 * and through the widget as a user would, with keys, slider actions, dragging, the wheel and
 * accessibility. The two differ on purpose. A setter raises OnChange only when the position
 * changes and lets a handler's error reach its caller, while user scrolling by key or slider
 * action raises it even at the end of the range and handler errors go to the host as messages.
 * OnChanging runs before a move and can stop it by failing.
 */
#include "platform/TrackBar.h"
#include "platform/qt/Widgets.h"
#include "storage/Exceptions.h"
#include "tests/support/ScriptedHost.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Larger than a 32-bit int can hold (2,147,483,647), so the Qt slider cannot stand for every
// position one to one.
constexpr int64_t kWide = 5'000'000'000;
// Together with the lowest value this tests the edges, where adding a step or subtracting the two
// ends would overflow int64_t.
constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();

// A shown slider whose OnChange records the position it sees each time it is raised.
class TrackBarTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetOf(bar).resize(300, 24);
        WidgetOf(bar).show();
        WidgetOf(bar).setFocus();
    }

    // The maximum must come first, since a position above the current maximum is clamped. The
    // handler is bound last, so that placing the slider leaves nothing in the record.
    void Place(int64_t max, int64_t position) {
        bar.SetMax(max);
        bar.SetPosition(position);
        bar.BindEvent("OnChange", THandler(TNotifyEvent([this](TObject* sender) {
                          EXPECT_EQ(sender, static_cast<TObject*>(&bar));
                          // Reading the position back, and not just counting, shows that it is
                          // already updated when the event is raised.
                          seen.push_back(bar.Position());
                      })));
    }

    ScriptedHost host;
    TTrackBar bar{nullptr};
    std::vector<int64_t> seen; // positions at each OnChange
};

// Settings by the program ---------------------------------------------------------------------

enum class Setting { Position, Max, Min };

// One call of one setter: where the slider stands, what is set, and the range and position that
// must result. The minimum is 0 beforehand in each row. An empty list of changes means that
// OnChange must stay silent.
struct SettingCase {
    const char* name;
    int64_t max, position; // where the slider stands before
    Setting setting;
    int64_t value;
    int64_t minAfter, maxAfter, positionAfter;
    std::vector<int64_t> changes; // positions seen by OnChange, raised before the setting returns
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the raw
// bytes of the struct, so it has to stay in the struct's namespace.
void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TrackBarSetting : public TrackBarTest, public testing::WithParamInterface<SettingCase> {};

TEST_P(TrackBarSetting, ClampsAndRaisesOnChangeOnlyOnAChange) {
    const SettingCase& c = GetParam();
    Place(c.max, c.position);
    switch (c.setting) {
    case Setting::Position:
        bar.SetPosition(c.value);
        break;
    case Setting::Max:
        bar.SetMax(c.value);
        break;
    case Setting::Min:
        bar.SetMin(c.value);
        break;
    }
    // Compares the whole record, so an extra event fails as surely as a missing one.
    EXPECT_EQ(seen, c.changes);
    EXPECT_EQ(bar.Min(), c.minAfter);
    EXPECT_EQ(bar.Max(), c.maxAfter);
    EXPECT_EQ(bar.Position(), c.positionAfter);
}

// Positions are clamped: 99 on a range of 0..10 gives 10. A limit that would cross the other one
// is refused without an error, as with a maximum of -1. A limit that cuts off the position drags
// it along and raises one event: lowering the maximum to 5 with the position at 8 gives 5.
// MinLowest opens the full 64-bit range, whose width no int64_t can hold, and the position 9 must
// survive it.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackBarSetting,
    testing::Values(
        SettingCase{"Inside", 10, 0, Setting::Position, 5, 0, 10, 5, {5}},
        SettingCase{"ToMax", 10, 0, Setting::Position, 10, 0, 10, 10, {10}},
        SettingCase{"AboveMax", 10, 3, Setting::Position, 99, 0, 10, 10, {10}},
        SettingCase{"BelowMin", 10, 3, Setting::Position, -19, 0, 10, 0, {0}},
        SettingCase{"Unchanged", 10, 4, Setting::Position, 4, 0, 10, 4, {}},
        SettingCase{"ClampedToWhereItIs", 10, 0, Setting::Position, -19, 0, 10, 0, {}},
        SettingCase{"ClampedToMaxWhereItIs", 10, 10, Setting::Position, 11, 0, 10, 10, {}},
        SettingCase{"MaxBelowMinRefused", 10, 4, Setting::Max, -1, 0, 10, 4, {}},
        SettingCase{"MaxBelowPosition", 10, 8, Setting::Max, 5, 0, 5, 5, {5}},
        SettingCase{"MaxToPosition", 10, 5, Setting::Max, 5, 0, 5, 5, {}},
        SettingCase{"MaxToMin", 10, 5, Setting::Max, 0, 0, 0, 0, {0}},
        SettingCase{"MaxRaised", 10, 5, Setting::Max, 999, 0, 999, 5, {}},
        SettingCase{"MinAbovePosition", 10, 2, Setting::Min, 4, 4, 10, 4, {4}},
        SettingCase{"MinAboveMaxRefused", 10, 2, Setting::Min, 11, 0, 10, 2, {}},
        SettingCase{"MinLowest", kLargest, 9, Setting::Min, kLowest, kLowest, kLargest, 9, {}},
        SettingCase{
            "WideExact", kWide, 0, Setting::Position, kWide - 1, 0, kWide, kWide - 1, {kWide - 1}},
        SettingCase{
            "WideAboveMax", kWide, 7, Setting::Position, kWide + 7, 0, kWide, kWide, {kWide}},
        SettingCase{"WideMaxBelowPosition",
                    kWide,
                    kWide,
                    Setting::Max,
                    3'000'000'001,
                    0,
                    3'000'000'001,
                    3'000'000'001,
                    {3'000'000'001}},
        SettingCase{"WideToNarrow", kWide, 4'000'000'000, Setting::Max, 10, 0, 10, 10, {10}},
        SettingCase{"Largest",
                    kLargest,
                    0,
                    Setting::Position,
                    kLargest - 1,
                    0,
                    kLargest,
                    kLargest - 1,
                    {kLargest - 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackBarTest, WideRangeKeepsEveryPositionExact) {
    Place(kWide, 0);
    // 2,147,483,648 is the first value past the int range. The others fall between or beside the
    // slider's steps, so a position worked back from the widget would come out rounded.
    for (const int64_t position : {int64_t{1}, int64_t{2'147'483'648}, kWide / 3, kWide - 1}) {
        bar.SetPosition(position);
        EXPECT_EQ(bar.Position(), position);
    }
    // Each value differs from the one before it, so each setting raises one event.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(TrackBarTest, AnErrorInOnChangeReachesTheProgramSetting) {
    Place(10, 0);
    bar.BindEvent("OnChange", THandler(TNotifyEvent([](TObject*) { throw Exception("boom"); })));
    // The error goes to the caller and not to the host, and the position already set is not rolled
    // back.
    EXPECT_THROW(bar.SetPosition(6), Exception);
    EXPECT_EQ(bar.Position(), 6);
    EXPECT_TRUE(host.messages.empty());
}

// Scroll notifications of the user -------------------------------------------------------------

struct ScrollCase {
    const char* name;
    int64_t max, position;
    // The key is sent once, from the given position.
    Qt::Key key;
    int64_t positionAfter;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackBarKey : public TrackBarTest, public testing::WithParamInterface<ScrollCase> {};

// In contrast to the setters, one key press raises exactly one event even if nothing moves: Right
// at the maximum of 10 records 10 again.
TEST_P(TrackBarKey, RaisesOnChangeOnceChangedOrNot) {
    const ScrollCase& c = GetParam();
    Place(c.max, c.position);
    QTest::keyClick(WidgetOf(&bar), c.key);
    EXPECT_EQ(seen, std::vector<int64_t>{c.positionAfter});
    EXPECT_EQ(bar.Position(), c.positionAfter);
}

// Line size 1 and page size 2, in a trackbar's directions: Down, Right and Page Down towards the
// maximum, Up, Left and Page Up towards the minimum.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackBarKey,
    testing::Values(
        ScrollCase{"Right", 10, 0, Qt::Key_Right, 1},
        ScrollCase{"RightAtMax", 10, 10, Qt::Key_Right, 10},
        ScrollCase{"Left", 10, 5, Qt::Key_Left, 4},
        ScrollCase{"LeftAtZero", 10, 0, Qt::Key_Left, 0},
        ScrollCase{"Down", 10, 5, Qt::Key_Down, 6}, ScrollCase{"Up", 10, 5, Qt::Key_Up, 4},
        ScrollCase{"UpAtZero", 10, 0, Qt::Key_Up, 0},
        ScrollCase{"PageDown", 10, 5, Qt::Key_PageDown, 7},
        ScrollCase{"PageDownNearMax", 10, 9, Qt::Key_PageDown, 10},
        ScrollCase{"PageUp", 10, 5, Qt::Key_PageUp, 3},
        ScrollCase{"PageUpNearZero", 10, 1, Qt::Key_PageUp, 0},
        ScrollCase{"Home", 10, 5, Qt::Key_Home, 0},
        ScrollCase{"HomeAtZero", 10, 0, Qt::Key_Home, 0}, ScrollCase{"End", 10, 5, Qt::Key_End, 10},
        ScrollCase{"WideRight", kWide, 2'500'000'001, Qt::Key_Right, 2'500'000'002},
        ScrollCase{"WideLeft", kWide, kWide, Qt::Key_Left, kWide - 1},
        ScrollCase{"WideLeftNearZero", kWide, 1, Qt::Key_Left, 0},
        ScrollCase{"WidePageDown", kWide, 17, Qt::Key_PageDown, 19},
        ScrollCase{"WidePageUp", kWide, kWide - 1, Qt::Key_PageUp, kWide - 3},
        ScrollCase{"WideEnd", kWide, 3, Qt::Key_End, kWide},
        ScrollCase{"LargestRightAtMax", kLargest, kLargest, Qt::Key_Right, kLargest},
        ScrollCase{"LargestPageDown", kLargest, kLargest - 1, Qt::Key_PageDown, kLargest}),
    [](const auto& info) { return std::string(info.param.name); });

// One slider step covers several units on this range, so a key has to move the position itself and
// not the widget's step. Otherwise the record would jump or stand still.
TEST_F(TrackBarTest, KeysOnAWideRangeMoveOneUnitEachTime) {
    Place(kWide, 0);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(WidgetOf(&bar), Qt::Key_Right);
    QTest::keyClick(WidgetOf(&bar), Qt::Key_Left);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 4}));
}

TEST_F(TrackBarTest, TriggeredActionsRaiseOnChangeEveryTime) {
    Place(10, 0);
    WidgetOf(bar).triggerAction(QAbstractSlider::SliderSingleStepSub);
    WidgetOf(bar).triggerAction(QAbstractSlider::SliderPageStepAdd);
    WidgetOf(bar).triggerAction(QAbstractSlider::SliderToMaximum);
    WidgetOf(bar).triggerAction(QAbstractSlider::SliderSingleStepAdd);
    WidgetOf(bar).triggerAction(QAbstractSlider::SliderMove);
    WidgetOf(bar).triggerAction(QAbstractSlider::SliderToMinimum);
    // From 0, a step down stays at 0, a page adds 2, and the jump to the maximum gives 10. The
    // step up and the plain move record 10 again, and the last action returns to 0. Six actions
    // make six events, although only three change the position.
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 2, 10, 10, 10, 0}));
}

// Pressing raises nothing, the two moves raise one event each, and the release raises a third at
// the position already reached.
TEST_F(TrackBarTest, DraggingAWideRangeSpansItAndTheReleaseRaisesOnChange) {
    Place(kWide, 0);
    WidgetOf(bar).setSliderDown(true);
    WidgetOf(bar).setSliderPosition(WidgetOf(bar).maximum() / 2);
    WidgetOf(bar).setSliderPosition(WidgetOf(bar).maximum());
    WidgetOf(bar).setSliderDown(false);
    ASSERT_EQ(seen.size(), 3u);
    // The slider's steps are coarser than the units, so the midpoint is exact only to within one
    // step, which is the range divided by the widget's maximum.
    EXPECT_NEAR(static_cast<double>(seen[0]), kWide / 2.0, kWide / double(WidgetOf(bar).maximum()));
    EXPECT_EQ(seen[1], kWide);
    EXPECT_EQ(seen[2], kWide);
    // The far end must be exact; a rounded scale would make the maximum unreachable by dragging.
    EXPECT_EQ(bar.Position(), kWide);
}

// A screen reader sets the value through the accessibility interface -------------------------

struct OutsideCase {
    const char* name;
    int64_t max, position;
    int sliderValue;  // what the screen reader sets, in the Qt slider's steps; -1: its maximum
    int64_t expected; // the position OnChange sees
};

void PrintTo(const OutsideCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackBarOutside : public TrackBarTest, public testing::WithParamInterface<OutsideCase> {};

// Here the new value is set on the widget from outside, without a key press or a drag, and must
// still reach the program as one event.
TEST_P(TrackBarOutside, ReachesOnChangeAsAUserMoveDoes) {
    const OutsideCase& c = GetParam();
    Place(c.max, c.position);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(WidgetOf(&bar));
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->valueInterface(), nullptr);
    // The table is built before any widget exists, so the row can only ask for the slider's
    // maximum and the number is read here.
    const int value = c.sliderValue < 0 ? WidgetOf(bar).maximum() : c.sliderValue;
    accessible->valueInterface()->setCurrentValue(value);
    EXPECT_EQ(seen, std::vector<int64_t>{c.expected});
    EXPECT_EQ(bar.Position(), c.expected);
    // The widget must stay on the step it was given and not be shifted by converting the position
    // back.
    EXPECT_EQ(WidgetOf(bar).value(), value);
    // The stand-in's own settings that follow still raise exactly once each.
    bar.SetPosition(0);
    // Going back to 0 adds one event from any other position; from 0 it would change nothing and
    // add none.
    EXPECT_EQ(seen.size(), c.expected == 0 ? 1u : 2u);
}

// On a narrow range a slider step equals a unit, so 57 gives 57. On the wide one, 1 << 29 must
// give exactly half the range, 2,500,000,000, and the slider's own maximum must give the whole of
// it.
INSTANTIATE_TEST_SUITE_P(Values, TrackBarOutside,
                         testing::Values(OutsideCase{"Narrow", 100, 0, 57, 57},
                                         OutsideCase{"NarrowBack", 100, 90, 3, 3},
                                         OutsideCase{"WideToTheEnd", kWide, 0, -1, kWide},
                                         OutsideCase{"WideHalfWay", kWide, 0, 1 << 29, kWide / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike a key at the end of the range, setting the value the slider already has is no move and
// stays silent.
TEST_F(TrackBarTest, TheSameValueFromOutsideRaisesNothing) {
    Place(100, 40);
    QAccessible::queryAccessibleInterface(WidgetOf(&bar))->valueInterface()->setCurrentValue(40);
    EXPECT_TRUE(seen.empty());
}

// No program code is waiting for this error, so it ends as a host message. The move itself stands,
// from 0 to 1.
TEST_F(TrackBarTest, AnErrorInOnChangeRaisedByTheUserIsShownAndStopsThere) {
    Place(10, 0);
    bar.BindEvent("OnChange", THandler(TNotifyEvent([](TObject*) { throw Exception("boom"); })));
    QTest::keyClick(WidgetOf(&bar), Qt::Key_Right);
    EXPECT_EQ(host.messages, std::vector<std::string>{"boom"});
    EXPECT_EQ(bar.Position(), 1);
}

// OnChanging ----------------------------------------------------------------------------------

// Each way of moving the slider, with OnChanging recording the position it sees and failing
// when told to.
struct ChangingCase {
    const char* name;
    // Takes the trackbar as an argument because the table is built before the fixture that owns
    // it.
    std::function<void(TTrackBar&)> move;
    int64_t movedTo; // the position after a move that OnChanging allows
};

void PrintTo(const ChangingCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackBarChanging : public TrackBarTest, public testing::WithParamInterface<ChangingCase> {
protected:
    // Records the position before throwing, so a refused call is counted too. A failure stands for
    // the program refusing the move.
    void BindChanging(bool fail) {
        bar.BindEvent("OnChanging", THandler(TNotifyEvent([this, fail](TObject*) {
                          changing.push_back(bar.Position());
                          if (fail)
                              throw Exception("refused");
                      })));
    }
    std::vector<int64_t> changing; // positions at each OnChanging
};

TEST_P(TrackBarChanging, RunsBeforeTheMove) {
    const ChangingCase& c = GetParam();
    Place(10, 5);
    BindChanging(false);
    c.move(bar);
    // OnChanging must see the old position 5, and OnChange the new one.
    EXPECT_EQ(changing, std::vector<int64_t>{5});
    EXPECT_EQ(seen, std::vector<int64_t>{c.movedTo});
    EXPECT_EQ(bar.Position(), c.movedTo);
}

TEST_P(TrackBarChanging, AFailureKeepsTheSliderWhereItWas) {
    const ChangingCase& c = GetParam();
    Place(10, 5);
    BindChanging(true);
    try {
        c.move(bar);
    } catch (const Exception&) {
        // Moves by the user have already shown the message through the host. Adding the caught one
        // here lets both routes meet the same expectation of one message, and an error that was
        // both shown and thrown would give two.
        host.ShowMessage("", "refused"); // a program setting leaves the error to its caller
    }
    EXPECT_EQ(host.messages, std::vector<std::string>{"refused"});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(bar.Position(), 5);
    // The widget may have moved before the handler refused, so it has to be put back as well as
    // the position.
    EXPECT_EQ(WidgetOf(bar).value(), 5);
    // This matters for the lowered maximum: a refusal must leave the limit at 10, not just the
    // position at 5.
    EXPECT_EQ(bar.Max(), 10);
}

// Each move starts at 5 on a range of 0..10. Lowering the maximum to 3 belongs here because it
// forces the position down.
INSTANTIATE_TEST_SUITE_P(
    Moves, TrackBarChanging,
    testing::Values(
        ChangingCase{"ProgramSetting", [](TTrackBar& b) { b.SetPosition(8); }, 8},
        ChangingCase{"LoweredMaximum", [](TTrackBar& b) { b.SetMax(3); }, 3},
        ChangingCase{"Key", [](TTrackBar& b) { QTest::keyClick(WidgetOf(&b), Qt::Key_Right); }, 6},
        ChangingCase{"Wheel",
                     [](TTrackBar& b) {
                         // An angle delta of 120 is one notch of a usual wheel, turned away from
                         // the user. It moves two units towards the maximum, from 5 to 7, whereas
                         // the Up key moves towards the minimum.
                         QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120),
                                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                         QApplication::sendEvent(WidgetOf(&b), &wheel);
                     },
                     7},
        ChangingCase{"Release",
                     [](TTrackBar& b) {
                         // Pressing and letting go without a drag leaves the position at 5, yet
                         // the release must still raise both events once.
                         WidgetOf(b).setSliderDown(true);
                         WidgetOf(b).setSliderDown(false);
                     },
                     5},
        ChangingCase{"ScreenReader",
                     [](TTrackBar& b) {
                         QAccessible::queryAccessibleInterface(WidgetOf(&b))
                             ->valueInterface()
                             ->setCurrentValue(9);
                     },
                     9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackBarTest, AProgramSettingThatKeepsThePositionAsksNothing) {
    Place(10, 5);
    int asked = 0;
    bar.BindEvent("OnChanging", THandler(TNotifyEvent([&](TObject*) { ++asked; })));
    bar.SetPosition(5);
    // Raising the maximum leaves the position at 5, so there is no move to ask about, unlike a
    // maximum lowered below it.
    bar.SetMax(20);
    EXPECT_EQ(asked, 0);
}

} // namespace
