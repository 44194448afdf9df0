#include "editor/Form1.h"

#include "appinfo/AppInfo.h"
#include "editor/CellNames.h"
#include "editor/CompareCommands.h"
#include "editor/EditedFile.h"
#include "platform/Application.h"
#include "platform/BackgroundJob.h"
#include "platform/BackgroundLoad.h"
#include "platform/Button.h"
#include "platform/FileDialog.h"
#include "platform/FileWatch.h"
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

TForm1::TForm1(TComponent* owner)
    : TForm(owner), Comparing(std::make_unique<CompareCommands>(*this)) {
    state_.File = std::make_unique<EditedFile>();
    WatchFile(*state_.File);
    RegisterAppInfoClass();
    LoadDescription(":/forms/Form1.json", Handlers());
    // Delete is the grid's key: on a button or in the spin edit it stays theirs.
    Delete1->KeepKeysTo(*Grid);
    Grid->SetCellNamer([this](int col, int row) {
        return AccessibleCellName(state_.Layout, col, row, state_.PageStart, DisplayMode());
    });
    Grid->SetCellPlacer([this](int col, int row) {
        return AccessibleCellPlace(state_.Layout, col, row, state_.PageStart, DisplayMode());
    });
}

TForm1::~TForm1() = default;

THandlerTable TForm1::Handlers() {
    using namespace std::placeholders;
    auto notify = [this](void (TForm1::*handler)(TObject*)) {
        return THandler(TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }));
    };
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
        // Find Bytes and find again.
        {"FindBytes1Click", notify(&TForm1::FindBytes1Click)},
        {"FindNext1Click", notify(&TForm1::FindNext1Click)},
        {"FindPrevious1Click", notify(&TForm1::FindPrevious1Click)},
        // The file on disk.
        {"FormActivate", notify(&TForm1::FormActivate)},

        // Beyond the design: page moves, go to offset, drop.
        {"tr1Changing", notify(&TForm1::tr1Changing)},
        {"GridKeyDown", TKeyEvent(std::bind(&TForm1::GridKeyDown, this, _1, _2, _3))},
        {"GridMouseWheel",
         TMouseWheelEvent(std::bind(&TForm1::GridMouseWheel, this, _1, _2, _3, _4))},
        {"GoToOffset1Click", notify(&TForm1::GoToOffset1Click)},
        {"FormDropFiles", TDropFilesEvent(std::bind(&TForm1::FormDropFiles, this, _1, _2))},

        // Beyond the design: selections, Copy As, Paste Bytes.
        {"SelectAll1Click", notify(&TForm1::SelectAll1Click)},
        {"CopyAsHex1Click", notify(&TForm1::CopyAsHex1Click)},
        {"CopyAsText1Click", notify(&TForm1::CopyAsText1Click)},
        {"CopyAsCArray1Click", notify(&TForm1::CopyAsCArray1Click)},
        {"CopyAsBase641Click", notify(&TForm1::CopyAsBase641Click)},
        {"CopyAsRaw1Click", notify(&TForm1::CopyAsRaw1Click)},
        {"PasteBytes1Click", notify(&TForm1::PasteBytes1Click)},
        {"InsertMode1Click", notify(&TForm1::InsertMode1Click)},
        {"Inspector1Click", notify(&TForm1::Inspector1Click)},
        {"Checksums1Click", notify(&TForm1::Checksums1Click)},
        {"InsertBytes1Click", notify(&TForm1::InsertBytes1Click)},
        {"Delete1Click", notify(&TForm1::Delete1Click)},
        {"GridMouseDown", TMouseEvent(std::bind(&TForm1::GridMouseDown, this, _1, _2, _3, _4, _5))},
        {"GridMouseMove", TMouseEvent(std::bind(&TForm1::GridMouseMove, this, _1, _2, _3, _4, _5))},
        {"GridMouseUp", TMouseEvent(std::bind(&TForm1::GridMouseUp, this, _1, _2, _3, _4, _5))},
        // Beyond the design: the page's layout.
        {"BytesPerRowClick", notify(&TForm1::BytesPerRowClick)},
        {"GroupBytesClick", notify(&TForm1::GroupBytesClick)},
        {"GridResize", notify(&TForm1::GridResize)},
        {"TextEncodingClick", notify(&TForm1::TextEncodingClick)},
        {"MoreEncodingsClick", notify(&TForm1::MoreEncodingsClick)},
        {"ShiftText1Click", notify(&TForm1::ShiftText1Click)},
    };
    table.merge(Comparing->Handlers());
    return table;
}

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
    if (About->OSVersionInfo.dwMajorVersion > 4)
        SetTransparentColor(true);
    Sve1->SetEnabled(false);
    SaveAs1->SetEnabled(false);
    state_.EditPending = false;
    state_.File = std::make_unique<EditedFile>();
    WatchFile(*state_.File);
    Grid->SetColWidth(0, 130);
    LayGrid();
    RestoreLayout();
    RestoreEncoding();
    ShowInsertMode();
    AttachRecentFiles(*OpenRecent1, [this](const TFilePath& path) { OpenRecentFile(path); });
    st1->SetOnCancelProgress([this] {
        if (work_.load)
            work_.load->Cancel();
        if (work_.sums)
            work_.sums->Cancel();
    });
}

// Closing gives up a load, since the file being read holds nothing of the user's yet, unless an
// edit of it waits; it waits for a save.
void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = endingBySignal_;
    if (CanClose)
        return; // the journal keeps the changes for the next start
    if (work_.load && !work_.waiting.HasEdits())
        CancelLoad();
    const auto again = [this] { Close(); };
    if (!Waits(again))
        CanClose = MayGoOn(again);
    if (CanClose)
        state_.File->DropJournal(); // saved, unchanged, or given up by the user's choice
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
    if (Waits([this] { Search1Click(nullptr); }))
        return;
    if (searchDialog_)
        searchDialog_->ShowModal();
}

TDisplayMode TForm1::DisplayMode() const {
    if (Dec1->Checked())
        return TDisplayMode::Dec;
    if (Char1->Checked())
        return TDisplayMode::Char;
    return TDisplayMode::Hex;
}

bool TForm1::Waits(WaitingCommands::Command command) {
    if (!Busy())
        return false;
    work_.waiting.Add(std::move(command), false);
    ShowWaiting();
    return true;
}

// Each waiting command runs as a handler of its own; one that starts new work behind the window
// leaves the rest waiting for that.
void TForm1::RunWaiting() {
    while (!Busy()) {
        std::optional<WaitingCommands::Command> next = work_.waiting.Next();
        if (!next)
            break;
        Application->Dispatch(*next);
    }
    ShowWaiting();
}

void TForm1::ShowWaiting() {
    SetBusy(!work_.waiting.Empty());
    if (st1->ProgressShown())
        ShowProgress(work_.progressText, work_.progressDone, work_.progressTotal);
}

void TForm1::ShowProgress(const std::string& text, int64_t done, int64_t total) {
    work_.progressText = text;
    work_.progressDone = done;
    work_.progressTotal = total;
    st1->ShowProgress(work_.waiting.Empty() ? text : text + " (waiting)", done, total);
}

void TForm1::HideProgress() {
    st1->HideProgress();
}
