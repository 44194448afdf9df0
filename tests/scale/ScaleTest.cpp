// The windows at the scale factor that the test process runs under (QT_SCALE_FACTOR, set by
// ctest: 1, 1.5 and 2): the same layout as unscaled, only finer, and no text cut off.
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditorFixture.h"

#include "appinfo/AppInfo.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/Panel.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "search/Form2.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Read afresh at each call. An unset or empty variable counts as 1, so the tests can also run
// unscaled without it.
double Factor() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? 1.0 : factor.toDouble();
}

// grab() renders at the device pixel ratio, so the image is Factor() times the window's logical
// size. RGB32 makes each pixel opaque, which lets InkBounds compare plain colour values.
QImage Grab(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounds of what is drawn inside rect (in the grab's pixels) on the commonest colour there.
QRect InkBounds(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    // rect must overlap the image: with no pixel counted there is no commonest colour to take.
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The three channel differences add up to at most 765. A grey of 200 on white gives
            // 165 and is passed over as a faint smoothed edge, while a grey of 180 gives 225 and
            // counts as ink.
            if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                    std::abs(qBlue(p) - qBlue(ground)) >
                200)
                ink |= QRect(x, y, 1, 1);
        }
    // Stays a null rectangle when nothing stands out from the ground; ExpectWhole fails on that.
    return ink;
}

int Scaled(int logical) {
    return static_cast<int>(std::lround(logical * Factor()));
}

// Scales the edges rather than the size, so that neighbouring boxes still meet without a gap.
// QRect's right and bottom are inclusive, hence the + 1 and - 1. At 1.5, left 3 with width 5
// covers pixels 5 to 11, seven wide, where scaling the width alone would give 8.
QRect Scaled(const QRect& logical) {
    return QRect(QPoint(Scaled(logical.left()), Scaled(logical.top())),
                 QPoint(Scaled(logical.right() + 1) - 1, Scaled(logical.bottom() + 1) - 1));
}

// A text drawn in logical rect (window coordinates) with font: at the scale its ink spans the
// same share of the text's width as unscaled, and stays clear of the box's right edge, so nothing
// is cut off.
void ExpectWhole(const QImage& image, const QRect& logical, const QString& text, const QFont& font,
                 bool boxFitsText = false) {
    const QRect box = Scaled(logical);
    const QRect ink = InkBounds(image, box);
    // Trimmed because leading blanks take up width but leave no ink, as in the grid's "
    // String" heading.
    const double advance = QFontMetricsF(font).horizontalAdvance(text.trimmed()) * Factor();
    // Ends only this helper, so a caller's loop still goes on to its next text.
    ASSERT_FALSE(ink.isEmpty()) << text.toStdString();
    // The slack allows for the blank margins within the outer letters and for rounding. A text 40
    // wide at scale 1.5 has an advance of 60 pixels, so its ink may be 46 to 64 wide.
    EXPECT_GE(ink.width(), advance * 0.8 - 2) << text.toStdString();
    EXPECT_LE(ink.width(), advance + 2 * Factor() + 1) << text.toStdString();
    if (!boxFitsText) {
        // InkBounds looks only inside the box, so a text cut off there would have ink up to the
        // edge. At least two pixel columns must stay free.
        EXPECT_LT(ink.right(), box.right() - 1) << text.toStdString();
    }
    // Compared in logical units and untrimmed, so leading blanks must fit as well.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), logical.width() + 1)
        << text.toStdString();
}

// The result is in logical units; window must be an ancestor of widget for mapTo to work.
QRect InWindow(const QWidget& widget, const QWidget& window) {
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

using Scale = EditorFixture;

} // namespace

TEST_F(Scale, MainWindowKeepsItsLayoutAndWholeTexts) {
    OpenBytes("ABCDEFGHIJKLMNOPQRS");
    // Moves the cell cursor away from the cells whose ink is measured below.
    form->Grid->SelectCell(19, 15);
    QApplication::processEvents();
    const QImage image = Grab(WindowOf(*form));
    EXPECT_EQ(image.size(), Scaled(WindowOf(*form).rect()).size());
    // Widget geometry is in logical units, so the same numbers hold at every scale.
    EXPECT_EQ(WidgetOf(form->Grid)->geometry(), QRect(0, 0, 985, 411));
    EXPECT_EQ(WidgetOf(form->st1)->geometry(), QRect(0, 435, 985, 25));
    EXPECT_EQ(WidgetOf(form->b2)->geometry(), QRect(448, 9, 75, 17));
    EXPECT_EQ(WidgetOf(form->step1)->geometry(), QRect(48, 3, 57, 22));

    QMenuBar& bar = MenuBar(*form->MyMenu);
    for (QAction* menu : bar.actions())
        ExpectWhole(image,
                    bar.actionGeometry(menu).translated(bar.mapTo(&WindowOf(*form), QPoint())),
                    QString(menu->text()).remove('&'), bar.font());
    // Empty panels are left out because ExpectWhole fails where there is no ink.
    for (QLabel* panel : WidgetOf(form->st1)->Panels())
        if (!panel->text().isEmpty())
            ExpectWhole(image, InWindow(*panel, WindowOf(*form)).adjusted(3, 2, 0, -2),
                        panel->text(), panel->font());
    // The box is taken in by 3 on each side so that the button's border is not measured as ink.
    for (TButton* button : {form->b1, form->b2})
        ExpectWhole(image, InWindow(*WidgetOf(button), WindowOf(*form)).adjusted(3, 3, -3, -3),
                    QString::fromStdString(button->Caption()), WidgetOf(button)->font());
    QHeaderView* top = WidgetOf(form->Grid)->horizontalHeader();
    const QPoint header = top->mapTo(&WindowOf(*form), QPoint());
    ExpectWhole(image,
                QRect(header + QPoint(top->sectionViewportPosition(19) + 2, 2),
                      QSize(top->sectionSize(19) - 4, top->height() - 4)),
                "        String", WidgetOf(form->Grid)->font());
    const QPoint cells = WidgetOf(form->Grid)->viewport()->mapTo(&WindowOf(*form), QPoint());
    // col and row count from 1, because the headings are not part of the model. Column 20 is
    // therefore model column 19, the same section as the "String" heading above.
    auto cell = [&](int col, int row) {
        return WidgetOf(form->Grid)
            ->visualRect(WidgetOf(form->Grid)->model()->index(row - 1, col - 1))
            .translated(cells)
            .adjusted(2, 2, -2, -2);
    };
    ExpectWhole(image, cell(1, 1), "41", WidgetOf(form->Grid)->font());
    ExpectWhole(image, cell(20, 1), "ABCDEFGHIJKLMNOPQRS", WidgetOf(form->Grid)->font());
}

// The window starts whole inside the screen's free room, at its designed size where that fits and
// as large as the room allows where not (a small screen, a large scale).
TEST_F(Scale, MainWindowStartsInsideTheScreensFreeRoom) {
    QApplication::processEvents();
    const QRect room = WindowOf(*form).screen()->availableGeometry();
    const QRect frame = WindowOf(*form).frameGeometry();
    EXPECT_TRUE(room.contains(frame)) << "room " << room.width() << "x" << room.height()
                                      << ", window " << frame.width() << "x" << frame.height();
    const QSize designed(993, 538);
    // The designed size is demanded only with room to spare, from 1033 by 618 logical units. A
    // larger scale leaves fewer logical units on the same screen.
    if (room.width() >= designed.width() + 40 && room.height() >= designed.height() + 80) {
        EXPECT_EQ(WidgetOf(form->Grid)->geometry(), QRect(0, 0, 985, 411));
    } else {
        // With a room 1000 wide the frame must be at least 960 wide; from 1033 on, the designed
        // 993 is the limit.
        EXPECT_GE(frame.width(), std::min(room.width() - 40, designed.width()));
        EXPECT_GE(WindowOf(*form).width(), 544);
    }
}

TEST_F(Scale, SearchWindowKeepsItsLayoutAndWholeTexts) {
    TForm2 dialog(nullptr);
    dialog.s1->SetText("Find me");
    WindowOf(dialog).show();
    QApplication::processEvents();
    const QImage image = Grab(WindowOf(dialog));
    EXPECT_EQ(image.size(), Scaled(WindowOf(dialog).rect()).size());
    EXPECT_EQ(WidgetOf(dialog.s1)->geometry(), QRect(8, 8, 289, 28));
    EXPECT_EQ(WidgetOf(dialog.Button1)->geometry(), QRect(312, 11, 75, 25));
    ExpectWhole(image, InWindow(*WidgetOf(dialog.Button1), WindowOf(dialog)).adjusted(3, 3, -3, -3),
                "Find", WidgetOf(dialog.Button1)->font());
    // Taken in by 4 so that the edit's frame does not count as ink.
    ExpectWhole(image, InWindow(*WidgetOf(dialog.s1), WindowOf(dialog)).adjusted(4, 4, -4, -4),
                "Find me", WidgetOf(dialog.s1)->font());
}

TEST_F(Scale, AboutBoxKeepsItsLayoutAndWholeTexts) {
    int checked = 0;
    // Runs while the box is shown from within Click() below, the time at which its labels can be
    // measured.
    host.onModal = [&](TForm& box) {
        const QImage image = Grab(WindowOf(box));
        EXPECT_EQ(image.size(), Scaled(WindowOf(box).rect()).size());
        for (TComponent* component : box.Components())
            if (auto* label = dynamic_cast<TLabel*>(component)) {
                // The last argument lifts the demand for free space at the right, since a label's
                // box may end where its text does.
                ExpectWhole(image, InWindow(*WidgetOf(label), WindowOf(box)),
                            WidgetOf(label)->text(), WidgetOf(label)->font(), true);
                ++checked;
            }
    };
    form->About1->Click();
    // Guards against an empty pass: without the count the test would succeed even if the box never
    // showed or held no labels.
    EXPECT_EQ(checked, 10);
}
