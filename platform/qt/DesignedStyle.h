// The style that the controls whose look the design fixes (push buttons, the grid's fixed cells)
// are drawn in: Fusion, which draws every part in the control's own palette. A desktop style may
// draw them in colours of its own (Adwaita-Dark puts a button's caption on its dark grey face and
// dims a header's text on the designed silver), leaving the designed text unreadable.
#pragma once

class QStyle;

// One instance for the whole program, owned by the application object.
QStyle* DesignedStyle();
