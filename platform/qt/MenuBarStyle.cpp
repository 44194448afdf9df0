/*
 * Wraps a style of the application's kind, changing one hint and adding a frame after the normal
 * drawing.
 */
#include "platform/qt/MenuBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

// Built from the style's name to get an instance of its own: a QProxyStyle given a style object
// takes ownership of it, and the application's must not be taken.
MenuBarStyle::MenuBarStyle() : QProxyStyle(QApplication::style()->name()) {}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // Only the keyboard's focus is framed; a title under the mouse looks as the style draws it.
    if (element != CE_MenuBarItem || !(option->state & State_Selected) || !widget ||
        !widget->hasFocus())
        return;
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::WindowText), 1));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence one pixel
    // less each way.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
