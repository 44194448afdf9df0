#include "platform/qt/FileChooser.h"

#include "platform/qt/DesktopPlaces.h"
#include "platform/qt/DialogPath.h"
#include "platform/qt/QtFilePath.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace {

// Complete listings kept besides the folder shown, for going back and for completing paths.
constexpr size_t kKnownFolders = 8;
// How often the folder shown is read anew while the dialog is up.
constexpr int kRelistMs = 2000;
// The size the dialog opens at where the screen has room for it.
constexpr QSize kDesignedSize(780, 480);

QByteArray Join(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray Parent(const QByteArray& folder) {
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

bool SameEntries(const std::vector<FolderEntry>& a, const std::vector<FolderEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.native == y.native && x.folder == y.folder && x.size == y.size &&
               x.modified == y.modified;
    });
}

// A name typed that stands for a folder however its last part is spelled.
bool NamesAFolder(const QString& text) {
    return text.endsWith(u'/') || text == u"~" || text == u"." || text == u".." ||
           text.endsWith(u"/.") || text.endsWith(u"/..");
}

} // namespace

// The name box's completions in one folder: what was typed up to its last slash, then each
// entry's name, a folder's with a slash after it. Made as they are asked for, so that a folder
// of any size is put in at once.
class CompletionModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !listing_ ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !listing_ || index.row() < 0 ||
            size_t(index.row()) >= rows_.size())
            return {};
        const FolderEntry& entry = listing_->entries[rows_[size_t(index.row())]];
        return entry.folder ? typed_ + entry.name + u'/' : typed_ + entry.name;
    }
    const std::shared_ptr<const Listing>& Held() const { return listing_; }
    const QString& Typed() const { return typed_; }
    bool ShowsHidden() const { return hidden_; }
    void Reset(const QString& typed, std::shared_ptr<const Listing> listing, bool hidden) {
        beginResetModel();
        typed_ = typed;
        listing_ = std::move(listing);
        hidden_ = hidden;
        rows_.clear();
        if (listing_) {
            rows_.reserve(listing_->byCodeUnits.size());
            for (const size_t row : listing_->byCodeUnits)
                if (hidden || !listing_->entries[row].Hidden())
                    rows_.push_back(row);
        }
        endResetModel();
    }

private:
    QString typed_;
    std::shared_ptr<const Listing> listing_;
    std::vector<size_t> rows_; // of the listing's entries, in the order of byCodeUnits
    bool hidden_ = false;
};

int FolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int FolderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

const FolderEntry* FolderModel::At(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= entries_.size())
        return nullptr;
    return &entries_[size_t(index.row())];
}

// Asked only for the rows in view: the icons and types come from each name, cached by its
// ending, and sizes and dates were read on the lister's thread.
QVariant FolderModel::data(const QModelIndex& index, int role) const {
    const FolderEntry* entry = At(index);
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return entry->name;
        case Size:
            return entry->size < 0 ? QString() : QLocale().formattedDataSize(entry->size);
        case Type:
            return entry->folder ? tr("Folder") : icons_.FileType(entry->name);
        case Modified:
            return entry->modified < 0
                       ? QString()
                       : QLocale().toString(QDateTime::fromSecsSinceEpoch(entry->modified),
                                            QLocale::ShortFormat);
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != Name)
            return {};
        return entry->folder ? icons_.icon(QFileIconProvider::Folder)
                             : icons_.FileIcon(entry->name);
    case Qt::TextAlignmentRole:
        if (index.column() == Size)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Size:
        return tr("Size");
    case Type:
        return tr("Type");
    case Modified:
        return tr("Date Modified");
    default:
        return {};
    }
}

void FolderModel::Reset(std::vector<FolderEntry> entries) {
    beginResetModel();
    listed_ = std::move(entries);
    Arrange();
    endResetModel();
}

void FolderModel::Append(const std::vector<FolderEntry>& more) {
    if (more.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    listed_.insert(listed_.end(), more.begin(), more.end());
    entries_.insert(entries_.end(), more.begin(), more.end());
    endInsertRows();
}

void FolderModel::sort(int column, Qt::SortOrder order) {
    if (column == column_ && order == order_)
        return;
    column_ = column;
    order_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<QByteArray> names;
    names.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before)
        names.push_back(At(index) ? At(index)->native : QByteArray());
    Arrange();
    QHash<QByteArray, int> rows;
    rows.reserve(static_cast<qsizetype>(entries_.size()));
    for (size_t row = 0; row < entries_.size(); ++row)
        rows.insert(entries_[row].native, static_cast<int>(row));
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found = rows.constFind(names[static_cast<size_t>(i)]);
        after.append(found == rows.cend() ? QModelIndex() : index(*found, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FolderModel::Arrange() {
    std::vector<size_t> order(listed_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto ending = [](const QString& name) {
        const qsizetype dot = name.lastIndexOf(u'.');
        return dot <= 0 ? QStringView() : QStringView(name).mid(dot + 1);
    };
    // Less than zero when a comes before b, ascending.
    const auto compare = [&](size_t a, size_t b) -> int {
        const FolderEntry& x = listed_[a];
        const FolderEntry& y = listed_[b];
        int by = 0;
        switch (column_) {
        case Size:
            by = x.size < y.size ? -1 : x.size > y.size ? 1 : 0;
            break;
        case Type:
            by = x.folder ? 0 : ending(x.name).compare(ending(y.name), Qt::CaseInsensitive);
            break;
        case Modified:
            by = x.modified < y.modified ? -1 : x.modified > y.modified ? 1 : 0;
            break;
        default:
            break;
        }
        if (by != 0 || column_ != Name)
            return by;
        return a < b ? -1 : a > b ? 1 : 0;
    };
    const bool down = order_ == Qt::DescendingOrder;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (listed_[a].folder != listed_[b].folder)
            return listed_[a].folder;
        const int by = compare(a, b);
        return down ? by > 0 : by < 0;
    });
    entries_.clear();
    entries_.reserve(listed_.size());
    for (const size_t i : order)
        entries_.push_back(listed_[i]);
}

// The dialog's widgets that only its layout and its connections need.
struct FileChooser::Parts {
    QLabel* lookInLabel = nullptr;
    QToolButton* newFolder = nullptr;
    QSplitter* split = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* typesLabel = nullptr;
    QPushButton* cancel = nullptr;
};

FileChooser::FileChooser(FileDialogKind kind, QWidget* parent)
    : QDialog(parent), kind_(kind), lister_(this), model_(this) {
    const bool save = kind == FileDialogKind::Save;
    setWindowTitle(save ? tr("Save As") : tr("Open"));
    setSizeGripEnabled(true);
    Parts parts;
    MakeFolderBar(parts);
    places_ = new QListWidget(this);
    places_->setObjectName("sidebar");
    ShowPlaces();
    MakeFolderView();
    MakeSplit(parts);
    MakeNameRows(parts, save);
    MakeCompleter();
    LayOut(parts);
    resize(kDesignedSize);
    Connect(parts);
    AddKeys();
    // Read ahead, so the folder is listed by the time the dialog is first shown.
    GoTo(Native(QDir::currentPath()));
}

void FileChooser::MakeFolderBar(Parts& parts) {
    lookIn_ = new QComboBox(this);
    lookIn_->setObjectName("lookInCombo");
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lookIn_->setMinimumContentsLength(20);
    parts.lookInLabel = new QLabel(tr("Look &in:"), this);
    parts.lookInLabel->setBuddy(lookIn_);
    up_ = new QToolButton(this);
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent, nullptr, this));
    up_->setToolTip(tr("Parent Directory"));
    up_->setAutoRaise(true);

    parts.newFolder = new QToolButton(this);
    parts.newFolder->setObjectName("newFolderButton");
    parts.newFolder->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder, nullptr, this));
    parts.newFolder->setToolTip(tr("New Folder"));
    parts.newFolder->setAutoRaise(true);
}

void FileChooser::MakeFolderView() {
    view_ = new QTreeView(this);
    view_->setObjectName("treeView");
    view_->setModel(&model_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    // Rows of one height, laid out without measuring each of ten thousand names.
    view_->setUniformRowHeights(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(true);
    view_->sortByColumn(FolderModel::Name, Qt::AscendingOrder);
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(FolderModel::Name, QHeaderView::Stretch);
    view_->header()->resizeSection(FolderModel::Size, 90);
    view_->header()->resizeSection(FolderModel::Type, 130);
    const QString latest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    view_->header()->resizeSection(FolderModel::Modified,
                                   view_->fontMetrics().horizontalAdvance(latest) + 24);

    // In the list's place rather than in a box of its own: the user, told why the list is empty,
    // goes on to another folder without a window to dismiss first.
    unreadable_ = new QLabel(view_->viewport());
    unreadable_->setObjectName("folderMessage");
    unreadable_->setAlignment(Qt::AlignCenter);
    unreadable_->setWordWrap(true);
    unreadable_->setMargin(12);
    unreadable_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unreadable_->hide();
    view_->viewport()->installEventFilter(this);
}

void FileChooser::MakeSplit(Parts& parts) {
    parts.split = new QSplitter(this);
    parts.split->addWidget(places_);
    parts.split->addWidget(view_);
    parts.split->setStretchFactor(1, 1);
    parts.split->setSizes({130, 600});
    parts.split->setChildrenCollapsible(false);
}

void FileChooser::MakeNameRows(Parts& parts, bool save) {
    name_ = new QLineEdit(this);
    name_->setObjectName("fileNameEdit");
    parts.nameLabel = new QLabel(tr("File &name:"), this);
    parts.nameLabel->setBuddy(name_);
    types_ = new QComboBox(this);
    types_->addItem(tr("All Files (*)"));
    parts.typesLabel = new QLabel(tr("Files of type:"), this);
    parts.typesLabel->setBuddy(types_);
    accept_ = new QPushButton(save ? tr("&Save") : tr("&Open"), this);
    accept_->setDefault(true);
    accept_->setEnabled(false);
    parts.cancel = new QPushButton(tr("Cancel"), this);
}

void FileChooser::MakeCompleter() {
    completions_ = new CompletionModel(this);
    completer_ = new QCompleter(completions_, this);
    // Kept in order, so each key finds its completions by a binary search.
    completer_->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    if (auto* popup = qobject_cast<QListView*>(completer_->popup()))
        popup->setUniformItemSizes(true);
    name_->setCompleter(completer_);
    // Ahead of the completer's own filter, which would take Return and a click on Open or Save
    // for itself while its list is up.
    completer_->popup()->installEventFilter(this);
    completer_->popup()->setAttribute(Qt::WA_NoMouseReplay);
}

void FileChooser::LayOut(const Parts& parts) {
    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(lookIn_, 1);
    top->addWidget(up_);
    top->addWidget(parts.newFolder);
    grid->addWidget(parts.lookInLabel, 0, 0);
    grid->addLayout(top, 0, 1, 1, 2);
    grid->addWidget(parts.split, 1, 0, 1, 3);
    grid->addWidget(parts.nameLabel, 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->addWidget(accept_, 2, 2);
    grid->addWidget(parts.typesLabel, 3, 0);
    grid->addWidget(types_, 3, 1);
    grid->addWidget(parts.cancel, 3, 2);
    grid->setColumnStretch(1, 1);
}

void FileChooser::Connect(const Parts& parts) {
    // Read anew on the lister's thread rather than watched: adding a watch looks the folder up on
    // this thread, and a slow mount would hold the window for it.
    relist_.setInterval(kRelistMs);
    connect(&relist_, &QTimer::timeout, this, [this] { lister_.List(folder_); });
    connect(&lister_, &FolderLister::Listed, this, &FileChooser::Listed);
    connect(&lister_, &FolderLister::Partial, this, &FileChooser::Partial);
    connect(lookIn_, &QComboBox::activated, this,
            [this](int index) { GoTo(lookIn_->itemData(index).toByteArray()); });
    connect(up_, &QToolButton::clicked, this, [this] { GoTo(Parent(folder_)); });
    connect(parts.newFolder, &QToolButton::clicked, this, &FileChooser::NewFolder);
    const auto toPlace = [this](QListWidgetItem* item) {
        GoTo(item->data(Qt::UserRole).toByteArray());
    };
    connect(places_, &QListWidget::itemClicked, this, toPlace);
    connect(places_, &QListWidget::itemActivated, this, toPlace);
    connect(view_, &QAbstractItemView::activated, this, &FileChooser::Activated);
    view_->installEventFilter(this);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FileChooser::Selected);
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { accept_->setEnabled(!text.isEmpty()); });
    connect(name_, &QLineEdit::textEdited, this, &FileChooser::NameEdited);
    connect(accept_, &QPushButton::clicked, this, &FileChooser::Accept);
    connect(parts.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keys of the desktops' own dialogs, and in the list's menu.
void FileChooser::AddKeys() {
    hiddenShown_ = new QAction(tr("Show &Hidden Files"), this);
    hiddenShown_->setObjectName("showHiddenAction");
    hiddenShown_->setCheckable(true);
    hiddenShown_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    hiddenShown_->setShortcutContext(Qt::WindowShortcut);
    connect(hiddenShown_, &QAction::toggled, this, &FileChooser::ShowHidden);
    auto* makeFolder = new QAction(tr("&New Folder"), this);
    makeFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    makeFolder->setShortcutContext(Qt::WindowShortcut);
    connect(makeFolder, &QAction::triggered, this, &FileChooser::NewFolder);
    addAction(hiddenShown_);
    addAction(makeFolder);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    view_->addAction(makeFolder);
    view_->addAction(hiddenShown_);
}

QString FileChooser::FolderText() const {
    return QFile::decodeName(folder_);
}

QByteArray FileChooser::Native(const QString& path) {
    return path.isEmpty() ? QByteArray("/") : QFile::encodeName(path);
}

// The absolute path typed, "." and ".." taken away without asking the file system.
QString FileChooser::Resolved(const QString& typed) const {
    QString path = typed;
    if (path == u"~" || path.startsWith(u"~/"))
        path = QDir::homePath() + path.mid(1);
    else if (!path.startsWith(u'/'))
        path = FolderText() + u'/' + path;
    return QDir::cleanPath(path);
}

std::shared_ptr<const Listing> FileChooser::Known(const QByteArray& folder) const {
    const auto found = known_.find(folder);
    return found == known_.end() ? nullptr : found->second;
}

void FileChooser::Keep(const Listing& listing) {
    known_[listing.folder] = std::make_shared<const Listing>(listing);
    knownOrder_.erase(std::remove(knownOrder_.begin(), knownOrder_.end(), listing.folder),
                      knownOrder_.end());
    knownOrder_.push_back(listing.folder);
    while (knownOrder_.size() > kKnownFolders) {
        known_.erase(knownOrder_.front());
        knownOrder_.erase(knownOrder_.begin());
    }
}

void FileChooser::ShowFolderPath() {
    lookIn_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
    for (QByteArray folder = folder_;; folder = Parent(folder)) {
        lookIn_->addItem(folderIcon, QFile::decodeName(folder), folder);
        if (folder == "/")
            break;
    }
    lookIn_->setCurrentIndex(0);
    up_->setEnabled(folder_ != "/");
}

void FileChooser::GoTo(const QByteArray& folder) {
    const QByteArray to = folder.isEmpty() ? QByteArray("/") : folder;
    if (to != folder_) {
        folder_ = to;
        const std::shared_ptr<const Listing> known = Known(folder_);
        model_.Reset(known ? Shown(known->entries) : std::vector<FolderEntry>());
        folderListed_ = known != nullptr;
        ShowUnreadable(0); // it spoke of the folder left; this one's listing says anew
        ShowFolderPath();
    }
    lister_.List(folder_);
}

void FileChooser::Offer(const TFilePath& initial) {
    picked_.clear();
    waitingToAccept_.clear();
    if (initial.Empty()) {
        name_->clear();
        return;
    }
    const QByteArray native = QByteArray::fromStdString(initial.Native());
    const qsizetype slash = native.lastIndexOf('/');
    if (slash >= 0)
        GoTo(slash == 0 ? QByteArray("/") : native.left(slash));
    picked_ = native.mid(slash + 1);
    name_->setText(QFile::decodeName(picked_));
}

TFilePath FileChooser::Chosen(const TFilePath& offered) const {
    const QString text = name_->text();
    const bool inFolder = !text.contains(u'/') && !NamesAFolder(text) && !text.startsWith(u'~');
    if (inFolder && !picked_.isEmpty() && text == QFile::decodeName(picked_))
        return TFilePath::FromNative(Join(folder_, picked_).toStdString());
    // A folder whose path is not UTF-8 keeps its bytes for a name typed into it.
    if (inFolder && FolderText().contains(QChar(0xFFFD)))
        return TFilePath::FromNative(Join(folder_, QFile::encodeName(text)).toStdString());
    const QString path = Resolved(text);
    // A lossy name in a folder listed here is matched to its entry without asking the file
    // system again; a slow one would hold the window.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    const QString leaf = path.mid(slash + 1);
    if (leaf.contains(QChar(0xFFFD)) && !folder.contains(QChar(0xFFFD)) &&
        (offered.Empty() || FilePathToQString(offered) != path)) {
        if (const std::shared_ptr<const Listing> known = Known(Native(folder))) {
            const FolderEntry* match = nullptr;
            int matches = 0;
            for (const FolderEntry& entry : known->entries)
                if (entry.name == leaf && ++matches == 1)
                    match = &entry;
            if (matches == 1)
                return TFilePath::FromNative(Join(Native(folder), match->native).toStdString());
        }
    }
    return FilePathFromDialog(path, offered);
}

void FileChooser::ShowPlaces() {
    places_->clear();
    for (const DesktopPlace& place : DesktopPlaces()) {
        const QStyle::StandardPixmap icon =
            place.kind == DesktopPlace::Home     ? QStyle::SP_DirHomeIcon
            : place.kind == DesktopPlace::Root   ? QStyle::SP_DriveHDIcon
            : place.kind == DesktopPlace::Volume ? QStyle::SP_DriveFDIcon
                                                 : QStyle::SP_DirIcon;
        auto* item =
            new QListWidgetItem(style()->standardIcon(icon, nullptr, this), place.label, places_);
        item->setData(Qt::UserRole, place.folder);
        item->setToolTip(QFile::decodeName(place.folder));
    }
}

void FileChooser::Showing() {
    ShowPlaces(); // a volume mounted, a bookmark made since
    FitOnScreen();
    name_->setFocus();
    name_->selectAll();
    // Once the dialog is up: the listing's thread, reading and sorting, would otherwise take
    // the processor from the window's while it first draws.
    QTimer::singleShot(100, this, [this] {
        if (isVisible())
            GoTo(folder_);
    });
    relist_.start();
}

// A dialog larger than the screen's free room (a small screen, a large scale) would put its name
// box and buttons out of reach: it is made to fit, its frame allowed for; Qt keeps it on the
// screen.
void FileChooser::FitOnScreen() {
    const QWidget* over = parentWidget() ? parentWidget() : QApplication::activeWindow();
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    constexpr int kFrame = 40;
    const QSize room = screen->availableGeometry().size() - QSize(kFrame, 2 * kFrame);
    const QSize size = kDesignedSize.boundedTo(room).expandedTo(minimumSizeHint());
    resize(size);
    // Narrower than designed, the name keeps the room: the other columns and the places give it.
    const double share = static_cast<double>(size.width()) / kDesignedSize.width();
    QHeaderView* header = view_->header();
    header->resizeSection(FolderModel::Size, std::clamp(static_cast<int>(90 * share), 60, 90));
    header->resizeSection(FolderModel::Type, std::clamp(static_cast<int>(130 * share), 70, 130));
    if (auto* split = findChild<QSplitter*>(); split && share < 1)
        split->setSizes({static_cast<int>(size.width() * 0.2), size.width()});
}

void FileChooser::Hidden() {
    relist_.stop();
    // The completions, a window of their own, would stay up after the dialog closed.
    completer_->popup()->hide();
    waitingToAccept_.clear();
    // Completions come again only for what the user types next.
    completionFolder_.clear();
    completionTyped_.clear();
    completionAwaited_ = false;
}

void FileChooser::Listed(const Listing& listing) {
    const bool read = listing.errorNumber == 0;
    if (read)
        Keep(listing);
    if (listing.folder == folder_) {
        const bool gone = listing.errorNumber == ENOENT || listing.errorNumber == ENOTDIR;
        if (gone && folder_ != "/") {
            GoTo(Parent(folder_)); // the nearest folder that is there
            return;
        }
        if (std::vector<FolderEntry> shown = Shown(listing.entries);
            !folderListed_ || !SameEntries(model_.Listed(), shown))
            ShowEntries(shown);
        folderListed_ = true;
        ShowUnreadable(listing.errorNumber);
    }
    if (listing.folder == completionFolder_ && read) {
        // Only the listing that what was typed waited for opens the list; one read anew, every
        // little while, leaves it as the user left it.
        const bool awaited = std::exchange(completionAwaited_, false);
        FillCompletions(Known(listing.folder));
        const QString text = name_->text();
        if (awaited && isVisible() && name_->hasFocus() && !text.isEmpty() &&
            text.startsWith(completionTyped_) &&
            !text.mid(completionTyped_.size()).contains(u'/')) {
            completer_->setCompletionPrefix(text);
            if (completer_->completionCount() > 0)
                completer_->complete();
        }
    }
    if (!waitingToAccept_.isEmpty() && listing.folder == waitingIn_) {
        const QString waiting = waitingToAccept_;
        waitingToAccept_.clear();
        if (name_->text() != waiting)
            return;
        if (read)
            Accept();
        else
            QDialog::accept(); // a name in a folder that is not there: the caller says so
    }
}

// The folder's entries anew, with the row the user was on, and the part of the list in view,
// kept where they are.
void FileChooser::ShowEntries(const std::vector<FolderEntry>& entries) {
    const FolderEntry* current = model_.At(view_->currentIndex());
    const QByteArray was = current ? current->native : QByteArray();
    const int scrolled = view_->verticalScrollBar()->value();
    model_.Reset(entries);
    const std::vector<FolderEntry>& shown = model_.Entries();
    if (!was.isEmpty()) {
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const FolderEntry& entry) {
            return entry.native == was;
        });
        if (found != shown.end()) {
            restoring_ = true;
            view_->setCurrentIndex(model_.index(static_cast<int>(found - shown.begin()), 0));
            restoring_ = false;
        }
    }
    view_->verticalScrollBar()->setValue(scrolled);
}

std::vector<FolderEntry> FileChooser::Shown(const std::vector<FolderEntry>& entries) const {
    if (showHidden_)
        return entries;
    std::vector<FolderEntry> shown;
    shown.reserve(entries.size());
    for (const FolderEntry& entry : entries)
        if (!entry.Hidden())
            shown.push_back(entry);
    return shown;
}

void FileChooser::ShowHidden(bool show) {
    if (show == showHidden_)
        return;
    showHidden_ = show;
    hiddenShown_->setChecked(show);
    if (const std::shared_ptr<const Listing> known = Known(folder_))
        ShowEntries(Shown(known->entries));
    FillCompletions(Known(completionFolder_));
}

void FileChooser::NewFolder() {
    bool given = false;
    const QString name =
        QInputDialog::getText(this, tr("New Folder"), tr("Name of the new folder:"),
                              QLineEdit::Normal, tr("New Folder"), &given)
            .trimmed();
    if (!given || name.isEmpty())
        return;
    const auto refuse = [this, &name](const QString& why) {
        QMessageBox::warning(this, tr("New Folder"),
                             tr("The folder \"%1\" cannot be made: %2.").arg(name, why));
    };
    if (name.contains(u'/') || name == u"." || name == u"..") {
        refuse(tr("a folder's name cannot be \".\" or \"..\" nor hold \"/\""));
        return;
    }
    const QByteArray made = Join(folder_, QFile::encodeName(name));
    if (::mkdir(made.constData(), 0777) != 0) {
        refuse(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    GoTo(made);
}

// A folder that is there but cannot be read would otherwise look merely empty.
void FileChooser::ShowUnreadable(int errorNumber) {
    if (errorNumber == 0) {
        unreadable_->hide();
        return;
    }
    unreadable_->setText(tr("This folder cannot be read: %1.")
                             .arg(QString::fromLocal8Bit(std::strerror(errorNumber))));
    unreadable_->setGeometry(view_->viewport()->rect());
    unreadable_->show();
}

void FileChooser::Partial(const QByteArray& folder, const std::vector<FolderEntry>& more) {
    if (folder == folder_ && !folderListed_)
        model_.Append(Shown(more));
}

void FileChooser::NameEdited(const QString& text) {
    picked_.clear();
    const qsizetype slash = text.lastIndexOf(u'/');
    const QString typedFolder = slash < 0 ? QString() : text.left(slash + 1);
    const QByteArray folder = slash < 0 ? folder_ : Native(Resolved(typedFolder));
    if (folder == completionFolder_ && typedFolder == completionTyped_)
        return;
    completionFolder_ = folder;
    completionTyped_ = typedFolder;
    const std::shared_ptr<const Listing> known = Known(folder);
    completionAwaited_ = known == nullptr;
    FillCompletions(known);
    lister_.List(folder);
}

// A listing read anew with the same entries leaves the list, and the row the user is on in it,
// as they are.
void FileChooser::FillCompletions(std::shared_ptr<const Listing> listing) {
    const std::shared_ptr<const Listing>& held = completions_->Held();
    if (held && listing && completions_->Typed() == completionTyped_ &&
        completions_->ShowsHidden() == showHidden_ && held->folder == listing->folder &&
        SameEntries(held->entries, listing->entries))
        return;
    completions_->Reset(completionTyped_, std::move(listing), showHidden_);
}

// Return, and a click on a button of the dialog, do what they do with the list closed, unless
// the user moved into the list first: then Return takes the completion the user is on.
bool FileChooser::CompletionEvent(QEvent* event) {
    QAbstractItemView* popup = completer_->popup();
    switch (event->type()) {
    case QEvent::Show:
        movedIntoCompletions_ = false;
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown)
            movedIntoCompletions_ = true;
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (movedIntoCompletions_ && popup->currentIndex().isValid())
            return false;
        popup->hide();
        if (accept_->isEnabled())
            Accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (popup->rect().contains(popup->mapFromGlobal(at)))
            return false;
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isVisible() && button->isEnabled() &&
                button->rect().contains(button->mapFromGlobal(at))) {
                popup->hide();
                button->click();
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

void FileChooser::Activated(const QModelIndex& index) {
    const FolderEntry* entry = model_.At(index);
    if (!entry)
        return;
    if (entry->folder) {
        // The name box keeps its name, to be saved or opened in the folder gone to.
        GoTo(Join(folder_, entry->native));
        return;
    }
    picked_ = entry->native;
    name_->setText(entry->name);
    Accept();
}

// Return on a row of the list is the row's own answer; let through, the view would pass it on
// to the dialog's default button as well, which would take the name box's text besides. The
// message over the list keeps to the list's size.
bool FileChooser::eventFilter(QObject* watched, QEvent* event) {
    if (completer_ && watched == completer_->popup())
        return CompletionEvent(event);
    if (unreadable_ && watched == view_->viewport() && event->type() == QEvent::Resize)
        unreadable_->setGeometry(view_->viewport()->rect());
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (view_->currentIndex().isValid())
                Activated(view_->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FileChooser::Selected() {
    const FolderEntry* entry = model_.At(view_->currentIndex());
    if (restoring_ || !entry || entry->folder)
        return;
    picked_ = entry->native;
    name_->setText(entry->name);
}

// A name that is a folder goes there; any other is the answer, there or not: the open dialog
// does not insist that a file exists, and neither dialog asks before a file is replaced.
// Whether a name is a folder comes from its folder's listing, read on the lister's thread
// when it is not at hand.
void FileChooser::Accept() {
    const QString text = name_->text();
    if (text.isEmpty())
        return;
    const bool inFolder = !text.contains(u'/') && !NamesAFolder(text) && !text.startsWith(u'~');
    const QString path = Resolved(text);
    if (NamesAFolder(text)) {
        name_->clear();
        GoTo(Native(path));
        return;
    }
    const QByteArray folder = inFolder ? folder_ : Parent(Native(path));
    const QByteArray leaf = inFolder && !picked_.isEmpty() && text == QFile::decodeName(picked_)
                                ? picked_
                                : QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1));
    const std::shared_ptr<const Listing> known = Known(folder);
    if (!known) {
        waitingToAccept_ = text;
        waitingIn_ = folder;
        lister_.List(folder);
        return;
    }
    for (const FolderEntry& entry : known->entries) {
        if (entry.folder && (entry.native == leaf || entry.name == QFile::decodeName(leaf))) {
            name_->clear();
            picked_.clear();
            GoTo(Join(folder, entry.native));
            return;
        }
    }
    QDialog::accept();
}
