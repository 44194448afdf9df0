// The main window: the byte editor's home, with its page view, navigation, cell editing and
// saving, and the companion component About.
#pragma once

#include "editor/ByteSelection.h"
#include "editor/CopyFormats.h"
#include "editor/EditorState.h"
#include "editor/LayoutChoice.h"
#include "editor/TextForms.h"
#include "editor/WorkBehind.h"
#include "find/LastSearch.h"
#include "platform/Form.h"
#include "platform/TextEncoding.h"
#include "storage/SafeSave.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <exception>

class TAppInfo;
class CompareCommands;
class TBackgroundJob;
class TRandomAccessFile;
struct EditedFile;
struct DocumentChange;
struct FoundJournal;
struct BytePattern;
struct NeedleSearch;
struct CellValue;
struct PastedText;
class TClipboardText;
struct ChecksumSet;
class TFileWatch;
struct FileIdentity;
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
    // The comparison's commands work the window through its byte work and its one-step replace.
    friend class CompareCommands;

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
    // Find Bytes and find again.
    void FindBytes1Click(TObject* Sender);
    void FindNext1Click(TObject* Sender);
    void FindPrevious1Click(TObject* Sender);
    // The last search, which Find Next and Find Previous go on with; the dialogs record theirs.
    LastSearch& LastFind() { return lastSearch_; }
    // Tells a screen reader where a search's hit is ("Found at offset 1F4"), since the focus may
    // stay in the search window while the page moves to it.
    void AnnounceHit(int64_t offset);
    // The dialog that Edit > Find Bytes shows; not owned. Setting it forgets what the last one
    // asked to hear of its search's end.
    void SetFindBytesDialog(TForm* dialog);
    // Find Bytes' search: pattern after the cell cursor (forward) or before it; a hit is shown as
    // Find Next shows one, a miss is told. A pending cell edit is written back first. A large
    // image is searched behind the window; ended runs once the search is over and its result
    // shown, whichever way it went.
    void FindPatternFromCursor(const BytePattern& pattern, bool forward,
                               std::function<void()> ended);
    using FindRecord = std::function<void(std::optional<int64_t> hit)>;
    // The one way the image is searched: search runs at once, or behind the window when the
    // image is large (the commands that change the image wait meanwhile, and Escape cancels);
    // found hears its hit, or nothing, once it is known. A search that cannot read the image
    // says why, and failed hears that it ended so.
    void Find(const NeedleSearch& search, FindRecord found, std::function<void()> failed = {});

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
    void SelectAll1Click(TObject* Sender);
    void CopyAsHex1Click(TObject* Sender);
    void CopyAsText1Click(TObject* Sender);
    void CopyAsCArray1Click(TObject* Sender);
    void CopyAsBase641Click(TObject* Sender);
    void CopyAsRaw1Click(TObject* Sender);
    void PasteBytes1Click(TObject* Sender);
    void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GridMouseMove(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Insert and delete, beyond the design.
    TMenuItem* InsertMode1;
    TMenuItem* InsertBytes1;
    TMenuItem* Delete1;
    void InsertMode1Click(TObject* Sender);
    void InsertBytes1Click(TObject* Sender);
    void Delete1Click(TObject* Sender);
    // Whether a typed byte and a paste are put in before the cursor's byte rather than over it.
    bool InsertMode() const;
    // The selected bytes; empty when none are.
    ByteRange Selected() const { return selection_.Range(); }
    // Selects range and draws the page with it.
    void ShowSelected(ByteRange range);

    // The state shared with the search dialog.
    EditorState& State() { return state_; }
    TDisplayMode DisplayMode() const;
    // Whether the image differs from the file last opened or saved, a pending cell edit that
    // would change a byte included.
    bool Modified();
    // The text encoding chosen under View > Text Encoding and its caption; none for the designed
    // code page.
    const TTextEncoding* TextEncoding() const { return encoding_.get(); }
    const std::string& EncodingCaption() const { return encodingCaption_; }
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
    // The status bar's progress bar, for work behind the window ("%p" stands for the percentage).
    void ShowProgress(const std::string& text, int64_t done, int64_t total);
    void HideProgress();

    // The inspector and the checksums, beyond the design: windows of their own beside this one.
    TMenuItem* Inspector1;
    TMenuItem* Checksums1;
    void Inspector1Click(TObject* Sender);
    void Checksums1Click(TObject* Sender);
    using CursorWatch = std::function<void(std::optional<int64_t> offset)>;
    // What View > Inspector shows, and what hears the cursor's byte (none off the bytes) each
    // time the cursor's place is shown; nullptr for none.
    void SetInspector(std::function<void()> show, CursorWatch follow);
    // A value typed in the inspector: bytes over the document from at on, in insert mode too, as
    // one step with its marks, after a pending cell edit is written back.
    void OverwriteValue(int64_t at, std::vector<uint8_t> bytes);
    // What shows the checksums of Edit > Checksums of Selection; nullptr for none.
    using ChecksumsShow = std::function<void(ByteRange range, const ChecksumSet& sums)>;
    void SetChecksumsShow(ChecksumsShow show) { checksumsShow_ = std::move(show); }

    // File > Compare With..., Next and Previous Difference, and what the Compare window asks of
    // this one, beyond the design.
    const std::unique_ptr<CompareCommands> Comparing;

    // Bytes per row and groups, beyond the design: the page's layout, kept between runs.
    void BytesPerRowClick(TObject* Sender);
    void GroupBytesClick(TObject* Sender);
    void GridResize(TObject* Sender);
    const LayoutChoice& ChosenLayout() const { return layoutChoice_; }
    // The String column's encoding, beyond the design, kept between runs.
    void TextEncodingClick(TObject* Sender);
    // Any other converter the system has, chosen from its list.
    void MoreEncodingsClick(TObject* Sender);
    // The text begins one byte after the page's first, for a UTF-16 unit or a character that
    // begins at an odd place.
    void ShiftText1Click(TObject* Sender);

private:
    enum class Outcome { Done, Failed, Writing };

    // The page's layout (editor/LayoutCommands.cpp).
    void RestoreLayout();
    void ChooseLayout(const LayoutChoice& choice);
    void ShowChoice(const LayoutChoice& choice);
    void ShowLayout(const PageLayout& layout);
    void LayGrid();
    LayoutChoice layoutChoice_;
    // The String column's encoding (editor/EncodingCommands.cpp); none for the designed one.
    void RestoreEncoding();
    bool ShowEncoding(const std::string& caption);
    void ShowEncodedText(std::span<const uint8_t> bytes);
    void ShowEncodedChars(const std::vector<TReadByte>& read);
    void ShowRowText(int row, const std::string& text, uint64_t marks, uint64_t selected);
    // The rows' texts in the code page with their marks and selected bits, for the encoded rows.
    struct RowText {
        std::string text;
        uint64_t marks = 0;
        uint64_t selected = 0;
    };
    std::vector<RowText> textRows_;
    std::vector<TReadByte> readBytes_;
    std::u32string rowChars_;
    // Copy As Text in the chosen encoding.
    void CopyEncodedText(ByteRange range);
    std::shared_ptr<const TTextEncoding> encoding_;
    std::string encodingCaption_;
    bool textShifted_ = false;

    THandlerTable Handlers();
    void BindComponents() override;
    void SetGridFontSize(int points);
    void LeaveCell();
    void LeaveClosingCell();
    // Draws the page again where it is.
    void Redraw();
    // Whether the pending cell holds what the user typed or pasted, not what a drawing put there.
    bool CellTyped() const;
    // Writes the pending cell back; false when its value was refused ("0..255").
    bool WriteBack();
    void StoreByte(int64_t offset, uint8_t byte);
    CellValue PendingValue(int64_t offset);
    CellValue EncodedCharValue(const std::string& text) const;
    void RefuseUnwritable(const CellValue& value);
    bool PendingEditWouldChange();
    bool WritePendingEdit();
    bool MaySaveFromSource();
    Outcome Save();
    Outcome SaveAs();
    Outcome SaveImage(const TFilePath& path);
    void SaveWritten(const TFilePath& path, const FileIdentity& saved);
    // The file at path as the window's document last read or wrote it, or unknown.
    FileIdentity OpenedFileAt(const TFilePath& path) const;
    void StartSave(const TFilePath& path);
    void SaveEnded(const std::exception_ptr& error, const TFilePath& path,
                   const FileIdentity& saved);
    Outcome MayDropChanges();
    bool MayGoOn(const WaitingCommands::Command& again);
    void OpenFile(const TFilePath& path);
    void ShowOpened(const TFilePath& path, const FileIdentity& stamp,
                    std::unique_ptr<EditedFile> file);
    // Says in the first panel's tooltip whether the image is held in memory or read from disk.
    void ShowHowHeld();
    // The recovery journals (editor/Recovery.cpp).
    bool MayOpenBeside(const TFilePath& path);
    std::optional<FoundJournal> ChooseRecovery(const TFilePath& path);
    bool AskAboutJournal(const FoundJournal& journal);
    bool LaidAside(const FoundJournal& journal) const;
    void OpenRecovering(const TFilePath& path, const FoundJournal& journal);
    void RecoverUnnamed(const FoundJournal& journal);
    std::optional<TFilePath> SaveRecoveredElsewhere(const FoundJournal& journal,
                                                    const TFilePath& path);
    void Recover(const std::string& journalPath);
    // Recovers the journal's changes onto the file just opened, once it is read whole.
    void RecoverOnceWhole(const std::string& journalPath);
    void ShowFileAt(int64_t start);
    void StartLoad(const TFilePath& path, const FileIdentity& stamp,
                   std::unique_ptr<TRandomAccessFile> reader);
    void LoadEnded(const std::exception_ptr& error, bool cancelled);
    void CancelLoad();
    // Puts file in the place of the one shown, keeping the window's view of that one.
    std::unique_ptr<EditedFile> SwapFile(std::unique_ptr<EditedFile> file);
    void KeepPrevious(std::unique_ptr<EditedFile> file);
    void RestorePrevious();
    void ShowDocument();
    void WatchFile(EditedFile& file);
    // Keeps command until the work behind the window ends, and says so; false when none runs.
    bool Waits(WaitingCommands::Command command);
    void RunWaiting();
    void ShowWaiting();

    // Undo, Redo and the cursor's place.
    bool FinishCellEdit();
    void ShowStep(const DocumentChange& step, bool typedGrowth);
    void UpdateUndoItems();
    void ShowCursorPlace(int col, int row);
    // Find Bytes and find again.
    void FindAgain(bool forward);
    // The offset of the byte under the cell cursor (the text column counts as its row's last).
    int64_t CursorOffset() const;
    // Moves the page so that hit is its start and puts the cell cursor on it; "Not found." when
    // there is no hit.
    void ShowFound(std::optional<int64_t> hit, int64_t length);
    // Runs search, behind the window when the image is large, then gives record its hit and
    // shows it.
    void RunFind(const NeedleSearch& search, FindRecord record);
    void FindEnded(const FindRecord& record, std::optional<int64_t> hit, int64_t length);
    void SearchFailed(const std::exception_ptr& error, const std::function<void()>& failed);

    // The file on disk.
    void FileWatchNotify(TObject* Sender);
    void AskAboutDiskChange();
    void AskReload();
    void AskKeepImage();
    // The file an image reads from disk as needed was written to by another program: the image
    // can no longer be shown or saved, and is reloaded or closed, its changes kept for later.
    bool SourceChanged() const;
    void AskAboutChangedSource();
    void ReloadWithChanges();
    void CloseKeepingChanges();
    void CloseImage();
    // The page's bytes could not be read: told once the drawing is done.
    void PageUnread(const std::string& problem);
    // Save over a file that another program changed since it was opened or saved asks first.
    bool MayOverwrite();
    // Takes the file at the file name, as it now is, as the one the image comes from.
    void WatchSavedFile();

    // The page moves added beyond the design.
    void WriteBackBeforeMove();
    // Enter in a cell's editor: the cell written back, the cursor on the next byte.
    void WriteAndGoOn();
    // Moves the slider to start, clamped, after the pending edit is written back and the editor
    // closed; false when the page stays where it is.
    bool MovePageTo(int64_t start);
    // As MovePageTo, the cell cursor following what it showed while that is still on the page.
    void MovePageKeepingCursor(int64_t start);
    int64_t PageStepped(int64_t delta) const;

    // Selecting and copying.
    bool SelectionKeyDown(uint16_t key, TShiftState shift);
    void PutCursorOn(int64_t offset);
    void ClearSelection();
    void ShowSelection();
    void KeepDialogsClear(ByteRange hit);
    void AnnounceSelection();
    // Inserting and deleting.
    void ShowInsertMode();
    // Puts bytes in place of range as one step that may change the length; with selectPut the
    // bytes put in are selected and the cursor goes to them, else the cursor follows its byte.
    void ReplaceFollowing(ByteRange range, std::span<const uint8_t> bytes, bool selectPut = false);
    // The same, with bytes the document may keep as they are.
    void ReplaceFollowing(ByteRange range, std::shared_ptr<const std::vector<uint8_t>> bytes,
                          bool selectPut);
    void ReplaceFollowing(const std::function<DocumentChange(Document&)>& replace, bool selectPut);
    void FollowChange(const DocumentChange& change);
    void ShowLength();
    std::string insertCountText_ = "1";
    bool insertMode_ = false;
    std::optional<int64_t> OffsetAt(int X, int Y) const;
    // With bytesBeside the raw bytes go onto the clipboard beside the formatted text.
    void CopyAs(CopyFormat format, bool bytesBeside = false);
    bool ClipboardKeyDown(uint16_t key, TShiftState shift);
    void PasteText(PastedText pasted);
    void RefuseLacking(char32_t character);
    // The clipboard's text as Paste Bytes takes it.
    static PastedText ReadClipboardText(const TClipboardText& text,
                                        const std::shared_ptr<const TTextEncoding>& encoding);
    // bytes, handed over: a large paste goes into the document and its journal without a copy.
    void PasteBytes(std::shared_ptr<const std::vector<uint8_t>> bytes);
    // Writes bytes from at on as one step, growing the image past its end as needed.
    void OverwriteFrom(int64_t at, std::shared_ptr<const std::vector<uint8_t>> bytes);

    EditorState state_;
    ByteSelection selection_;
    // Where a drag began, while the button is held on the cells.
    std::optional<int64_t> dragAnchor_;
    // The cursor's byte before the last move of the cell cursor, where a Shift+click selects from.
    int64_t cursorBefore_ = 0;
    TForm* searchDialog_ = nullptr;
    // What an Open behind the window replaced, kept until the new file is whole.
    std::unique_ptr<EditedFile> previous_;
    WorkBehind work_;
    // What the save behind the window had to say of a file it could not keep all of.
    std::string saveNotice_;
    LastSearch lastSearch_;
    TForm* findBytesDialog_ = nullptr;
    std::function<void()> findEnded_;
    bool askingAboutDisk_ = false;
    // The journals of changes this process set aside when their file changed on disk: offered
    // at the file's next Open, as those of an ended process are.
    std::vector<std::string> laidAside_;
    // The file and page whose read error was told last, so that redrawing it tells it no more.
    std::optional<std::pair<int64_t, int64_t>> unreadTold_;
    bool endingBySignal_ = false;
    std::string goToText_; // the last text of Go to Offset, offered again
    std::function<void()> showInspector_;
    CursorWatch cursorWatch_;
    ChecksumsShow checksumsShow_;
};
