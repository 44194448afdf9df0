// A rectangle or circle drawn on its parent's ground with a brush and an optional outline.
#pragma once

#include "platform/Control.h"

#include <QWidget>

class TShape : public QWidget, public TControl {
public:
    explicit TShape(TComponent* owner);

    void SetShape(TShapeType shape);
    void SetBrushColor(TColor color);
    void SetPenColor(TColor color);
    void SetPenStyle(TPenStyle style);

protected:
    // As on the original platform, a filled rectangle drawn without outline leaves its last pixel
    // row and column unpainted; with the outline it covers the whole box.
    void paintEvent(QPaintEvent* event) override;

private:
    QRect FigureBox() const;

    TShapeType shape_ = TShapeType::stRectangle;
    QColor brush_ = Qt::white;
    QColor pen_ = Qt::black;
    TPenStyle penStyle_ = TPenStyle::psSolid;
};
