/*
 * Builds the main window and joins its command groups to the form description. The constructor
 * creates the groups, gathers their handlers and its own into one table, and loads the description
 * with it; after that the component fields can be used. Most handlers here only pass the command
 * to a group, which works back through the window it was given. The groups share the file session,
 * page start and layout in state_, and the background jobs in work_, which the status bar's cancel
 * reaches.
 */
#include "editor/Form1.h"

#include "appinfo/AppInfo.h"
#include "editor/BookmarkCommands.h"
#include "editor/CellNames.h"
#include "editor/ClipboardCommands.h"
#include "editor/CompareCommands.h"
#include "editor/EncodingCommands.h"
#include "editor/FileCommands.h"
#include "editor/FindCommands.h"
#include "editor/FindReplaceCommands.h"
#include "editor/InsertDeleteCommands.h"
#include "editor/LayoutCommands.h"
#include "editor/OverviewCommands.h"
#include "editor/SelectionCommands.h"
#include "editor/SideWindowCommands.h"
#include "editor/ViewCaption.h"
#include "platform/Application.h"
#include "platform/BackgroundJob.h"
#include "platform/BackgroundLoad.h"
#include "platform/Button.h"
#include "platform/FileDialog.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/Panel.h"
#include "platform/RecentFilesMenu.h"
#include "platform/SpinEdit.h"
#include "platform/Splitter.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TextEncoding.h"
#include "platform/TrackBar.h"

#include <stdexcept>

namespace {
// Index of the st1 panel that ShowInsertMode writes to.
constexpr int ModePanel = 4;

// A group's handlers join the window's; a name bound twice is a fault of the build, not of the
// user's, and would leave one of the two menu items dead.
void Merge(THandlerTable& table, THandlerTable group) {
    // merge moves over only the names that table lacks, so whatever stays behind in group is a
    // clash. The group is taken by value because this empties it.
    table.merge(group);
    if (!group.empty())
        throw std::logic_error("The handler " + group.begin()->first + " is bound twice.");
}
} // namespace

// The groups are made in the initializer list because Handlers asks each of them for its table
// before the description is loaded. They receive a window still under construction, so their
// constructors must not count on its components.
TForm1::TForm1(TComponent* owner)
    : TForm(owner), layouts_(std::make_unique<LayoutCommands>(*this)),
      encodings_(std::make_unique<EncodingCommands>(*this)),
      selections_(std::make_unique<SelectionCommands>(*this)),
      clipboard_(std::make_unique<ClipboardCommands>(*this)),
      insertDelete_(std::make_unique<InsertDeleteCommands>(*this)),
      sideWindows_(std::make_unique<SideWindowCommands>(*this)),
      finding_(std::make_unique<FindCommands>(*this)),
      findReplace_(std::make_unique<FindReplaceCommands>()),
      bookmarks_(std::make_unique<BookmarkCommands>(*this)),
      comparing_(std::make_unique<CompareCommands>(*this)),
      files_(std::make_unique<FileCommands>(*this)) {
    state_.File = files_->NewSession();
    RegisterAppInfoClass();
    LoadDescription(":/forms/Form1.json", Handlers());
    // From here on the code uses st1, Delete1 and Grid, which are set only by loading the
    // description; the overview is made after it too.
    work_.ShowIn(*this, *st1);
    overview_ = std::make_unique<OverviewCommands>(*this);
    // Delete is the grid's key: on a button or in the spin edit it stays theirs.
    Delete1->KeepKeysTo(*Grid);
    // The lambda reads the layout, page start and display mode at each call, so a cell's name
    // follows scrolling and mode changes without being set again.
    Grid->SetCellNamer([this](int col, int row) {
        return AccessibleCellName(state_.Layout, col, row, state_.PageStart, DisplayMode());
    });
    Grid->SetCellPlacer([this](int col, int row) {
        return AccessibleCellPlace(state_.Layout, col, row, state_.PageStart, DisplayMode());
    });
    bookmarks_->Attach();
}

// The overview lets go of the document before the file goes.
TForm1::~TForm1() {
    overview_.reset();
}

THandlerTable TForm1::Handlers() {
    using namespace std::placeholders;
    // Turns a member function into an event bound to this window, so the table must not be used
    // after the window is gone.
    auto notify = [this](void (TForm1::*handler)(TObject*)) {
        return THandler(TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }));
    };
    // The keys are the handler names the description refers to: renaming one here without the
    // description breaks the link. Handlers with more than a sender are bound with one placeholder
    // for each argument.
    THandlerTable table{
        {"About1Click", notify(&TForm1::About1Click)},
        {"Exit1Click", notify(&TForm1::Exit1Click)},
        {"FormCreate", notify(&TForm1::FormCreate)},
        {"FormCloseQuery", TCloseQueryEvent(std::bind(&TForm1::FormCloseQuery, this, _1, _2))},
        {"Open1Click", notify(&TForm1::Open1Click)},
        {"Hex1Click", notify(&TForm1::Hex1Click)},
        {"Dec1Click", notify(&TForm1::Dec1Click)},
        {"Char1Click", notify(&TForm1::Char1Click)},
        {"b2Click", notify(&TForm1::b2Click)},
        {"b1Click", notify(&TForm1::b1Click)},
        {"tr1Change", notify(&TForm1::tr1Change)},
        {"GridGetEditText",
         TGetEditEvent(std::bind(&TForm1::GridGetEditText, this, _1, _2, _3, _4))},
        {"GridSelectCell",
         TSelectCellEvent(std::bind(&TForm1::GridSelectCell, this, _1, _2, _3, _4))},
        {"GridExit", notify(&TForm1::GridExit)},
        {"Sve1Click", notify(&TForm1::Sve1Click)},
        {"SaveAs1Click", notify(&TForm1::SaveAs1Click)},
        {"HelpOrlimo1Click", notify(&TForm1::HelpOrlimo1Click)},
        {"Copy1Click", notify(&TForm1::Copy1Click)},
        {"Paste1Click", notify(&TForm1::Paste1Click)},
        {"Search1Click", notify(&TForm1::Search1Click)},
        {"Undo1Click", notify(&TForm1::Undo1Click)},
        {"Redo1Click", notify(&TForm1::Redo1Click)},
        // The file on disk.
        {"FormActivate", notify(&TForm1::FormActivate)},

        // Beyond the design: page moves, go to offset, drop.
        {"tr1Changing", notify(&TForm1::tr1Changing)},
        {"GridKeyDown", TKeyEvent(std::bind(&TForm1::GridKeyDown, this, _1, _2, _3))},
        {"GridMouseWheel",
         TMouseWheelEvent(std::bind(&TForm1::GridMouseWheel, this, _1, _2, _3, _4))},
        {"GoToOffset1Click", notify(&TForm1::GoToOffset1Click)},
        {"FormDropFiles", TDropFilesEvent(std::bind(&TForm1::FormDropFiles, this, _1, _2))},
    };
    // Beyond the design: the command groups' own.
    Merge(table, layouts_->Handlers());
    Merge(table, encodings_->Handlers());
    Merge(table, selections_->Handlers());
    Merge(table, clipboard_->Handlers());
    Merge(table, insertDelete_->Handlers());
    Merge(table, sideWindows_->Handlers());
    Merge(table, finding_->Handlers());
    Merge(table, findReplace_->Handlers());
    Merge(table, bookmarks_->Handlers());
    // overview_ is still null when the constructor calls this, so the static function is given the
    // member itself instead of being called on the group.
    Merge(table, OverviewCommands::Handlers(overview_));
    Merge(table, comparing_->Handlers());
    return table;
}

// Ties each field to the component of the same name in the description. A new component needs its
// field and its line here before other code may use it, and the string has to match the
// description's name exactly.
void TForm1::BindComponents() {
    BindField(About, "About");
    BindField(MyMenu, "MyMenu");
    BindField(File1, "File1");
    BindField(Edit1, "Edit1");
    BindField(View1, "View1");
    BindField(Open1, "Open1");
    BindField(OpenRecent1, "OpenRecent1");
    BindField(Sve1, "Sve1");
    BindField(N1, "N1");
    BindField(Exit1, "Exit1");
    BindField(Copy1, "Copy1");
    BindField(Paste1, "Paste1");
    BindField(SaveAs1, "SaveAs1");
    BindField(Help1, "Help1");
    BindField(HelpOrlimo1, "HelpOrlimo1");
    BindField(N2, "N2");
    BindField(About1, "About1");
    BindField(Hex1, "Hex1");
    BindField(Dec1, "Dec1");
    BindField(Char1, "Char1");
    BindField(Grid, "Grid");
    BindField(op1, "op1");
    BindField(tr1, "tr1");
    BindField(sa1, "sa1");
    BindField(st1, "st1");
    BindField(N3, "N3");
    BindField(Search1, "Search1");
    BindField(Splitter1, "Splitter1");
    BindField(Panel1, "Panel1");
    BindField(b2, "b2");
    BindField(b1, "b1");
    BindField(step1, "step1");
    BindField(Undo1, "Undo1");
    BindField(Redo1, "Redo1");
    BindField(N4, "N4");
    // Find Bytes and find again.
    BindField(FindBytes1, "FindBytes1");
    BindField(FindNext1, "FindNext1");
    BindField(FindPrevious1, "FindPrevious1");

    // Beyond the design: page moves, go to offset.
    BindField(N5, "N5");
    BindField(GoToOffset1, "GoToOffset1");

    // Beyond the design: selections, Copy As, Paste Bytes.
    BindField(SelectAll1, "SelectAll1");
    BindField(CopyAs1, "CopyAs1");
    BindField(CopyAsHex1, "CopyAsHex1");
    BindField(CopyAsText1, "CopyAsText1");
    BindField(CopyAsCArray1, "CopyAsCArray1");
    BindField(CopyAsBase641, "CopyAsBase641");
    BindField(CopyAsRaw1, "CopyAsRaw1");
    BindField(PasteBytes1, "PasteBytes1");
    BindField(InsertMode1, "InsertMode1");
    BindField(InsertBytes1, "InsertBytes1");
    BindField(Delete1, "Delete1");
    BindField(Inspector1, "Inspector1");
    BindField(Checksums1, "Checksums1");
}

void TForm1::FormCreate(TObject*) {
    // About is used here, so it has to be bound before this handler runs. A major version of 5
    // passes the test, 4 does not.
    if (About->OSVersionInfo.dwMajorVersion > 4)
        SetTransparentColor(true);
    Sve1->SetEnabled(false);
    SaveAs1->SetEnabled(false);
    // A pending edit belongs to the session being replaced, so the flag is cleared before the new
    // session takes over from the constructor's.
    state_.EditPending = false;
    state_.File = files_->NewSession();
    // Column 0 is not a byte column: the page's first byte is at cell (1, 1), as
    // FindCommands::ShowFound relies on.
    Grid->SetColWidth(0, 130);
    layouts_->LayGrid();
    layouts_->Restore();
    encodings_->Restore();
    ShowInsertMode();
    AttachRecentFiles(*OpenRecent1, [this](const TFilePath& path) { OpenRecentFile(path); });
    // One cancel serves loading, checksums and searching. A null pointer means that job is not
    // running, and the tests are independent, so several running jobs are all cancelled. The
    // pointers are left alone here; a search's own end callback clears work_.find.
    st1->SetOnCancelProgress([this] {
        if (work_.load)
            work_.load->Cancel();
        if (work_.sums)
            work_.sums->Cancel();
        if (work_.find)
            work_.find->Cancel();
    });
}

void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
    // False keeps the window open, so the decision about unsaved work rests with FileCommands.
    CanClose = files_->MayClose();
}

void TForm1::Exit1Click(TObject*) {
    Close();
}

void TForm1::HelpOrlimo1Click(TObject*) {
    ShowMessage("No help now, please try again later.");
}

void TForm1::About1Click(TObject*) {
    About->ShowAbout();
}

void TForm1::Search1Click(TObject*) {
    // While the command is put off the dialog stays closed; the lambda comes back here later and
    // tests again, so it may be put off more than once.
    if (work_.Deferred([this] { Search1Click(nullptr); }))
        return;
    if (searchDialog_)
        searchDialog_->ShowModal();
}

// Hex is the fallback and its menu item is not consulted: with neither Dec1 nor Char1 checked the
// answer is Hex, and Dec1 wins should both be checked.
TDisplayMode TForm1::DisplayMode() const {
    if (Dec1->Checked())
        return TDisplayMode::Dec;
    if (Char1->Checked())
        return TDisplayMode::Char;
    return TDisplayMode::Hex;
}

void TForm1::Open1Click(TObject*) {
    files_->Open();
}

// Of several files dropped, the first.
void TForm1::FormDropFiles(TObject*, const std::vector<TFilePath>& Files) {
    // An empty list opens nothing; front may not be called on it.
    if (!Files.empty())
        files_->OpenDropped(Files.front());
}

void TForm1::OpenPath(const TFilePath& path) {
    files_->OpenPath(path);
}

void TForm1::OpenRecentFile(const TFilePath& path) {
    files_->OpenRecent(path);
}

void TForm1::Sve1Click(TObject*) {
    files_->Save();
}

void TForm1::SaveAs1Click(TObject*) {
    files_->SaveAs();
}

void TForm1::FormActivate(TObject*) {
    // Asked at every activation, which also catches a change that a failed search noticed while
    // the window was inactive.
    files_->AskAboutDiskChange();
}

void TForm1::OfferRecoveryAtStart() {
    files_->OfferRecoveryAtStart();
}

void TForm1::EndBySignal() {
    files_->EndBySignal();
}

bool TForm1::Modified() {
    // Text typed into a cell but not yet written back counts as a change if it would alter the
    // document, so asking the document alone would miss it.
    return state_.FileImage().Doc().Modified() || PendingEditWouldChange();
}

bool TForm1::InsertMode() const {
    return insertDelete_->InsertMode();
}

// Beside the mode, a mark while the changes shown cannot be kept for recovery.
void TForm1::ShowInsertMode() {
    const std::string mode = InsertMode() ? "INS" : "OVR";
    // Without a session there is nothing to warn of, so a null File shows the plain mode.
    if (!state_.File || !state_.File->JournalNotKept()) {
        st1->SetPanelText(ModePanel, mode);
        // The hint is emptied as well, or an earlier warning would stay on the panel after the
        // journal is kept again.
        st1->SetPanelHint(ModePanel, "");
        return;
    }
    // Two wordings of the same warning are handed over, the longer first: in insert mode "INS not
    // kept" and "INS!".
    st1->SetPanelText(ModePanel, std::vector<std::string>{mode + " not kept", mode + "!"});
    st1->SetPanelHint(ModePanel, "Unsaved changes are not kept for recovery after a crash");
}

void TForm1::ShowViewCaption() {
    // The caption is composed afresh from the current values and does not follow them by itself,
    // so a change of layout or encoding needs another call.
    SetCaption(ViewCaption(Application->Title(), layouts_->Chosen(), state_.Layout,
                           encodings_->Caption()));
}

void TForm1::Redraw() {
    // CitescDinStream is given no offset, so the image's position is put at the page's start
    // before each call, wherever earlier reads left it.
    state_.FileImage().SetPosition(state_.PageStart);
    CitescDinStream();
}
