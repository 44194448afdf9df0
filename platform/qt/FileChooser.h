// The program's open and save dialog: a folder's entries, a name box that completes what is
// typed from the entries of the folder typed so far, the folder's path and the kinds of file
// shown. Every folder is read on a lister's thread (FolderLister.h) and shown a batch at a time,
// so the window never waits for the file system: not for a folder of ten thousand files, not
// for a mount that answers slowly, not at any key typed into the name box.
#pragma once

#include "platform/qt/FolderLister.h"
#include "platform/qt/NameOnlyIconProvider.h"
#include "storage/FilePath.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>

#include <map>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QAction;
class QTreeView;

enum class FileDialogKind { Open, Save };

// The entries of the folder a dialog shows, in the order of its listing.
class FolderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Size, Type, Modified, Columns };
    explicit FolderModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Folders first, then by the column; by type is by the name's ending, which decides it, so
    // that a sort asks the MIME database nothing. Ties keep the listing's order, by name.
    void sort(int column, Qt::SortOrder order) override;

    void Reset(std::vector<FolderEntry> entries);
    void Append(const std::vector<FolderEntry>& more);
    const std::vector<FolderEntry>& Entries() const { return entries_; } // as shown
    const std::vector<FolderEntry>& Listed() const { return listed_; }   // as listed
    const FolderEntry* At(const QModelIndex& index) const;

private:
    void Arrange();

    std::vector<FolderEntry> listed_;
    std::vector<FolderEntry> entries_;
    int column_ = Name;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    NameOnlyIconProvider icons_;
};

class CompletionModel;

class FileChooser : public QDialog {
    Q_OBJECT
public:
    FileChooser(FileDialogKind kind, QWidget* parent);

    FileDialogKind Kind() const { return kind_; }
    // The folder shown, as its native bytes and as shown.
    const QByteArray& Folder() const { return folder_; }
    QString FolderText() const;
    // Goes to folder and lists it anew; the listing it had stays in view until then.
    void GoTo(const QByteArray& folder);
    // The folder of initial shown and its name in the name box; an empty name box for none.
    void Offer(const TFilePath& initial);
    // The path the name box names, from the folder shown; offered, when the user kept it.
    TFilePath Chosen(const TFilePath& offered) const;
    const FolderModel& Entries() const { return model_; }
    // Names beginning with a dot, left out unless asked for (Ctrl+H), as the desktops do.
    void ShowHidden(bool show);
    bool ShowsHidden() const { return showHidden_; }
    // Asks for a name and makes a folder of it in the folder shown, then goes there; says why
    // when it cannot be made.
    void NewFolder();
    // Reads the desktop's places anew: its user folders, bookmarks and mounted volumes.
    void ShowPlaces();

    // Shown, it lists its folder anew, and again every little while, so that what changes in it
    // shows; hidden, it asks for nothing, and the completions close.
    void Showing();
    void Hidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parts;
    void MakeFolderBar(Parts& parts);
    void MakeFolderView();
    void MakeSplit(Parts& parts);
    void MakeNameRows(Parts& parts, bool save);
    void MakeCompleter();
    void LayOut(const Parts& parts);
    void Connect(const Parts& parts);
    void AddKeys();
    void FitOnScreen();
    QString Resolved(const QString& typed) const;
    static QByteArray Native(const QString& path);
    std::shared_ptr<const Listing> Known(const QByteArray& folder) const;
    void Keep(const Listing& listing);
    void Listed(const Listing& listing);
    void ShowEntries(const std::vector<FolderEntry>& entries);
    std::vector<FolderEntry> Shown(const std::vector<FolderEntry>& entries) const;
    void ShowUnreadable(int errorNumber);
    void Partial(const QByteArray& folder, const std::vector<FolderEntry>& more);
    void NameEdited(const QString& text);
    void FillCompletions(std::shared_ptr<const Listing> listing);
    bool CompletionEvent(QEvent* event);
    void Activated(const QModelIndex& index);
    void Selected();
    void Accept();
    void ShowFolderPath();

    FileDialogKind kind_;
    FolderLister lister_;
    QTimer relist_;
    FolderModel model_;
    QByteArray folder_;
    bool folderListed_ = false; // the model holds the folder's complete listing
    bool restoring_ = false;    // the row the user was on is being put back
    std::map<QByteArray, std::shared_ptr<const Listing>> known_; // complete, the latest few
    std::vector<QByteArray> knownOrder_;                         // oldest first
    QByteArray picked_;       // the native name of the entry last picked into the name box
    QString waitingToAccept_; // a name accepted before its folder's listing came
    QByteArray waitingIn_;    // that folder
    QByteArray completionFolder_;
    QString completionTyped_;           // the name box's text up to its last slash
    bool completionAwaited_ = false;    // typed into a folder whose listing was not at hand yet
    bool movedIntoCompletions_ = false; // by the keys, since the list last showed
    bool showHidden_ = false;

    QComboBox* lookIn_;
    QToolButton* up_;
    QAction* hiddenShown_;
    QListWidget* places_;
    QTreeView* view_;
    QLabel* unreadable_ = nullptr; // over the list, why the folder shown could not be read
    QLineEdit* name_;
    QComboBox* types_;
    QPushButton* accept_;
    QCompleter* completer_ = nullptr;
    CompletionModel* completions_;
};
