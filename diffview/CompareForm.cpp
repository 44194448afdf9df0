/*
 * Compares the editor's document with a second file on a background worker and shows the
 * differences while they are still coming in. The worker writes into a shared Found; TakeFound
 * moves what it holds into differences_, which feeds the list, the aligned grids and the status
 * line, and Ended closes the run. CompareWith and TakeThisSide1Click, like the Positional box, go
 * through Start, which resets all of that state first. Attach has to come before CompareWith,
 * since the comparison, the document and the display mode are all reached through editor_.
 */
#include "diffview/CompareForm.h"

#include "compare/ComparedFile.h"
#include "compare/Comparison.h"
#include "document/Document.h"
#include "document/FileBlockSource.h"
#include "editor/CompareCommands.h"
#include "editor/Form1.h"
#include "editor/TextForms.h"
#include "platform/CheckBox.h"
#include "platform/Clipboard.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>

// What the comparison behind the window has found and not yet shown, and how far it has come.
struct TCompareForm::Found {
    // Guards differences alone; done and total are atomics, read and written without it.
    std::mutex mutex;
    std::vector<Difference> differences;
    std::atomic<int64_t> done{0};
    // Starts at 1, and is never set lower, so that the progress display has no zero maximum.
    std::atomic<int64_t> total{1};
};

namespace {

// The list shows the first differences only; Copy Differences and the steps go through all.
constexpr size_t kListed = 10000;
// The most differences the window keeps; a comparison that finds more stops there.
constexpr size_t kMostKept = 1000000;
// The side-by-side grids: places per row, rows shown, and the rows shown above a difference.
constexpr int kPlacesPerRow = 8;
constexpr int kRowsShown = 10;
constexpr int kRowsAbove = 2;
// Column 0 holds the row's offset and columns 1 to 8 the bytes, which leaves column 9 for the
// text.
constexpr int kTextCol = kPlacesPerRow + 1;

// A place's tint in each grid, by its kind: none, changed, only in the first, only in the second.
int TintOf(PlaceKind kind) {
    // The numbers have to agree with those given to SetTintWords in the constructor and in
    // CompareWith, or the words would name the wrong tint.
    switch (kind) {
    case PlaceKind::Same:
        return 0;
    case PlaceKind::Changed:
        return 1;
    case PlaceKind::OnlyInA:
        return 2;
    case PlaceKind::OnlyInB:
        break;
    }
    return 3;
}

std::string Hex(int64_t value) {
    // A 64-bit value takes at most 16 hex digits and the closing null, so 24 characters hold any;
    // 255 gives "FF".
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Bytes(int64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string BaseName(const std::string& path) {
    // "dir/a.bin" gives "a.bin"; a path without a slash comes back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file another program wrote to since it was opened is refused, though the bytes the
// comparison needs may all lie in the blocks already read.
void RefuseIfChanged(const Document& document) {
    const std::shared_ptr<const ByteSource> source = document.Source();
    // A document without a source, or whose source is not read from a file, has nothing on disk to
    // check and passes.
    const FileBlockSource* file = source ? source->File() : nullptr;
    if (file && file->Changed())
        throw SourceReadError(file->Path() + " has changed on disk since it was opened");
}

// Runs on the worker. Both files are checked before the comparison and again after it, since one
// may be written to while its blocks are being read; the error thrown then reaches the window
// through Ended.
void Compare(const Document& document, const ComparedFile& other, const CompareOptions& options,
             TCompareForm::Found& found, TBackgroundJob::TWorker& worker) {
    RefuseIfChanged(document);
    RefuseIfChanged(*other.document);
    // CompareDocuments is given this flag, and only tell sets it, so a cancel is noticed at the
    // next difference or progress report.
    std::atomic<bool> stopped{false};
    const auto tell = [&] {
        if (worker.Cancelled())
            stopped = true;
        // The window ignores the number passed here and reads done and total from found; the call
        // serves to get TakeFound run.
        worker.Progress(found.done.load());
    };
    CompareEvents events;
    events.found = [&](const Difference& difference) {
        {
            // The inner block releases the lock before tell reports, because TakeFound takes the
            // same mutex and a report made under it could leave the two waiting on each other.
            const std::lock_guard lock(found.mutex);
            found.differences.push_back(difference);
        }
        tell();
    };
    events.progress = [&](int64_t done, int64_t total) {
        found.done = done;
        found.total = std::max<int64_t>(total, 1);
        tell();
    };
    CompareDocuments(document, *other.document, options, events, stopped);
    RefuseIfChanged(document);
    RefuseIfChanged(*other.document);
}

} // namespace

TCompareForm::TCompareForm(TComponent* owner) : TForm(owner) {
    // Comes first, because the component pointers used below are bound while the description is
    // loaded.
    LoadDescription(":/forms/CompareForm.json", Handlers());
    const char* const headings[] = {"Kind", "In the first", "Length", "In the second", "Length"};
    for (int col = 0; col < 5; ++col)
        List1->SetCell(col, 0, headings[col]);
    for (TStringGrid* grid : {GridA, GridB}) {
        for (int col = 1; col <= kPlacesPerRow; ++col)
            grid->SetCell(col, 0, std::to_string(col - 1));
        grid->SetCell(kTextCol, 0, "String");
        // Tints 2 and 3 get their words in CompareWith, as they contain the files' names.
        grid->SetTintWords(1, "changed");
    }
    Status1->SetOnCancelProgress([this] {
        if (editor_ && running_) {
            // Only marks the stop and asks for it; running_ stays true until Ended, when the
            // worker's last finds have been taken.
            stopped_ = true;
            editor_->Comparing().CancelBehind();
        }
    });
}

TCompareForm::~TCompareForm() {
    if (!editor_)
        return;
    // The callbacks given to the editor hold this window's pointer, so they are taken back, and a
    // running comparison is ended, before the window goes. A window never attached has given none.
    editor_->Comparing().SetWindow(nullptr, nullptr);
    if (running_)
        editor_->Comparing().EndBehind();
}

THandlerTable TCompareForm::Handlers() {
    using namespace std::placeholders;
    // Wraps a plain one-argument member handler; the two events with other signatures are bound by
    // hand below.
    auto notify = [this](void (TCompareForm::*handler)(TObject*)) {
        return THandler(TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }));
    };
    return {
        {"NextDifference1Click", notify(&TCompareForm::NextDifference1Click)},
        {"PreviousDifference1Click", notify(&TCompareForm::PreviousDifference1Click)},
        {"CopyDifferences1Click", notify(&TCompareForm::CopyDifferences1Click)},
        {"TakeThisSide1Click", notify(&TCompareForm::TakeThisSide1Click)},
        {"Positional1Click", notify(&TCompareForm::Positional1Click)},
        {"Scroll1Change", notify(&TCompareForm::Scroll1Change)},
        {"List1SelectCell",
         TSelectCellEvent(std::bind(&TCompareForm::List1SelectCell, this, _1, _2, _3, _4))},
        {"FormActivate", notify(&TCompareForm::FormActivate)},
        {"FormCloseQuery",
         TCloseQueryEvent(std::bind(&TCompareForm::FormCloseQuery, this, _1, _2))},
    };
}

void TCompareForm::BindComponents() {
    BindField(CompareMenu, "CompareMenu");
    BindField(Differences1, "Differences1");
    BindField(NextDifference1, "NextDifference1");
    BindField(PreviousDifference1, "PreviousDifference1");
    BindField(CopyDifferences1, "CopyDifferences1");
    BindField(TakeThisSide1, "TakeThisSide1");
    BindField(Positional1, "Positional1");
    BindField(GridA, "GridA");
    BindField(GridB, "GridB");
    BindField(Scroll1, "Scroll1");
    BindField(List1, "List1");
    BindField(Status1, "Status1");
}

void TCompareForm::Attach(TForm1& editor) {
    editor_ = &editor;
    editor.Comparing().SetWindow([this](const TFilePath& path) { CompareWith(path); },
                                 [this](bool forward) { Step(forward); });
}

void TCompareForm::CompareWith(const TFilePath& path) {
    // Opened before any member changes, so a file that is refused leaves the earlier comparison
    // and its names as they were.
    auto other = std::make_shared<ComparedFile>(OpenComparedFile(path));
    other_ = std::move(other);
    nameA_ = BaseName(editor_->State().FileName().Display());
    nameB_ = BaseName(path.Display());
    // Two files of one name are told apart by their whole paths.
    if (nameA_ == nameB_) {
        nameA_ = editor_->State().FileName().Display();
        nameB_ = path.Display();
    }
    List1->SetCell(1, 0, "In " + nameA_);
    List1->SetCell(3, 0, "In " + nameB_);
    GridA->SetCell(0, 0, nameA_);
    GridB->SetCell(0, 0, nameB_);
    // Both grids get both wordings, since a gap on one side carries the tint of the bytes the
    // other side has there.
    for (TStringGrid* grid : {GridA, GridB}) {
        grid->SetTintWords(2, "only in " + nameA_);
        grid->SetTintWords(3, "only in " + nameB_);
    }
    Show();
    Start();
}

// Compares anew from the start: the same file unchanged is the same at once.
void TCompareForm::Start() {
    differences_.clear();
    current_ = -1;
    stopped_ = false;
    tooMany_ = false;
    // Remembered so that TakeThisSide1Click can tell whether the offsets found still fit the
    // document.
    compared_ = editor_->Comparing().DocumentVersion();
    ShowList(0);
    LayOut(0);
    // Edits not yet saved make even the same file worth comparing, as the document then may differ
    // from what is on disk.
    same_ = !editor_->Modified() && NamesFile(editor_->State().FileName(), *other_);
    if (same_) {
        ShowStatus();
        return;
    }
    // A new Found for each run: a worker of an earlier run still writes to its own, so its finds
    // cannot mix with these.
    found_ = std::make_shared<Found>();
    // Set before ShowStatus, which would otherwise take an empty list with nothing running for two
    // equal files.
    running_ = true;
    CompareOptions options;
    options.positional = Positional1->Checked();
    Status1->ShowProgress("Comparing %p%", 0, 1);
    ShowStatus();
    // The worker gets shared ownership of found and other and a copy of the options, so it needs
    // nothing from the window's fields, which may be replaced while it runs.
    editor_->Comparing().StartBehind(
        [found = found_, other = other_, options](const Document& document,
                                                  TBackgroundJob::TWorker& worker) {
            Compare(document, *other, options, *found, worker);
        },
        [this](int64_t) { TakeFound(); },
        [this](const std::exception_ptr& error) { Ended(error); });
}

void TCompareForm::TakeFound() {
    if (!found_)
        return;
    // The count before the new finds tells ShowList and LayOut where to go on: with 120 shown and
    // 30 taken, both start at index 120 and leave the earlier ones alone.
    const size_t shown = differences_.size();
    {
        const std::lock_guard lock(found_->mutex);
        differences_.insert(differences_.end(), found_->differences.begin(),
                            found_->differences.end());
        found_->differences.clear();
    }
    // Exactly 1,000,000 is still within the limit. The worker may report more before it notices
    // the cancel; those are cut off here again, and as the count then stays the same, nothing is
    // redrawn.
    if (differences_.size() > kMostKept) {
        differences_.resize(kMostKept);
        tooMany_ = true;
        if (running_) {
            stopped_ = true;
            editor_->Comparing().CancelBehind();
        }
    }
    if (running_)
        Status1->ShowProgress("Comparing %p%", found_->done.load(), found_->total.load());
    if (differences_.size() != shown) {
        ShowList(shown);
        LayOut(shown);
        ShowStatus();
    }
}

void TCompareForm::Ended(const std::exception_ptr& error) {
    // Differences found since the last report still lie in found_, so they are taken before the
    // run counts as over.
    TakeFound();
    running_ = false;
    // A failed run counts as stopped, so that one which found nothing is not shown as two equal
    // files.
    stopped_ = stopped_ || error != nullptr;
    Status1->HideProgress();
    ShowStatus();
    // Rethrown last, when the window's state and status are already settled.
    if (error)
        std::rethrow_exception(error);
}

void TCompareForm::ShowList(size_t from) {
    const size_t listed = std::min(differences_.size(), kListed);
    // The heading row plus at least one more: 3 differences give 4 rows, none gives 2, of which
    // the second is blanked below. The most is 10,001.
    const int rows = static_cast<int>(std::max<size_t>(listed, 1)) + 1;
    if (List1->RowCount() != rows)
        List1->SetRowCount(rows);
    if (listed == 0)
        for (int col = 0; col < List1->ColCount(); ++col)
            List1->SetCell(col, 1, "");
    // Once from has reached kListed the loop does nothing, and later differences only count in the
    // status.
    for (size_t i = from; i < listed; ++i) {
        const Difference& difference = differences_[i];
        const int row = static_cast<int>(i) + 1;
        List1->SetCell(0, row, KindWords(difference));
        List1->SetCell(1, row, Hex(difference.atA));
        List1->SetCell(2, row, std::to_string(difference.lengthA));
        List1->SetCell(3, row, Hex(difference.atB));
        List1->SetCell(4, row, std::to_string(difference.lengthB));
    }
}

std::string TCompareForm::KindWords(const Difference& difference) const {
    switch (difference.kind) {
    case DifferenceKind::Changed:
        return "changed";
    case DifferenceKind::Deleted:
        return "only in " + nameA_;
    case DifferenceKind::Inserted:
        break;
    }
    return "only in " + nameB_;
}

// Gives the offset in the first file, except for bytes only in the second, which have their place
// there. A change of 4 bytes into 6 at offset 31 reads "4 bytes changed to 6 at 1F".
std::string TCompareForm::Place(const Difference& difference) const {
    switch (difference.kind) {
    case DifferenceKind::Changed:
        if (difference.lengthA == difference.lengthB)
            return Bytes(difference.lengthA) + " changed at " + Hex(difference.atA);
        return Bytes(difference.lengthA) + " changed to " + std::to_string(difference.lengthB) +
               " at " + Hex(difference.atA);
    case DifferenceKind::Deleted:
        return Bytes(difference.lengthA) + " only in " + nameA_ + " at " + Hex(difference.atA);
    case DifferenceKind::Inserted:
        break;
    }
    return Bytes(difference.lengthB) + " only in " + nameB_ + " at " + Hex(difference.atB);
}

void TCompareForm::ShowStatus() {
    Status1->SetPanelText(0, StatusText());
}

std::string TCompareForm::StatusText() const {
    const size_t count = differences_.size();
    // Only a run that reached its end may call the files the same; one stopped early with no finds
    // falls through to "Stopped: 0 differences found".
    if (same_ || (!running_ && !stopped_ && count == 0))
        return "The files are the same.";
    const std::string counted =
        std::to_string(count) + (count == 1 ? " difference" : " differences");
    if (running_)
        return "Comparing: " + counted + " so far";
    // tooMany_ is asked first, because TakeFound sets stopped_ along with it when it cuts a
    // running comparison short.
    std::string text = tooMany_   ? "Stopped at " + counted + ", the most kept"
                       : stopped_ ? "Stopped: " + counted + " found"
                                  : counted;
    // current_ counts from 0 and the text from 1: index 4 among 12 shows "at 5 of 12".
    if (current_ >= 0)
        text += "; at " + std::to_string(current_ + 1) + " of " + std::to_string(count) + ": " +
                Place(differences_[static_cast<size_t>(current_)]);
    return text;
}

bool TCompareForm::Comparing() const {
    return running_;
}

// Shows one difference in the list, the main window, the grids and the status. index must be below
// differences_.size(); moveList is false when the list's own selection led here.
void TCompareForm::GoTo(size_t index, bool moveList) {
    // Set before the list is moved, so that List1SelectCell, if the selection raises it, sees the
    // index as current and does not call back in.
    current_ = static_cast<int64_t>(index);
    const Difference& difference = differences_[index];
    if (moveList && index < kListed)
        List1->SelectCell(List1->Col(), static_cast<int>(index) + 1);
    editor_->Comparing().ShowInDocument({difference.atA, difference.lengthA});
    // Place 100 lies in row 12, so the grids start at row 10 with two rows of context; near the
    // top the start is held at 0.
    Scroll1->SetPosition(std::max<int64_t>(layout_.PlaceOf(index) / kPlacesPerRow - kRowsAbove, 0));
    ShowStatus();
}

void TCompareForm::Step(bool forward) {
    if (differences_.empty())
        return;
    const int64_t last = static_cast<int64_t>(differences_.size()) - 1;
    // With no current difference, forward starts at the first and backward at the last. At either
    // end the step does nothing rather than wrap round.
    const int64_t next = current_ < 0 ? (forward ? 0 : last) : current_ + (forward ? 1 : -1);
    if (next < 0 || next > last)
        return;
    GoTo(static_cast<size_t>(next), true);
}

void TCompareForm::NextDifference1Click(TObject*) {
    Step(true);
}

void TCompareForm::PreviousDifference1Click(TObject*) {
    Step(false);
}

void TCompareForm::List1SelectCell(TObject*, int, int ARow, bool&) {
    const int64_t index = ARow - 1;
    // Turns away the heading row (index -1), the blank row of an empty list, and the difference
    // already current.
    if (index >= 0 && index < static_cast<int64_t>(differences_.size()) && index != current_)
        GoTo(static_cast<size_t>(index), false);
}

void TCompareForm::CopyDifferences1Click(TObject*) {
    std::string text;
    for (const Difference& difference : differences_)
        text += DifferenceLine(difference) + '\n';
    SetClipboardText(text);
}

// The other file's bytes of the current difference put in place of the document's, as one
// step; the comparison then runs again over the document as it now stands. Differences found in
// a document changed since are not taken: it is compared again first.
void TCompareForm::TakeThisSide1Click(TObject*) {
    if (running_ || current_ < 0 || !other_)
        return;
    if (editor_->Comparing().DocumentVersion() != compared_) {
        Start();
        return;
    }
    const Difference difference = differences_[static_cast<size_t>(current_)];
    std::vector<uint8_t> bytes(static_cast<size_t>(difference.lengthB));
    // Cut to the count actually read, so that a short read does not put the buffer's zeros into
    // the document.
    bytes.resize(other_->document->Read(difference.atB, bytes));
    editor_->Comparing().Take({difference.atA, difference.lengthA}, std::move(bytes));
    // A replacement of another length moves everything behind it (4 bytes replaced by 6 shift the
    // rest by 2), so the offsets in differences_ no longer hold.
    Start();
}

void TCompareForm::Positional1Click(TObject*) {
    // The box is read only when a run starts, so a change of it needs a new one; before the first
    // file is chosen there is nothing to restart.
    if (other_)
        Start();
}

void TCompareForm::FormCloseQuery(TObject*, bool&) {
    // The close is not held up for the worker: CanClose stays as it came, and the run is only
    // asked to stop.
    if (running_) {
        stopped_ = true;
        editor_->Comparing().CancelBehind();
    }
}

void TCompareForm::Scroll1Change(TObject*) {
    ShowRows(Scroll1->Position());
}

// The places as the differences found so far lay them out, those from from on added to the
// layout; the slider goes over their rows.
void TCompareForm::LayOut(size_t from) {
    if (from == 0) {
        const int64_t sizeA = editor_->State().FileImage().Size();
        const int64_t sizeB = other_ ? other_->document->Size() : 0;
        layout_ = AlignedLayout({}, sizeA, sizeB);
    }
    // from must be the number of differences already in the layout, as each is appended once and
    // in order.
    for (size_t i = from; i < differences_.size(); ++i)
        layout_.Append(differences_[i]);
    // Rounded up to whole rows: 17 places need 3, which makes the slider's highest position 2. An
    // empty layout gives 0.
    const int64_t rows = (layout_.Size() + kPlacesPerRow - 1) / kPlacesPerRow;
    Scroll1->SetMax(std::max<int64_t>(rows - 1, 0));
    // Drawn here directly, since the slider may stay where it is while the rows under it have
    // changed.
    ShowRows(Scroll1->Position());
}

void TCompareForm::ShowRows(int64_t row) {
    // The window can be activated before any file has been chosen.
    if (!other_)
        return;
    ShowSide(*GridA, editor_->State().FileImage().Doc(), row, true);
    ShowSide(*GridB, *other_->document, row, false);
}

// A gap shows as empty cells in the tint of what the other side has there; the offset column
// gives the row's first byte of this side.
void TCompareForm::ShowSide(TStringGrid& grid, const Document& document, int64_t row, bool first) {
    const TDisplayMode mode = editor_->DisplayMode();
    for (int r = 0; r < kRowsShown; ++r) {
        std::string text;
        // Stays -1 until the row's first byte of this side. If places 0 to 2 are a gap and place 3
        // holds offset 32, the column shows 32; a row that is all gap shows nothing.
        int64_t rowOffset = -1;
        for (int c = 0; c < kPlacesPerRow; ++c) {
            const int64_t place = (row + r) * kPlacesPerRow + c;
            AlignedPlace at;
            if (place < layout_.Size())
                at = layout_.At(place);
            const int64_t offset = first ? at.a : at.b;
            uint8_t byte = 0;
            // A negative offset is a gap. The read may also return 0, as the document can have
            // become shorter since the layout was made; that cell is left empty too.
            const bool shown = offset >= 0 && document.Read(offset, {&byte, 1}) == 1;
            if (shown && rowOffset < 0)
                rowOffset = offset;
            grid.SetCell(c + 1, r + 1, shown ? ByteText(byte, mode) : "");
            grid.SetCellTint(c + 1, r + 1, place < layout_.Size() ? TintOf(at.kind) : 0);
            // A space stands in for each missing byte, so that the characters stay in line with
            // their columns.
            text += shown ? TextColumnChar(byte) : ' ';
        }
        grid.SetCell(0, r + 1, rowOffset >= 0 ? OffsetText(rowOffset, mode) : "");
        grid.SetCell(kTextCol, r + 1, text);
    }
}

void TCompareForm::FormActivate(TObject*) {
    ShowRows(Scroll1->Position());
}
