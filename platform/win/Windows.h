// The window calls the system relies on, built on Linux: finding a top-level window by its
// caption, also in another of the user's running applications, showing, raising and styling it,
// and posting messages to the hidden windows of this process.
#pragma once

#include "platform/win/WinApi.h"

#include <cstdint>

class TIcon;

// A window names its process and a number within it; 0 names no window.
using HWND = uint64_t;
using HICON = const TIcon*;
using UINT = uint32_t;
using LONG = int32_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;

struct POINT {
    LONG x;
    LONG y;
};

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_RESTORE = 9;
constexpr int GWL_EXSTYLE = -20;
constexpr LONG WS_EX_TOOLWINDOW = 128;
constexpr LONG WS_EX_CONTROLPARENT = 65536;
constexpr UINT WM_ACTIVATEAPP = 28;
constexpr UINT WM_USER = 1024;
constexpr UINT WM_LBUTTONUP = 514;
constexpr UINT WM_LBUTTONDBLCLK = 515;
constexpr UINT WM_RBUTTONUP = 517;
constexpr UINT WM_MBUTTONUP = 520;

// The first top-level window whose caption equals windowName (any caption when it is null):
// this process's first, then those of the user's other running applications. Window classes
// are not kept, so a class name finds nothing.
HWND FindWindowA(const char* className, const char* windowName);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL BringWindowToTop(HWND window);
// Only GWL_EXSTYLE is kept; SetWindowLongA returns the previous value, 0 on failure.
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
// Queues the message for a window of this process; it is handled once the event loop runs.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The mouse cursor's position in screen coordinates.
BOOL GetCursorPos(POINT* point);
