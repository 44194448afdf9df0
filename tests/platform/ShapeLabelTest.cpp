/*
 * Checks how shapes paint and how labels size and fill themselves, by way of the Qt widgets behind
 * the controls. Each shape test has a helper draw one shape on a white panel, then compares single
 * pixels of the grabbed image with the pen, brush and ground colours. The label tests read
 * geometry, font and background state from the widget instead, so they grab no image.
 */
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/Shape.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/Widgets.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A white ground with one shape on it, grabbed as an image.
QImage Draw(TShapeType type, TPenStyle pen, int width, int height) {
    TPanel ground(nullptr);
    WidgetOf(ground).setFrameStyle(QFrame::NoFrame);
    ground.SetBounds(0, 0, 20, 20);
    ground.SetColor(clWhite);
    auto* shape = new TShape(&ground);
    shape->SetShape(type);
    // The offset of 2 leaves white ground around the shape. A 10 x 6 box therefore covers x 2..11
    // and y 2..7 of the image.
    shape->SetBounds(2, 2, width, height);
    shape->SetBrushColor(clBlue);
    shape->SetPenColor(clNavy);
    shape->SetPenStyle(pen);
    shape->SetParentComponent(&ground);
    return WidgetOf(ground).grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

} // namespace

// The box ends at x 11 and y 7, but with no pen the fill must stop at x 10 and y 6.
TEST(Shape, RectangleWithoutOutlineLeavesItsLastRowAndColumnUnpainted) {
    const QImage image = Draw(TShapeType::stRectangle, TPenStyle::psClear, 10, 6);
    EXPECT_EQ(At(image, 2, 2), QColor(0, 0, 255));
    EXPECT_EQ(At(image, 10, 6), QColor(0, 0, 255));
    EXPECT_EQ(At(image, 11, 4), QColor(255, 255, 255));
    EXPECT_EQ(At(image, 5, 7), QColor(255, 255, 255));
}

TEST(Shape, OutlinedRectangleCoversItsWholeBox) {
    const QImage image = Draw(TShapeType::stRectangle, TPenStyle::psSolid, 10, 6);
    for (const QPoint& edge : {QPoint(2, 4), QPoint(11, 4), QPoint(5, 2), QPoint(5, 7)})
        EXPECT_EQ(At(image, edge.x(), edge.y()), QColor(0, 0, 128)) << edge.x() << "," << edge.y();
    EXPECT_EQ(At(image, 6, 4), QColor(0, 0, 255));
    EXPECT_EQ(At(image, 12, 4), QColor(255, 255, 255));
}

// The 11 x 5 box spans x 2..12. Its shorter side gives a square of 5, and half of the 6 spare
// columns moves it 3 to the right, to x 5. Pixel (3, 4) is in the box but outside the square, so
// it stays white.
TEST(Shape, CircleTakesTheCentredSquare) {
    const QImage image = Draw(TShapeType::stCircle, TPenStyle::psSolid, 11, 5);
    EXPECT_EQ(At(image, 7, 4), QColor(0, 0, 255)); // centre of the 5 x 5 square at x 5..9
    EXPECT_EQ(At(image, 7, 2), QColor(0, 0, 128)); // its top
    EXPECT_EQ(At(image, 3, 4), QColor(255, 255, 255));
}

TEST(Label, SizesItselfToItsTextAndFont) {
    TLabel label(nullptr);
    label.SetBounds(4, 5, 200, 50);
    label.SetFontName("Arial");
    label.SetFontSize(10);
    // The double space, the ampersand and the tag must all be measured as literal text.
    label.SetCaption("Web  : x&y <b>");
    const QFontMetrics metrics(WidgetOf(label).font());
    EXPECT_EQ(WidgetOf(label).geometry(),
              QRect(4, 5, metrics.horizontalAdvance("Web  : x&y <b>"), metrics.height()));
    EXPECT_EQ(label.Caption(), "Web  : x&y <b>");
    label.SetFontSize(20);
    EXPECT_EQ(WidgetOf(label).height(), QFontMetrics(WidgetOf(label).font()).height());
    label.SetCaption("");
    // An empty caption still leaves the label one space wide.
    EXPECT_EQ(WidgetOf(label).width(), QFontMetrics(WidgetOf(label).font()).horizontalAdvance(' '));
}

TEST(Label, TransparentLabelKeepsItsColourButPaintsNoGround) {
    TLabel label(nullptr);
    label.SetColor(clGray);
    EXPECT_TRUE(WidgetOf(label).autoFillBackground());
    label.SetTransparent(true);
    EXPECT_FALSE(WidgetOf(label).autoFillBackground());
    // A new colour must be remembered without switching the ground back on.
    label.SetColor(clSilver);
    EXPECT_FALSE(WidgetOf(label).autoFillBackground());
    EXPECT_EQ(ControlColor(label), QColor(192, 192, 192));
}
