// Draws an item's text with some of its characters in the mark colour, the rest as the style
// would, over the item's ground as the style draws it.
#pragma once

#include <QStyleOptionViewItem>

#include <cstdint>

class QPainter;

// option is fully initialised for the item; bit i of marks stands for character i of its text.
void PaintMarkedText(QPainter& painter, QStyleOptionViewItem option, uint32_t marks,
                     const QColor& markColor);
