// The desktop's own open and save dialog, asked for through the XDG desktop portal's file
// chooser on the session bus. It runs in another process, so the window stays live while it is
// up; where no portal answers within a short time, the caller shows the program's own dialog.
#pragma once

#include "storage/FilePath.h"

#include <optional>

class QWidget;
enum class FileDialogKind;

struct DesktopAnswer {
    bool answered = false;           // false: no portal answered; show the program's own dialog
    std::optional<TFilePath> chosen; // answered, nothing when the user cancelled
};

// The time a portal has to take the request before the program's own dialog is shown instead.
constexpr int kPortalReplyMs = 1500;

// Shows the desktop's dialog of that kind over window, offering initial (its folder, and for a
// save its name), and waits in a nested event loop, window blocked, for the user's answer.
DesktopAnswer ChooseOnDesktop(FileDialogKind kind, const TFilePath& initial, QWidget* window);
// Asks the session bus, without waiting, whether a portal is there, so that the first Open
// knows and, where the portal is started on demand, finds it running.
void ProbeDesktopChooser();
// Forgets what was learnt of the portal: a test's new bus, or a new session.
void ForgetDesktopChooser();
