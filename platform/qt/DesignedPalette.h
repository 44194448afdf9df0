// The colours a designed control is drawn in, whatever the desktop's theme: the classic system
// colours (button face, white window, black window text) with the control's designed ground and
// font colour in their places. Only the selection's colours are left to the system.
#pragma once

#include <QPalette>

struct DesignedColors {
    QColor window; // the ground of plain controls and containers
    QColor base;   // the ground of edit boxes and grids
    QColor text;   // the font's colour, on either ground
};

// from's roles that the design fixes are replaced; the others (the selection's) stay.
QPalette DesignedPalette(QPalette from, const DesignedColors& colors);
