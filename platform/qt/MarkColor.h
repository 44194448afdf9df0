// The colour that marks a grid cell's text: a dark red on a light ground, a light red on a dark
// one, so that it reads on every theme.
#pragma once

#include <QColor>

// The contrast ratio of two colours by the accessibility guidelines' luminance, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// Of the dark and the light red, the one that stands out more from ground.
QColor MarkColorOn(const QColor& ground);
