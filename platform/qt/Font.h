// Designed fonts: family names, heights and styles of the descriptions turned into Qt fonts.
#pragma once

#include "platform/PropValue.h"

#include <QColor>
#include <QFont>

// The designed resolution: 96 pixels per inch.
int PointsToPixels(int points);
int PixelsToPoints(int pixels);

// Maps the designed family names onto the installed metric-compatible fonts.
void RegisterFontSubstitutions();

// Applies a description's font fields (Name, Height or Size, Style) to base.
QFont DesignedFont(const TPropValue& fields, QFont base);
// The font's colour field, if it names one.
bool DesignedFontColor(const TPropValue& fields, QColor& color);
