// The colour that marks a grid cell's text: a dark red on a light ground, a light red on a dark
// one, so that it reads on every theme.
#pragma once

#include <QColor>

// The contrast ratio of two colours by the accessibility guidelines' luminance, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// Of the dark and the light red, the one that stands out more from ground.
QColor MarkColorOn(const QColor& ground);
// ground, darkened or lightened away from ink just as far as needed for a contrast of 4.5 : 1,
// so that a selection drawn in the system's colours reads on every theme.
QColor ReadableGround(const QColor& ground, const QColor& ink);
