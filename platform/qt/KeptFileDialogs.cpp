#include "platform/qt/KeptFileDialogs.h"

#include "platform/qt/NameOnlyIconProvider.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <deque>

namespace {

// After start-up, so that the main window is drawn and answers before anything is built.
constexpr int kIdleDelayMs = 400;
// Between two dialogs built ahead, so that the event loop runs in between.
constexpr int kBetweenMs = 100;

QPointer<FileChooser> kept[2];
std::deque<FileDialogKind> pending;
bool cleanupRegistered = false;

// Widgets must go before the application object does, not at the end of the program.
void DeleteKeptDialogs() {
    for (QPointer<FileChooser>& dialog : kept)
        delete dialog.data();
    pending.clear();
    cleanupRegistered = false;
}

FileChooser* Build(FileDialogKind kind) {
    auto* dialog = new FileChooser(kind, QApplication::activeWindow());
    if (!cleanupRegistered) {
        qAddPostRoutine(DeleteKeptDialogs);
        cleanupRegistered = true;
    }
    return dialog;
}

QPointer<FileChooser>& Slot(FileDialogKind kind) {
    return kept[kind == FileDialogKind::Save ? 1 : 0];
}

void BuildNextPending() {
    while (!pending.empty()) {
        const FileDialogKind kind = pending.front();
        pending.pop_front();
        if (!Slot(kind)) {
            KeptFileDialog(kind);
            break;
        }
    }
    if (!pending.empty())
        QTimer::singleShot(kBetweenMs, qApp, BuildNextPending);
}

} // namespace

FileChooser& KeptFileDialog(FileDialogKind kind) {
    QPointer<FileChooser>& slot = Slot(kind);
    if (!slot)
        slot = Build(kind);
    return *slot;
}

void BeforeShowing(FileChooser& dialog) {
    dialog.Showing();
}

void AfterShowing(FileChooser& dialog) {
    dialog.Hidden();
}

void PrepareFileDialog(FileDialogKind kind) {
    if (!qApp || Slot(kind))
        return;
    pending.push_back(kind);
    if (pending.size() > 1)
        return;
    QThreadPool::globalInstance()->start(&NameOnlyIconProvider::ReadPatterns);
    // The zero timer runs once the event loop does; the delay counts from then.
    QTimer::singleShot(0, qApp, [] { QTimer::singleShot(kIdleDelayMs, qApp, BuildNextPending); });
}
