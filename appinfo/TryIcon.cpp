/*
 * Shows an icon in the notification area and turns the shell's messages about it into the
 * component's events. Switching it on allocates a hidden window; the shell reports mouse actions
 * to that window's procedure, which passes them to the event handlers. The picture and tooltip
 * setters refill the shared TryIconData and send it on while the icon is shown. The window must
 * exist before the icon is added and outlast its deletion, because the data carries the window's
 * handle.
 */
#include "appinfo/AppInfo.h"

#include "platform/Application.h"
#include "platform/Icon.h"
#include "platform/win/MessageWindow.h"

#include <cstring>

namespace {

constexpr UINT kIconCallback = WM_USER + 1;
constexpr UINT kRefreshToolTip = WM_USER + 2;
// Counted in bytes: 62 and the closing null fit the 64-byte tip that the V1 structure size covers.
constexpr size_t kToolTipLength = 62;

void SetApplicationExStyle(LONG style) {
    (void)SetWindowLongA(Application->Handle(), GWL_EXSTYLE, style);
}

} // namespace

void TAppInfo::SetTryIconActive(bool Value) {
    if (Value == tryIconActive_)
        return;
    // Stored before the design-time return, so a designer still reads back the value it set.
    tryIconActive_ = Value;
    if (Designing())
        return;
    if (Value) {
        TryIconWindow = AllocateHWnd([this](TMessage& Message) { TryIconWndProc(Message); });
        SetHideFromTaskBar(true);
        (void)AddTryIcon();
    } else {
        SetHideFromTaskBar(false);
        (void)DeleteTryIcon();
        DeallocateHWnd(TryIconWindow);
        TryIconWindow = 0;
    }
}

// The component keeps its own icon object; a null icon clears its picture.
void TAppInfo::SetTryIcon(TIcon* Value) {
    if (Value == tryIcon_.get())
        return;
    tryIcon_->Assign(Value ? *Value : TIcon());
    (void)ModifyTryIcon();
}

void TAppInfo::SetTryIconToolTip(std::string Value) {
    if (Value.size() > kToolTipLength)
        Value.resize(kToolTipLength);
    tryIconToolTip_ = std::move(Value);
    (void)ModifyTryIcon();
}

void TAppInfo::SetHideFromTaskBar(bool Value) {
    if (Value == hideFromTaskBar_)
        return;
    hideFromTaskBar_ = Value;
    if (Designing())
        return;
    SetApplicationExStyle(Value ? WS_EX_TOOLWINDOW : WS_EX_CONTROLPARENT);
}

void TAppInfo::FillTryIconData() {
    TryIconData = {};
    TryIconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    TryIconData.hWnd = TryIconWindow;
    TryIconData.uID = 0;
    TryIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TryIconData.uCallbackMessage = kIconCallback;
    TryIconData.hIcon = tryIcon_->Handle();
    // The structure was zeroed above and the last byte is not written, so the tip stays
    // null-terminated.
    std::strncpy(TryIconData.szTip, tryIconToolTip_.c_str(), sizeof TryIconData.szTip - 1);
}

// A description that switches the icon on adds it before its tooltip is read, so the tooltip
// is applied once more when the event loop runs.
bool TAppInfo::AddTryIcon() {
    FillTryIconData();
    const bool added = Shell_NotifyIconA(NIM_ADD, &TryIconData) != 0;
    if (tryIconToolTip_.empty())
        (void)PostMessageA(TryIconWindow, kRefreshToolTip, 0, 0);
    return added;
}

// Only an icon that is on at run time reaches the shell.
bool TAppInfo::ModifyTryIcon() {
    FillTryIconData();
    // Setters may run before the icon is switched on; the data is then filled but not sent, and
    // that counts as success.
    if (!tryIconActive_ || Designing())
        return true;
    return Shell_NotifyIconA(NIM_MODIFY, &TryIconData) != 0;
}

bool TAppInfo::DeleteTryIcon() {
    return Shell_NotifyIconA(NIM_DELETE, &TryIconData) != 0;
}

void TAppInfo::RemoveTryIcon() {
    (void)DeleteTryIcon();
    DeallocateHWnd(TryIconWindow);
    TryIconWindow = 0;
}

void TAppInfo::TryIconWndProc(TMessage& Message) {
    // This test stands apart from the chain below, so the activation message still reaches
    // DefWindowProcA after the window is hidden.
    if (Message.Msg == WM_ACTIVATEAPP && !Designing() && tryIconActive_)
        (void)ShowWindow(Application->Handle(), SW_HIDE);
    // The setter takes its text by value, so the field can be passed to itself; the call serves to
    // send the data again.
    if (Message.Msg == kRefreshToolTip)
        SetTryIconToolTip(tryIconToolTip_);
    else if (Message.Msg == kIconCallback)
        TryIconMouse(Message.LParam);
    else
        Message.Result = DefWindowProcA(TryIconWindow, Message.Msg, Message.WParam, Message.LParam);
}

void TAppInfo::TryIconMouse(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) {
        // The handler runs before the window is shown, and the window is shown even without a
        // handler.
        if (TryIconOnClick)
            TryIconOnClick(this);
        (void)ShowWindow(Application->Handle(), SW_SHOWNORMAL);
    } else if (mouseMessage == WM_RBUTTONUP && TryIconOnRightClick) {
        // The callback's LParam holds only the mouse message, so the position is asked for
        // separately, in screen coordinates.
        POINT cursor{};
        (void)GetCursorPos(&cursor);
        TryIconOnRightClick(this, TMouseButton::mbRight, 0, cursor.x, cursor.y);
    }
}
