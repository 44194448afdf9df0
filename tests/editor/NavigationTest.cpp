// The slider and the two step buttons, as one table of walks through a file.
#include "platform/qt/Widgets.h"
#include "tests/support/EditorFixture.h"

#include "platform/Button.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <ostream>
#include <vector>

namespace {

// One row of the table: a start, a step and a string of presses. positions needs one entry for
// each press, refused ones included, while messages lists those of the whole walk in order.
struct Walk {
    const char* name;
    int fileSize;                   // -1: no file opened
    int64_t start;                  // slider position before the presses
    const char* step;               // the spin edit's text
    const char* presses;            // '>' for " >> ", '<' for " << "
    std::vector<int64_t> positions; // after each press
    std::vector<std::string> messages;
};

void PrintTo(const Walk& c, std::ostream* os) {
    *os << c.name;
}

class Navigation : public EditorFixture, public testing::WithParamInterface<Walk> {};

} // namespace

TEST_P(Navigation, MovesThePageOrRefuses) {
    const Walk& walk = GetParam();
    // Without a file the form stays as it was created, and the buttons work on an empty image.
    if (walk.fileSize >= 0)
        OpenBytes(Counting(static_cast<size_t>(walk.fileSize)));
    form->tr1->SetPosition(walk.start);
    form->step1->SetText(walk.step);
    std::vector<int64_t> positions;
    for (const char* p = walk.presses; *p; ++p) {
        (*p == '>' ? form->b2 : form->b1)->Click();
        positions.push_back(form->tr1->Position());
        // The image's position, the start of the page and the slider have to agree after every
        // press, also after one that was refused.
        EXPECT_EQ(form->State().FileImage().Position(), form->tr1->Position());
        EXPECT_EQ(form->State().PageStart, form->tr1->Position());
    }
    EXPECT_EQ(positions, walk.positions);
    EXPECT_EQ(host.messages, walk.messages);
}

// A step past either end is refused with a message and not shortened: 95 + 19 is beyond the last
// offset 99, and 10 - 19 is below 0, so the page stays at 95 or 10. A negative step differs:
// forward from 0 it would reach -19 and is held at 0 without a message, and back from 0 it moves
// on to 19.
INSTANTIATE_TEST_SUITE_P(
    Walks, Navigation,
    testing::Values(Walk{"ForwardThroughAHundredBytes",
                         100,
                         0,
                         "19",
                         ">>>>>>",
                         {19, 38, 57, 76, 95, 95},
                         {"Eof"}},
                    Walk{"BackFromNineteen", 100, 19, "19", "<<", {0, 0}, {"Top"}},
                    Walk{"TopAtTenRatherThanZero", 100, 10, "19", "<", {10}, {"Top"}},
                    Walk{"StepLargerThanTheImage", 100, 0, "1000", ">", {0}, {"Eof"}},
                    Walk{"NoFileOpened", -1, 0, "19", "><", {0, 0}, {"Eof", "Top"}},
                    Walk{"EmptyStepOnlyRedraws", 100, 38, "", "><", {38, 38}, {}},
                    Walk{"InvalidStepOnlyRedraws", 100, 38, "1.5", "><", {38, 38}, {}},
                    Walk{"NegativeStepForwardClampsAtZero", 40, 0, "-19", ">", {0}, {}},
                    Walk{"NegativeStepBackMovesOn", 40, 0, "-19", "<", {19}, {}},
                    Walk{"StepOfZero", 100, 5, "0", "><", {5, 5}, {}},
                    Walk{"LastPageHoldsTheLastBytes", 100, 95, "19", ">", {95}, {"Eof"}}),
    [](const auto& info) { return std::string(info.param.name); });

using SliderMoves = EditorFixture;

TEST_F(SliderMoves, LastPageHoldsTheLastFiveBytes) {
    OpenBytes(Counting(100));
    form->tr1->SetPosition(95);
    // Column 0 gives the row's offset in hex, 5F for 95, while the panel gives it in decimal.
    // Bytes 95 to 99 fill columns 1 to 5, and column 6 stays blank.
    EXPECT_EQ(Cell(0, 1), "5F");
    EXPECT_EQ(Cell(5, 1), "63");
    EXPECT_EQ(Cell(6, 1), "");
    EXPECT_EQ(Panel(2), "95");
}

TEST_F(SliderMoves, WithoutAFileTheSliderStillShowsOffsets) {
    for (int64_t p = 1; p <= 10; ++p) {
        form->tr1->SetPosition(p);
        EXPECT_EQ(Panel(2), std::to_string(p));
        EXPECT_EQ(Cell(0, 1), OffsetText(p, TDisplayMode::Hex));
        EXPECT_EQ(Cell(1, 1), "");
    }
    // With no file the slider ends at 10, so 11 is held there.
    form->tr1->SetPosition(11);
    EXPECT_EQ(form->tr1->Position(), 10);
}

// From 0 the step leads to -19 and is held at 0. The slider has not moved, so the panel keeps the
// text it started with.
TEST_F(SliderMoves, NegativeStepThatClampsToWhereItIsLeavesThePanel) {
    OpenBytes(Counting(40));
    form->step1->SetText("-19");
    form->b2->Click();
    EXPECT_EQ(Panel(2), "Position :");
}

TEST_F(SliderMoves, DraggingRedrawsAtEveryStep) {
    OpenBytes(Counting(500));
    WidgetOf(form->tr1)->setSliderDown(true);
    // The second 30 is a drag step that goes nowhere, and the page still has to be right after it.
    for (int p : {10, 20, 30, 30}) {
        WidgetOf(form->tr1)->setSliderPosition(p);
        EXPECT_EQ(Panel(2), std::to_string(p));
        EXPECT_EQ(Cell(1, 1), ByteText(static_cast<uint8_t>(p), TDisplayMode::Hex));
    }
    // Blanked so that the 30 expected below can only have been written when the slider was let go.
    form->st1->SetPanelText(2, "");
    WidgetOf(form->tr1)->setSliderDown(false); // letting go where it was is a notification too
    EXPECT_EQ(Panel(2), "30");
}

TEST_F(SliderMoves, KeysMoveOneByteAndPagesTwo) {
    OpenBytes(Counting(500));
    WidgetOf(form->tr1)->setFocus();
    // Slider actions are triggered directly, so the test does not depend on which keys stand for
    // them. A single step goes from 0 to 1 and a page step adds two, giving 3.
    WidgetOf(form->tr1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form->tr1->Position(), 1);
    WidgetOf(form->tr1)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(form->tr1->Position(), 3);
    EXPECT_EQ(Panel(2), "3");
    EXPECT_EQ(Cell(1, 1), "03");
}
