// The one way the stand-in tells screen readers of a change that Qt's widgets do not tell of
// themselves; a listener (a test, which has no screen reader on the offscreen platform) hears
// every notice too.
#pragma once

#include <QAccessible>

#include <functional>

void RaiseAccessibleNotice(QAccessibleEvent& notice);
// Whether anyone hears the notices: a screen reader or a listener. A notice costly to make is
// made only then.
bool AccessibleNoticesHeard();
// Installs listener until it is removed by passing nullptr.
void SetAccessibleNoticeListener(std::function<void(QAccessibleEvent&)> listener);
