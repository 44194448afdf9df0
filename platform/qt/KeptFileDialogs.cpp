#include "platform/qt/KeptFileDialogs.h"

#include "platform/qt/NameOnlyIconProvider.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QVariant>

#include <deque>

namespace {

// After start-up, so that the main window is drawn and answers before anything is built.
constexpr int kIdleDelayMs = 400;
// Between two dialogs built ahead, so that the event loop runs in between.
constexpr int kBetweenMs = 100;
// The folder whose listing a dialog holds, and the folder's modification time then.
constexpr const char* kListedFolder = "orlimoListedFolder";
constexpr const char* kListedAt = "orlimoListedAt";

QPointer<QFileDialog> kept[2];
std::deque<FileDialogKind> pending;
bool cleanupRegistered = false;

// Widgets must go before the application object does, not at the end of the program.
void DeleteKeptDialogs() {
    for (QPointer<QFileDialog>& dialog : kept)
        delete dialog.data();
    pending.clear();
    cleanupRegistered = false;
}

QFileSystemModel* FolderModel(QFileDialog& dialog) {
    return dialog.findChild<QFileSystemModel*>();
}

void Watch(QFileDialog& dialog, bool on) {
    if (QFileSystemModel* model = FolderModel(dialog))
        model->setOption(QFileSystemModel::DontWatchForChanges, !on);
}

void NoteListing(QFileDialog& dialog) {
    const QString folder = dialog.directory().absolutePath();
    dialog.setProperty(kListedFolder, folder);
    dialog.setProperty(kListedAt, QFileInfo(folder).lastModified());
}

// Whether the listing held of folder is up to date. An entry made, removed or renamed in a
// folder changes its modification time; a folder unchanged keeps its listing, since listing a
// large one anew takes a tenth of a second and more of the model's sorting on this thread.
bool IsListed(const QFileDialog& dialog, const QString& folder) {
    return dialog.property(kListedFolder).toString() == folder &&
           dialog.property(kListedAt) == QVariant(QFileInfo(folder).lastModified());
}

// Outlives the dialog's model, which the dialog made before it and so deletes first.
class OwnedIcons : public QObject {
public:
    explicit OwnedIcons(QObject* parent) : QObject(parent) {}
    NameOnlyIconProvider icons;
};

// The common dialogs are Qt's own, so they behave the same on every desktop; browsing with them
// never opens a file.
QFileDialog* Build(FileDialogKind kind) {
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    auto* owned = new OwnedIcons(dialog);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog->setIconProvider(&owned->icons);
    dialog->setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                       : QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // A folder of thousands of entries is laid out a batch at a time between events, instead of
    // measuring every name's text at once; the rows of the detail view are all one height.
    if (auto* list = dialog->findChild<QListView*>("listView"))
        list->setLayoutMode(QListView::Batched);
    if (auto* tree = dialog->findChild<QTreeView*>("treeView"))
        tree->setUniformRowHeights(true);
    // The name box's completions, one line each, are all one height too; measured one by one
    // they took a tenth of a second at every key while thousands of names matched.
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"); name && name->completer())
        if (auto* popup = qobject_cast<QListView*>(name->completer()->popup()))
            popup->setUniformItemSizes(true);
    Watch(*dialog, false);
    NoteListing(*dialog);
    if (!cleanupRegistered) {
        qAddPostRoutine(DeleteKeptDialogs);
        cleanupRegistered = true;
    }
    return dialog;
}

QPointer<QFileDialog>& Slot(FileDialogKind kind) {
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

QFileDialog& KeptFileDialog(FileDialogKind kind) {
    QPointer<QFileDialog>& slot = Slot(kind);
    if (!slot)
        slot = Build(kind);
    return *slot;
}

void BeforeShowing(QFileDialog& dialog) {
    Watch(dialog, true);
    QFileSystemModel* model = FolderModel(dialog);
    const QString shown = dialog.directory().absolutePath();
    if (!model || IsListed(dialog, shown))
        return;
    // Leaving the folder for the list of drives, which needs no listing, and coming back has the
    // model list it again. The dialog is not told, so that its history keeps only what the user
    // visited.
    const QSignalBlocker quiet(model);
    model->setRootPath(QString());
    model->setRootPath(shown);
    NoteListing(dialog);
}

void AfterShowing(QFileDialog& dialog) {
    Watch(dialog, false);
    // A folder the user went to while the dialog was shown was listed and watched until now.
    if (dialog.property(kListedFolder).toString() != dialog.directory().absolutePath())
        NoteListing(dialog);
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
