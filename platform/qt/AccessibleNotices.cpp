/*
 * Passes each event first to one process-wide listener, if set, then to Qt; the listener is held
 * in a function-local static, so it exists from first use.
 */
#include "platform/qt/AccessibleNotices.h"

namespace {
std::function<void(QAccessibleEvent&)>& Listener() {
    static std::function<void(QAccessibleEvent&)> listener;
    return listener;
}
} // namespace

void RaiseAccessibleNotice(QAccessibleEvent& notice) {
    if (Listener())
        Listener()(notice);
    QAccessible::updateAccessibility(&notice);
}

bool AccessibleNoticesHeard() {
    return Listener() || QAccessible::isActive();
}

void SetAccessibleNoticeListener(std::function<void(QAccessibleEvent&)> listener) {
    Listener() = std::move(listener);
}
