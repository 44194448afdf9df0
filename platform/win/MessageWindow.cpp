/*
 * Gives callbacks a window handle, so that messages sent to the handle run the callback.
 * AllocateHWnd registers a TMessageWindow and keeps it in MessageWindows(), which owns it until
 * DeallocateHWnd. DeliverMessage resolves the handle on each call, and activation changes take the
 * same path through TellActivation.
 */
#include "platform/win/MessageWindow.h"

#include "platform/Application.h"
#include "platform/win/WindowTable.h"

#include <QGuiApplication>

#include <map>
#include <memory>

namespace {

class TMessageWindow : public TWindowObject {
public:
    explicit TMessageWindow(TWndMethod method) : method_(std::move(method)) {}
    void Deliver(TMessage& message) override {
        // The method may destroy its own window, so it runs from a copy.
        const TWndMethod method = method_;
        method(message);
    }

private:
    TWndMethod method_;
};

std::map<HWND, std::unique_ptr<TMessageWindow>>& MessageWindows() {
    static std::map<HWND, std::unique_ptr<TMessageWindow>> windows;
    return windows;
}

void TellActivation(Qt::ApplicationState state) {
    const WPARAM active = state == Qt::ApplicationActive ? 1 : 0;
    // The handles are copied first because a method may create or destroy windows, which would
    // disturb a walk over the map. One destroyed meanwhile is no longer found by DeliverMessage.
    std::vector<HWND> handles;
    for (const auto& [handle, window] : MessageWindows())
        handles.push_back(handle);
    for (HWND handle : handles)
        Application->Dispatch([&] { DeliverMessage(handle, WM_ACTIVATEAPP, active, 0); });
}

// Every hidden window hears each change between active and inactive, as top-level windows do.
void FollowActivation() {
    static bool following = false;
    // Without an application object the flag stays false, so a later AllocateHWnd tries again.
    if (following || !qApp)
        return;
    following = true;
    Qt::ApplicationState last = QGuiApplication::applicationState();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [last](Qt::ApplicationState state) mutable {
                         const bool wasActive = last == Qt::ApplicationActive;
                         last = state;
                         // Qt has several states that are not active; going from inactive to
                         // hidden, for example, tells the windows nothing.
                         if (wasActive != (state == Qt::ApplicationActive))
                             TellActivation(state);
                     });
}

} // namespace

HWND AllocateHWnd(TWndMethod method) {
    FollowActivation();
    auto window = std::make_unique<TMessageWindow>(std::move(method));
    const HWND handle = RegisterWindow(*window);
    // Moving the pointer leaves the object at its address, so the registration made above still
    // refers to it.
    MessageWindows()[handle] = std::move(window);
    return handle;
}

void DeallocateHWnd(HWND window) {
    const auto found = MessageWindows().find(window);
    if (found == MessageWindows().end())
        return;
    UnregisterWindow(window);
    MessageWindows().erase(found);
}

LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TWindowObject* target = LocalWindow(window);
    if (!target)
        return 0;
    // The result is read from this local record, since target may be gone once its method has run.
    TMessage delivered{message, wParam, lParam, 0};
    target->Deliver(delivered);
    return delivered.Result;
}
