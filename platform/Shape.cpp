#include "platform/Shape.h"

#include "platform/qt/ControlWidget.h"

#include "platform/qt/Color.h"

#include <QPainter>

#include <algorithm>

TShape::TShape(TComponent* owner)
    : QWidget(), TControl(owner, std::make_unique<Face>(this, false)) {
    setAutoFillBackground(false); // a shape paints only itself, over whatever lies beneath
    PublishControlProperties();
    Publish("Shape", [this](const TPropValue& v) {
        SetShape(v.AsText() == "stCircle" ? TShapeType::stCircle : TShapeType::stRectangle);
    });
    Publish("Brush", [this](const TPropValue& v) {
        if (const TPropValue* color = v.Field("Color"))
            brush_ = ColorFromValue(*color);
        update();
    });
    Publish("Pen", [this](const TPropValue& v) {
        if (const TPropValue* color = v.Field("Color"))
            pen_ = ColorFromValue(*color);
        if (const TPropValue* style = v.Field("Style"))
            SetPenStyle(style->AsText() == "psClear" ? TPenStyle::psClear : TPenStyle::psSolid);
        update();
    });
}

void TShape::SetShape(TShapeType shape) {
    shape_ = shape;
    update();
}

void TShape::SetBrushColor(TColor color) {
    brush_ = ColorFromTColor(color);
    update();
}

void TShape::SetPenColor(TColor color) {
    pen_ = ColorFromTColor(color);
    update();
}

void TShape::SetPenStyle(TPenStyle style) {
    penStyle_ = style;
    update();
}

// The figure's box, its right and bottom edges excluded: a circle takes the centred square.
QRect TShape::FigureBox() const {
    QRect box(0, 0, width() - 1, height() - 1);
    if (shape_ == TShapeType::stCircle) {
        const int side = std::min(box.width(), box.height());
        box = QRect(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2, side,
                    side);
    }
    return box;
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = FigureBox();
    const bool outlined = penStyle_ == TPenStyle::psSolid;
    if (shape_ == TShapeType::stRectangle && !outlined) {
        painter.fillRect(box, brush_);
        return;
    }
    painter.setPen(outlined ? QPen(pen_, 1) : QPen(Qt::NoPen));
    painter.setBrush(brush_);
    if (shape_ == TShapeType::stRectangle)
        painter.drawRect(box);
    else
        painter.drawEllipse(box);
}
