/*
 * Gives one widget the application's style with its own answers about Alt and keyboard focus. The
 * constructor puts an event filter on the whole application, which keeps altHeld_ in step with the
 * keyboard. A change there repaints the widget, and styleHint then answers anew whether shortcuts
 * are underlined.
 */
#include "platform/qt/MenuBarStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>

// Going by the style's name gives the proxy a base of its own; handed the application's style
// object, it would take ownership of it.
MenuBarStyle::MenuBarStyle(QWidget* shown)
    : QProxyStyle(QApplication::style()->name()), shown_(shown) {
    setParent(shown);
    qApp->installEventFilter(this);
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 1;
    if (hint == SH_UnderlineShortcut)
        return altHeld_ ? 1 : 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void MenuBarStyle::SetAltHeld(bool held) {
    // Most key events change nothing, and these must not cost a repaint.
    if (held == altHeld_)
        return;
    altHeld_ = held;
    if (shown_)
        shown_->update();
}

// What the keyboard last said of Alt; a window left while Alt is down never hears it go up.
bool MenuBarStyle::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt's own events are told by their type, since the modifiers may not yet count the key
        // itself.
        if (key->key() == Qt::Key_Alt)
            SetAltHeld(event->type() != QEvent::KeyRelease);
        else
            SetAltHeld(key->modifiers().testFlag(Qt::AltModifier));
        break;
    }
    case QEvent::ApplicationDeactivate:
        SetAltHeld(false);
        break;
    default:
        break;
    }
    return QProxyStyle::eventFilter(watched, event);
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
    // A one-pixel pen draws a rectangle one pixel larger each way: 60 wide would cover 61 and
    // leave the title's area.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
