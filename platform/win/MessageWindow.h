// Hidden windows whose messages go to a method of an object: the shell reports to them, code
// posts to them, and each hears when the application becomes active or inactive.
#pragma once

#include "platform/win/Windows.h"

#include <functional>

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

using TWndMethod = std::function<void(TMessage& Message)>;

// Creates a hidden top-level window with an empty caption whose messages go to method.
HWND AllocateHWnd(TWndMethod method);
// Destroys the window; messages still queued for it are dropped.
void DeallocateHWnd(HWND window);
// Hands the message to window at once and returns its result (0 when there is no such window).
LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
