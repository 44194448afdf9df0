// The main window: the byte editor's home, with its page view, navigation and cell editing (its
// file work is FileCommands', the file itself a session), and the companion component About.
#pragma once

#include "editor/BackgroundWork.h"
#include "editor/FileView.h"
#include "editor/TextForms.h"
#include "editor/WindowState.h"
#include "find/LastSearch.h"
#include "platform/Form.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <exception>

class TAppInfo;
class LayoutCommands;
class EncodingCommands;
class SelectionCommands;
class ClipboardCommands;
class InsertDeleteCommands;
class SideWindowCommands;
class FindCommands;
class FileCommands;
class FindReplaceCommands;
class BookmarkCommands;
class OverviewCommands;
class CompareCommands;
struct DocumentChange;
struct CellValue;
class TButton;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSpinEdit;
class TSplitter;
class TStatusBar;
class TStringGrid;
class TTrackBar;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);
    ~TForm1() override;

    // Components, in declaration order.
    TAppInfo* About;
    TMainMenu* MyMenu;
    TMenuItem* File1;
    TMenuItem* Edit1;
    TMenuItem* View1;
    TMenuItem* Open1;
    TMenuItem* OpenRecent1;
    TMenuItem* Sve1;
    TMenuItem* N1;
    TMenuItem* Exit1;
    TMenuItem* Copy1;
    TMenuItem* Paste1;
    TMenuItem* SaveAs1;
    TMenuItem* Help1;
    TMenuItem* HelpOrlimo1;
    TMenuItem* N2;
    TMenuItem* About1;
    TMenuItem* Hex1;
    TMenuItem* Dec1;
    TMenuItem* Char1;
    TStringGrid* Grid;
    TOpenDialog* op1;
    TTrackBar* tr1;
    TSaveDialog* sa1;
    TStatusBar* st1;
    TMenuItem* N3;
    TMenuItem* Search1;
    TSplitter* Splitter1;
    TPanel* Panel1;
    TButton* b2;
    TButton* b1;
    TSpinEdit* step1;

    // Find Bytes and find again: commands beside the designed Search.
    TMenuItem* FindBytes1;
    TMenuItem* FindNext1;
    TMenuItem* FindPrevious1;

    // Handlers, in declaration order.
    void About1Click(TObject* Sender);
    void Exit1Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Open1Click(TObject* Sender);
    void CitescDinStream();
    void ScriuInStream();
    void Hex1Click(TObject* Sender);
    void Dec1Click(TObject* Sender);
    void Char1Click(TObject* Sender);
    void b2Click(TObject* Sender);
    void b1Click(TObject* Sender);
    void tr1Change(TObject* Sender);
    void GridGetEditText(TObject* Sender, int ACol, int ARow, std::string& Value);
    void GridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void GridExit(TObject* Sender);
    void Sve1Click(TObject* Sender);
    void SaveAs1Click(TObject* Sender);
    void HelpOrlimo1Click(TObject* Sender);
    void Copy1Click(TObject* Sender);
    void Paste1Click(TObject* Sender);
    void Search1Click(TObject* Sender);

    // Undo and Redo, beyond the design: every byte written is a step taken back and done again.
    TMenuItem* Undo1;
    TMenuItem* Redo1;
    TMenuItem* N4;
    void Undo1Click(TObject* Sender);
    void Redo1Click(TObject* Sender);
    // The last search, which Find Next and Find Previous go on with; the dialogs record theirs.
    LastSearch& LastFind() { return lastSearch_; }

    // The file on disk: changes made by other programs.
    void FormActivate(TObject* Sender);

    // Beyond the design: moving through the grid by keys and wheel, going to an offset, and
    // opening a file dropped onto the window. Every page move goes through the slider.
    TMenuItem* N5;
    TMenuItem* GoToOffset1;
    void tr1Changing(TObject* Sender);
    void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void GridMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled);
    void GoToOffset1Click(TObject* Sender);
    void FormDropFiles(TObject* Sender, const std::vector<TFilePath>& Files);

    // Selections, Copy As and Paste Bytes, beyond the design.
    TMenuItem* SelectAll1;
    TMenuItem* CopyAs1;
    TMenuItem* CopyAsHex1;
    TMenuItem* CopyAsText1;
    TMenuItem* CopyAsCArray1;
    TMenuItem* CopyAsBase641;
    TMenuItem* CopyAsRaw1;
    TMenuItem* PasteBytes1;
    // Insert and delete, beyond the design.
    TMenuItem* InsertMode1;
    TMenuItem* InsertBytes1;
    TMenuItem* Delete1;
    // Whether a typed byte and a paste are put in before the cursor's byte rather than over it.
    bool InsertMode() const;

    // The state shared with the search dialog.
    WindowState& State() { return state_; }
    const WindowState& State() const { return state_; }
    // The session of the file shown: its document, name, identity and journal.
    FileSession& Session() const { return *state_.File; }
    // Sets the window from the file in force: its slider, page, panels and File commands as view
    // says, its Undo and Redo, how it is held and its editing mode. The one place where an Open,
    // a cancelled load, a reload, a failed Open, a save and a close meet the window.
    void ShowFile(const FileView& view);
    // What the window shows now, all of it, for ShowFile to show again.
    FileView ViewShown() const;
    // Writes the pending cell back; false when its value was refused ("0..255").
    bool WriteBack();
    TDisplayMode DisplayMode() const;
    // Whether the image differs from the file last opened or saved, a pending cell edit that
    // would change a byte included.
    bool Modified();
    // The dialog that Edit > Search shows; not owned.
    void SetSearchDialog(TForm* dialog) { searchDialog_ = dialog; }
    // Opens the file at path as File > Open does once a path is chosen; raises the load's error,
    // leaving everything as it was. A large file shows its first page at once and is read whole
    // behind it; a read error or a cancel part-way then puts everything back as it was, the error
    // shown as the event loop shows Open's. While work runs behind the window, the open waits for
    // it, and its error is shown then.
    void OpenPath(const TFilePath& path);
    // File > Open Recent's choice: opened as File > Open opens it; one that cannot be opened any
    // more says why and offers to drop it from the list.
    void OpenRecentFile(const TFilePath& path);
    // Whether the image is being read, written or searched behind the window; the commands that
    // need it whole and unchanging wait until it is done.
    bool Busy() const { return work_.Busy(); }
    // Offers, one after another, the unsaved changes that ended processes left in their journals,
    // until one is recovered; as the program starts.
    void OfferRecoveryAtStart();
    // A signal asks the program to end: the journals are made durable, and the windows close
    // without a question; the changes are offered at the next start.
    void EndBySignal();

    // The inspector and the checksums, beyond the design: windows of their own beside this one.
    TMenuItem* Inspector1;
    TMenuItem* Checksums1;

    // The command groups beyond the design, each a class of its own that works the window through
    // the queries below; their menu items are declared in the window's description and their
    // handlers merged into the window's table.
    EncodingCommands& Encodings() { return *encodings_; }
    SelectionCommands& Selections() { return *selections_; }
    InsertDeleteCommands& InsertDelete() { return *insertDelete_; }
    SideWindowCommands& SideWindows() { return *sideWindows_; }
    FindCommands& Finding() { return *finding_; }
    FindReplaceCommands& FindReplace() { return *findReplace_; }
    BookmarkCommands& Bookmarks() { return *bookmarks_; }
    OverviewCommands& Overview() { return *overview_; }
    CompareCommands& Comparing() { return *comparing_; }

    // What the command groups work the window through.
    // The offset of the byte under the cell cursor (the text column counts as its row's last).
    int64_t CursorOffset() const;
    // Moves the slider to start, clamped, after the pending edit is written back and the editor
    // closed; false when the page stays where it is.
    bool MovePageTo(int64_t start);
    // The slider's position moved by delta, within its range.
    int64_t PageStepped(int64_t delta) const;
    // A pending edit that would change a byte is written back, as before every page move.
    void WriteBackBeforeMove();
    // A cell edit under way is written back and the editor closed; false when its value was
    // refused, which stops the command.
    bool FinishCellEdit();
    // Draws the page again where it is.
    void Redraw();
    void ShowCursorPlace(int col, int row);
    void UpdateUndoItems();
    // The mode panel, beside it a mark while the changes shown cannot be kept for recovery.
    void ShowInsertMode();
    // The caption with the page's layout and the text column's encoding beside the title.
    void ShowViewCaption();
    // The work behind the window, one piece of each kind, the commands waiting for it and the
    // progress bar; a group starts its job here.
    BackgroundWork& Work() { return work_; }
    // The file work: opening, saving, recovering, and what other programs do to the file.
    FileCommands& Files() { return *files_; }
    // The dialog that Edit > Search shows, if any.
    TForm* SearchDialog() const { return searchDialog_; }

private:
    THandlerTable Handlers();
    void BindComponents() override;
    void SetGridFontSize(int points);
    void LeaveCell();
    void LeaveClosingCell();
    // Whether the pending cell holds what the user typed or pasted, not what a drawing put there.
    bool CellTyped() const;
    void StoreByte(int64_t offset, uint8_t byte);
    CellValue PendingValue(int64_t offset);
    bool PendingEditWouldChange();
    // Says in the first panel's tooltip whether the document is held in memory or read from disk.
    void ShowHowHeld();
    // Undo and Redo.
    void ShowStep(const DocumentChange& step, bool typedGrowth);

    // The page's bytes could not be read: told once the drawing is done.
    void PageUnread(const std::string& problem);

    // The page moves added beyond the design.
    // Enter in a cell's editor: the cell written back, the cursor on the next byte.
    void WriteAndGoOn();
    // As MovePageTo, the cell cursor following what it showed while that is still on the page.
    void MovePageKeepingCursor(int64_t start);

    // The command groups beside the designed ones, each of its own (editor/*Commands.h).
    std::unique_ptr<LayoutCommands> layouts_;
    std::unique_ptr<EncodingCommands> encodings_;
    std::unique_ptr<SelectionCommands> selections_;
    std::unique_ptr<ClipboardCommands> clipboard_;
    std::unique_ptr<InsertDeleteCommands> insertDelete_;
    std::unique_ptr<SideWindowCommands> sideWindows_;
    std::unique_ptr<FindCommands> finding_;
    std::unique_ptr<FindReplaceCommands> findReplace_;
    std::unique_ptr<BookmarkCommands> bookmarks_;
    std::unique_ptr<CompareCommands> comparing_;
    // Built once the description is loaded, since it works the strip and the item it declares.
    std::unique_ptr<OverviewCommands> overview_;

    WindowState state_;
    TForm* searchDialog_ = nullptr;
    BackgroundWork work_;
    // The file work: opening, saving, recovering, and what other programs do to the file.
    std::unique_ptr<FileCommands> files_;
    LastSearch lastSearch_;
    // The file and page whose read error was told last, so that redrawing it tells it no more.
    std::optional<std::pair<int64_t, int64_t>> unreadTold_;
    std::string goToText_; // the last text of Go to Offset, offered again
};
