// A line of text that sizes itself to its text in its font, optionally on a transparent ground.
#pragma once

#include "platform/Control.h"

#include <string>

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // A transparent label shows its parent's ground in place of its own colour.
    void SetTransparent(bool transparent);
    // A label that is a tab stop takes the keyboard focus, without drawing it, so that a window of
    // labels alone (the About box) has a place for the focus where a screen reader reads it.
    void SetTabStop(bool tabStop);

protected:
    void ApplyColor() override;

private:
    class Widget;
    Widget& Text() const;
    // Takes the width and height of the text in the label's font; an empty text keeps the
    // width of one blank, as on the original platform.
    void AdjustBounds();

    bool transparent_ = false;
};
