// The widget behind a control, for platform/ itself: outside it, a control is worked through its
// own members only.
#pragma once

class QWidget;
class TControl;

QWidget& ControlWidget(const TControl& control);
