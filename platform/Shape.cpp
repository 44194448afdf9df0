/*
 * Draws a rectangle or a circle and lets its look be set by published properties or by setter
 * calls. Both ways store into the same fields of the inner widget and ask for an update; the next
 * paint event reads those fields, so nothing is drawn at the moment of a change.
 */
#include "platform/Shape.h"

#include "platform/qt/Color.h"
#include "platform/qt/ControlWidget.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

class TShape::Widget : public QWidget {
public:
    TShapeType shape = TShapeType::stRectangle;
    QColor brush = Qt::white;
    QColor pen = Qt::black;
    TPenStyle penStyle = TPenStyle::psSolid;

protected:
    // As on the original platform, a filled rectangle drawn without outline leaves its last pixel
    // row and column unpainted; with the outline it covers the whole box.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box = FigureBox();
        const bool outlined = penStyle == TPenStyle::psSolid;
        if (shape == TShapeType::stRectangle && !outlined) {
            painter.fillRect(box, brush);
            return;
        }
        // Only an ellipse comes here without an outline; the bare rectangle has returned above.
        painter.setPen(outlined ? QPen(pen, 1) : QPen(Qt::NoPen));
        painter.setBrush(brush);
        if (shape == TShapeType::stRectangle)
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
    }

private:
    // The figure's box, its right and bottom edges excluded: a circle takes the centred square.
    QRect FigureBox() const {
        // One pixel less each way, because a one-pixel outline is painted up to and including the
        // box's far edges: a widget 65 wide gives a box 64 wide, whose outline covers pixels 0 to
        // 64.
        QRect box(0, 0, width() - 1, height() - 1);
        if (shape == TShapeType::stCircle) {
            // In a widget of 101 by 61 the box is 100 by 60, so the side is 60 and the circle
            // starts at x = 20, y = 0.
            const int side = std::min(box.width(), box.height());
            box = QRect(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2,
                        side, side);
        }
        return box;
    }
};

TShape::TShape(TComponent* owner) : TControl(owner, std::make_unique<Face>(new Widget)) {
    // A shape paints only itself, over whatever lies beneath.
    Figure().setAutoFillBackground(false);
    PublishControlProperties();
    Publish("Shape", [this](const TPropValue& v) {
        SetShape(v.AsText() == "stCircle" ? TShapeType::stCircle : TShapeType::stRectangle);
    });
    Publish("Brush", [this](const TPropValue& v) {
        if (const TPropValue* color = v.Field("Color"))
            Figure().brush = ColorFromValue(*color);
        Figure().update();
    });
    Publish("Pen", [this](const TPropValue& v) {
        // Color and Style are each optional; a missing one leaves the earlier choice standing.
        if (const TPropValue* color = v.Field("Color"))
            Figure().pen = ColorFromValue(*color);
        if (const TPropValue* style = v.Field("Style"))
            SetPenStyle(style->AsText() == "psClear" ? TPenStyle::psClear : TPenStyle::psSolid);
        Figure().update();
    });
}

TShape::Widget& TShape::Figure() const {
    return ControlWidgetAs<Widget>(*this);
}

void TShape::SetShape(TShapeType shape) {
    Figure().shape = shape;
    Figure().update();
}

void TShape::SetBrushColor(TColor color) {
    Figure().brush = ColorFromTColor(color);
    Figure().update();
}

void TShape::SetPenColor(TColor color) {
    Figure().pen = ColorFromTColor(color);
    Figure().update();
}

void TShape::SetPenStyle(TPenStyle style) {
    Figure().penStyle = style;
    Figure().update();
}
