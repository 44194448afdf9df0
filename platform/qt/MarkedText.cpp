/*
 * Lets the style draw the item without its text, then draws the text itself from left to right,
 * switching the pen wherever the mark bits change. The item's own font and palette are used, so
 * unmarked runs match the theme.
 */
#include "platform/qt/MarkedText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace {
bool Marked(uint32_t marks, qsizetype i) {
    // The test of i comes first because shifting a 32-bit value by 32 or more is undefined;
    // characters from the 33rd on count as unmarked.
    return i < 32 && (marks >> i) & 1;
}
} // namespace

// The text goes where the common style puts it: inside the item's text rectangle, less the focus
// frame's margin, aligned as the item asks; it is drawn in runs of one colour.
void PaintMarkedText(QPainter& painter, QStyleOptionViewItem option, uint32_t marks,
                     const QColor& markColor) {
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget)
                           .adjusted(margin, 0, -margin, 0);
    const QString text = option.text;
    // Cleared only after the text rectangle was computed, since the style may measure the text for
    // it. option is a copy, so the caller's stays whole.
    option.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &option, &painter, widget);

    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor plain = option.palette.color(group, QPalette::Text);
    const QFontMetricsF metrics(option.font);
    painter.save();
    painter.setFont(option.font);
    painter.setClipRect(rect);
    qreal x = rect.left();
    for (qsizetype start = 0; start < text.size();) {
        const bool marked = Marked(marks, start);
        qsizetype end = start + 1;
        // Extends the run while the mark stays the same: "ABCD" with marks 0b0110 is drawn as "A",
        // "BC" and "D".
        while (end < text.size() && Marked(marks, end) == marked)
            ++end;
        const QString run = text.mid(start, end - start);
        const qreal width = metrics.horizontalAdvance(run);
        painter.setPen(marked ? markColor : plain);
        // The extra pixel keeps a fractional width from clipping the last glyph; x advances by the
        // bare width, so no gap appears.
        painter.drawText(QRectF(x, rect.top(), width + 1, rect.height()),
                         Qt::AlignLeft | (option.displayAlignment & Qt::AlignVertical_Mask) |
                             Qt::TextSingleLine,
                         run);
        x += width;
        start = end;
    }
    painter.restore();
}
