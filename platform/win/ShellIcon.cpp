/*
 * Maps shell notification requests onto QSystemTrayIcon objects, kept in one table by window and
 * icon id. A request goes to the hook when one is set; otherwise it adds, changes or removes an
 * entry. Clicks travel the other way: the icon's signal looks up its entry and posts the callback
 * message to the owning window.
 */
#include "platform/win/ShellIcon.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/IconPicture.h"

#include <QSystemTrayIcon>

#include <cstring>
#include <map>
#include <memory>

namespace {

struct TrayEntry {
    std::unique_ptr<QSystemTrayIcon> icon;
    UINT callbackMessage = 0;
};

using IconKey = std::pair<HWND, UINT>;

std::map<IconKey, TrayEntry>& Icons() {
    static std::map<IconKey, TrayEntry> icons;
    return icons;
}

TShellNotifyHook& Hook() {
    static TShellNotifyHook hook;
    return hook;
}

UINT MouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONUP;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    default:
        return 0;
    }
}

void Apply(TrayEntry& entry, const NOTIFYICONDATAA& data) {
    // Only flagged fields are taken, so a modify with just NIF_TIP leaves the icon and the message
    // as they were.
    if (data.uFlags & NIF_MESSAGE)
        entry.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        entry.icon->setIcon(data.hIcon ? IconPicture(*data.hIcon) : QIcon());
    // At most 64 bytes are read, so a tip that fills them needs no terminating NUL.
    if (data.uFlags & NIF_TIP)
        entry.icon->setToolTip(AnsiToQString(std::string(data.szTip, strnlen(data.szTip, 64))));
}

BOOL Add(const NOTIFYICONDATAA& data) {
    const IconKey key{data.hWnd, data.uID};
    // A second add for the same window and id fails and leaves the first icon alone.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || Icons().count(key))
        return 0;
    TrayEntry& entry = Icons()[key];
    entry.icon = std::make_unique<QSystemTrayIcon>();
    Apply(entry, data);
    QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated,
                     [key](QSystemTrayIcon::ActivationReason reason) {
                         // Looked up at each click, so a callback message changed by a later
                         // modify is the one posted. A reason that MouseMessage maps to 0 posts
                         // nothing.
                         const auto found = Icons().find(key);
                         if (found != Icons().end() && MouseMessage(reason))
                             PostMessageA(key.first, found->second.callbackMessage, key.second,
                                          MouseMessage(reason));
                     });
    entry.icon->show();
    return 1;
}

BOOL Modify(const NOTIFYICONDATAA& data) {
    const auto found = Icons().find({data.hWnd, data.uID});
    if (found == Icons().end())
        return 0;
    Apply(found->second, data);
    return 1;
}

BOOL Delete(const NOTIFYICONDATAA& data) {
    // Erasing the entry destroys its QSystemTrayIcon, which takes the icon off the tray.
    return Icons().erase({data.hWnd, data.uID}) ? 1 : 0;
}

} // namespace

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
    if (!data)
        return 0;
    if (Hook())
        return Hook()(message, *data);
    switch (message) {
    case NIM_ADD:
        return Add(*data);
    case NIM_MODIFY:
        return Modify(*data);
    case NIM_DELETE:
        return Delete(*data);
    default:
        return 0;
    }
}

void SetShellNotifyHook(TShellNotifyHook hook) {
    // An empty hook gives requests back to the real tray.
    Hook() = std::move(hook);
}
