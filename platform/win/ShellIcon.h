// The shell's notification-area icons, on the desktop's system tray: each is named by a window
// and a number, and reports mouse actions on it as a message posted to that window.
#pragma once

#include "platform/win/Windows.h"

#include <functional>

struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};

// The size the record reports of itself: that of the shell's first version of it.
constexpr DWORD NOTIFYICONDATAA_V1_SIZE = 88;
constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 1;
constexpr UINT NIF_ICON = 2;
constexpr UINT NIF_TIP = 4;

// Adds, modifies or deletes the icon that data names. Fails where the desktop has no tray (as
// on the offscreen platform), on adding an icon that exists, or on changing one that does not.
// A click on the icon posts uCallbackMessage with uID and WM_LBUTTONUP, WM_RBUTTONUP,
// WM_LBUTTONDBLCLK or WM_MBUTTONUP to hWnd.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

// While set, every call goes to hook instead of the tray, so a test can watch and answer them.
using TShellNotifyHook = std::function<BOOL(DWORD message, const NOTIFYICONDATAA& data)>;
void SetShellNotifyHook(TShellNotifyHook hook);
