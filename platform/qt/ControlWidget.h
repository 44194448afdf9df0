// What a control is on the screen, for platform/ itself and the harnesses: outside them, a
// control is worked through its own members only.
#pragma once

#include "platform/Control.h"

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QWidget>

struct TControl::Face {
    // The widget is the control's own, deleted with it.
    explicit Face(QWidget* widget, QPalette::ColorRole ground = QPalette::Window);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // Null once Qt deleted the widget with its parent, before the control.
    QPointer<QWidget> widget;
    // The widget the control was known by, which outlives a widget Qt deleted.
    const QObject* known;
    // Where the control's child controls sit: its own widget, unless a kind of control keeps its
    // children in an inner area (a form, below its menu bar).
    QWidget* clientArea;
    // The palette role that the control's colour paints: the window for most, the base for edit
    // boxes and grids.
    QPalette::ColorRole groundRole;
    bool hasColor = false;
    QColor color;
    QColor fontColor;
};

TControl::Face& FaceOf(const TControl& control);
inline QWidget& ControlWidget(const TControl& control) {
    return *FaceOf(control).widget;
}
template <class Widget> Widget& ControlWidgetAs(const TControl& control) {
    return static_cast<Widget&>(ControlWidget(control));
}
inline QWidget& ClientArea(const TControl& control) {
    return *FaceOf(control).clientArea;
}
// The designed ground colour (meaningful when the control has one) and the font's colour.
inline QColor ControlColor(const TControl& control) {
    return FaceOf(control).color;
}
inline QColor ControlFontColor(const TControl& control) {
    return FaceOf(control).fontColor;
}
// The control whose widget widget is; null for any other.
TControl* ControlOf(const QObject* widget);

// The palette of widget in the control's designed colours, from the widget's own.
QPalette DesignedPaletteFor(const TControl& control, const QWidget& widget);
// Places the aligned controls inside container: the top-aligned from the top down, the
// bottom-aligned from the bottom up (by designed top, the later-declared higher on a tie),
// then left and right, and the client-aligned in what remains.
void AlignControls(QWidget& container);
// Orders the keyboard focus chain of container's controls by their tab order.
void ApplyTabOrder(QWidget& container);
