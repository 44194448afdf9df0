// A press on another control ends the cell's edit, whose write-back shows a message box; the user
// lets the button go on the box, so the control must not act on the press afterwards.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "platform/SpinEdit.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

namespace {

struct PressCase {
    const char* name;
    const char* typed; // refused with a message box
};

class PressDuringMessage : public EditingFixture, public testing::WithParamInterface<PressCase> {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        OpenBytes(Counting(20000));
        TypeInto(2, 1, GetParam().typed);
    }

    // Presses the left button at point of widget through the window, as the window system does;
    // the write-back's message box is dismissed by a release of the button.
    void PressWhileTheBoxTakesTheRelease(QWidget* widget, QPoint point) {
        QWindow* window = WindowOf(*form).windowHandle();
        const QPoint inWindow = widget->mapTo(&WindowOf(*form), point);
        host.onMessage = [window, inWindow](const std::string&) {
            QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
        };
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
        host.onMessage = nullptr;
        QTest::qWait(700); // past the controls' auto-repeat threshold and a few repeats
    }
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

TEST_P(PressDuringMessage, LeavesTheSliderStill) {
    const int64_t before = form->tr1->Position();
    PressWhileTheBoxTakesTheRelease(WidgetOf(form->tr1), QPoint(WidgetOf(form->tr1)->width() - 10,
                                                                WidgetOf(form->tr1)->height() / 2));
    ASSERT_GE(host.messages.size(), 1U);
    EXPECT_EQ(host.messages.size(), 1U); // the refused text is not refused again and again
    EXPECT_EQ(form->tr1->Position(), before);
    EXPECT_FALSE(WidgetOf(form->tr1)->isSliderDown());
    // The next press is the user's own and acts as ever: a page step towards the pointer. The
    // refused text went with its message, as the editor closed, so it is not told again.
    QTest::mouseClick(
        WindowOf(*form).windowHandle(), Qt::LeftButton, {},
        WidgetOf(form->tr1)->mapTo(&WindowOf(*form), QPoint(WidgetOf(form->tr1)->width() - 10,
                                                            WidgetOf(form->tr1)->height() / 2)));
    EXPECT_GT(form->tr1->Position(), before);
    EXPECT_EQ(host.messages.size(), 1U);
}

TEST_P(PressDuringMessage, LeavesTheStepStill) {
    const int before = form->step1->Value();
    PressWhileTheBoxTakesTheRelease(WidgetOf(form->step1),
                                    QPoint(WidgetOf(form->step1)->width() - 4, 4));
    ASSERT_GE(host.messages.size(), 1U);
    EXPECT_EQ(form->step1->Value(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressDuringMessage,
                         testing::Values(PressCase{"OutOfRange", "1FF"},
                                         PressCase{"NotANumber", "zz"}),
                         [](const testing::TestParamInfo<PressCase>& info) {
                             return std::string(info.param.name);
                         });
