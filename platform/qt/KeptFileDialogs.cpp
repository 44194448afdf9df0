#include "platform/qt/KeptFileDialogs.h"

#include "platform/qt/NameOnlyIconProvider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

#include <deque>

namespace {

// After start-up, so that the main window is drawn and answers before anything is built.
constexpr int kIdleDelayMs = 400;
// Between two dialogs built ahead, so that the event loop runs in between.
constexpr int kBetweenMs = 100;

QDateTime Modified(const QString& folder) {
    return QFileInfo(folder).lastModified();
}

// What a kept dialog's folder model holds of each folder it listed. Hidden, the model does not
// watch, so a folder listed before the dialog was last shown may have changed since; an entry
// made, removed or renamed in a folder changes its modification time, and only then is the
// folder listed again on showing it. A folder unchanged keeps its listing: listing a large one
// anew takes a tenth of a second and more of the model's sorting on this thread.
class Listings : public QObject {
public:
    static constexpr const char* kName = "orlimoListings";
    // Without a meta-object of its own it is found by its name.
    static Listings* Of(QFileDialog& dialog) {
        return static_cast<Listings*>(
            dialog.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    }

    Listings(QFileDialog& dialog, QFileSystemModel& model)
        : QObject(&dialog), dialog_(dialog), model_(model) {
        setObjectName(kName);
        connect(&model, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
            listedAt_.insert(folder, Modified(folder));
            if (shown_)
                watched_.insert(folder);
        });
        // Qt lists a folder it goes to only if it never listed it.
        connect(&model, &QFileSystemModel::rootPathChanged, this, [this](const QString& folder) {
            if (shown_)
                QTimer::singleShot(0, this, [this, folder] { Refresh(folder); });
        });
    }

    void Showing() {
        shown_ = true;
        watched_.clear();
        const QString folder = dialog_.directory().absolutePath();
        if (!QFileInfo(folder).isDir()) {
            dialog_.setDirectory(ExistingAncestor(folder));
            return;
        }
        Refresh(folder);
    }

    void Hidden() { shown_ = false; }

private:
    static QString ExistingAncestor(QString folder) {
        while (!QFileInfo(folder).isDir() && QFileInfo(folder).path() != folder)
            folder = QFileInfo(folder).path();
        return folder;
    }

    void Refresh(const QString& folder) {
        if (!shown_ || model_.rootPath() != folder || watched_.contains(folder))
            return;
        const auto listed = listedAt_.constFind(folder);
        if (listed == listedAt_.cend() || *listed == Modified(folder))
            return; // being listed for the first time, or unchanged
        listedAt_.erase(listed);
        // Leaving the folder for the list of drives, which needs no listing, and coming back
        // has the model list it again. The dialog is not told, so that its history of folders
        // keeps only what the user visited.
        const QSignalBlocker quiet(&model_);
        model_.setRootPath(QString());
        model_.setRootPath(folder);
    }

    QFileDialog& dialog_;
    QFileSystemModel& model_;
    QHash<QString, QDateTime> listedAt_; // when the model last finished listing each folder
    QSet<QString> watched_;              // listed, and so watched, since the dialog was shown
    bool shown_ = false;
};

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

void Watch(QFileSystemModel& model, bool on) {
    model.setOption(QFileSystemModel::DontWatchForChanges, !on);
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
    if (auto* model = dialog->findChild<QFileSystemModel*>()) {
        Watch(*model, false);
        new Listings(*dialog, *model);
    }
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
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        Watch(*model, true);
    if (Listings* listings = Listings::Of(dialog))
        listings->Showing();
}

void AfterShowing(QFileDialog& dialog) {
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        Watch(*model, false);
    // The name box's completions, a window of their own, would stay up after the dialog closed.
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"); name && name->completer())
        name->completer()->popup()->hide();
    if (Listings* listings = Listings::Of(dialog))
        listings->Hidden();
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
