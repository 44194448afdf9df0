// A rectangle or circle drawn on its parent's ground with a brush and an optional outline.
#pragma once

#include "platform/Control.h"

class TShape : public TControl {
public:
    explicit TShape(TComponent* owner);

    void SetShape(TShapeType shape);
    void SetBrushColor(TColor color);
    void SetPenColor(TColor color);
    void SetPenStyle(TPenStyle style);

private:
    class Widget;
    Widget& Figure() const;
};
