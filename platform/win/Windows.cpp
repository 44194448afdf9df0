/*
 * Implements the window calls on top of the window table. Finding, querying, showing and raising
 * use the table for this process's windows and the socket for another's, and the optional answer
 * is folded into a BOOL. Extended styles and posted messages work on local windows alone. A call
 * on another process's window blocks until that process answers or the wait runs out.
 */
#include "platform/win/Windows.h"

#include "platform/Application.h"
#include "platform/win/MessageWindow.h"
#include "platform/win/WindowServer.h"

#include <QCoreApplication>
#include <QCursor>

namespace {

// A window of this process answers at once; one of another process through its server.
std::optional<int64_t> RunWindowOp(HWND window, TWindowOp op, int32_t argument = 0) {
    if (IsLocalHandle(window))
        return RunLocalWindowOp(window, op, argument);
    return RunRemoteWindowOp(window, op, argument);
}

// A missing answer and an answer of 0 both become 0, so a window that is gone reads like a hidden
// one.
BOOL Flag(const std::optional<int64_t>& answer) {
    return answer && *answer != 0 ? 1 : 0;
}

} // namespace

HWND FindWindowA(const char* className, const char* windowName) {
    if (className)
        return 0;
    // A local match spares the round trips to other processes.
    if (const HWND local = FindLocalWindow(windowName))
        return local;
    return FindRemoteWindow(windowName);
}

BOOL IsWindow(HWND window) {
    return Flag(RunWindowOp(window, TWindowOp::Exists));
}

BOOL IsWindowVisible(HWND window) {
    return Flag(RunWindowOp(window, TWindowOp::Visible));
}

BOOL IsIconic(HWND window) {
    return Flag(RunWindowOp(window, TWindowOp::Iconic));
}

BOOL ShowWindow(HWND window, int command) {
    return Flag(RunWindowOp(window, TWindowOp::Show, command));
}

BOOL BringWindowToTop(HWND window) {
    return Flag(RunWindowOp(window, TWindowOp::BringToTop));
}

LONG GetWindowLongA(HWND window, int index) {
    const TWindowObject* target = LocalWindow(window);
    return target && index == GWL_EXSTYLE ? target->ExStyle() : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    TWindowObject* target = LocalWindow(window);
    if (!target || index != GWL_EXSTYLE)
        return 0;
    // Taken before the change, since the caller gets the old style; 0 may thus be a real previous
    // value as well as a failure.
    const LONG previous = target->ExStyle();
    target->SetExStyle(value);
    return previous;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!LocalWindow(window) || !qApp)
        return 0;
    // The outer lambda outlives this call and so copies the arguments. It carries the handle, not
    // the window's pointer, because the window may be gone when the event loop gets to it.
    QMetaObject::invokeMethod(
        qApp,
        [=] { Application->Dispatch([&] { DeliverMessage(window, message, wParam, lParam); }); },
        Qt::QueuedConnection);
    return 1;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)window, (void)message, (void)wParam, (void)lParam;
    return 0;
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return 0;
    const QPoint position = QCursor::pos();
    *point = {position.x(), position.y()};
    return 1;
}
