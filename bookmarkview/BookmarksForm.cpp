/*
 * Shows the editor's bookmarks in a grid and passes the user's edits, jumps and removals back to
 * it. The form holds no bookmarks of its own: Refresh copies the list into the cells and notes
 * each row's id in ids_, and the handlers turn a row back into a bookmark through IdAt. Attach
 * must come first, as it sets editor_ and registers the callbacks that show and refresh the form.
 * While WriteEdit stores a change, writing_ holds back the list's callback, and one Refresh
 * follows.
 */
#include "bookmarkview/BookmarksForm.h"

#include "editor/BookmarkCommands.h"
#include "editor/Form1.h"
#include "platform/Keys.h"
#include "platform/Label.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int MarkOffsetCol = 0;
constexpr int MarkLengthCol = 1;
constexpr int MarkNameCol = 2;
constexpr int MarkNoteCol = 3;

// For offset 255 it gives "FF", or "FF past the end" when the bookmark's place is PastEnd. The
// buffer has room for the 16 digits of a 64-bit value.
std::string OffsetShown(const Bookmark& mark) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(mark.offset));
    switch (mark.place) {
    case BookmarkPlace::Placed:
        return hex;
    case BookmarkPlace::NotFound:
        return std::string(hex) + " not found";
    case BookmarkPlace::PastEnd:
        return std::string(hex) + " past the end";
    }
    return hex;
}
} // namespace

TBookmarksForm::TBookmarksForm(TComponent* owner) : TForm(owner) {
    // List1 is used right after this, so it has to be bound by the time the call returns.
    LoadDescription(":/forms/BookmarksForm.json", Handlers());
    List1->SetCell(MarkOffsetCol, 0, "Offset");
    List1->SetCell(MarkLengthCol, 0, "Length");
    List1->SetCell(MarkNameCol, 0, "Name");
    List1->SetCell(MarkNoteCol, 0, "Note");
    // A screen reader hears which bookmark and which of its columns a cell is.
    List1->SetCellPlacer(
        [this](int col, int row) {
            // No text for the heading row, for the blank row of an empty list, or for the offset
            // itself, which would only name itself. A name cell whose row shows 1F0 gives "Name of
            // 1F0".
            if (row < 1 || row > static_cast<int>(ids_.size()) || col == MarkOffsetCol)
                return std::string();
            return List1->Cell(col, 0) + " of " + List1->Cell(MarkOffsetCol, row);
        },
        ", ");
    List1->SetCellNamer([this](int col, int row) {
        return row >= 1 && row <= static_cast<int>(ids_.size())
                   ? List1->Cell(col, 0) + " of the bookmark at " + List1->Cell(MarkOffsetCol, row)
                   : std::string();
    });
}

TBookmarksForm::~TBookmarksForm() {
    Detach();
}

// The callbacks hold this form's address, so they must be gone before it is destroyed. The editor
// must still exist when this runs.
void TBookmarksForm::Detach() {
    if (editor_) {
        editor_->Bookmarks().SetWindow(nullptr);
        editor_->Bookmarks().SetOnListChanged(nullptr);
    }
}

THandlerTable TBookmarksForm::Handlers() {
    using namespace std::placeholders;
    return {
        {"List1GetEditText",
         TGetEditEvent(std::bind(&TBookmarksForm::List1GetEditText, this, _1, _2, _3, _4))},
        {"List1SelectCell",
         TSelectCellEvent(std::bind(&TBookmarksForm::List1SelectCell, this, _1, _2, _3, _4))},
        {"List1KeyDown", TKeyEvent(std::bind(&TBookmarksForm::List1KeyDown, this, _1, _2, _3))},
        {"List1DblClick", TNotifyEvent(std::bind(&TBookmarksForm::List1DblClick, this, _1))},
    };
}

void TBookmarksForm::BindComponents() {
    BindField(Note1, "Note1");
    BindField(List1, "List1");
}

void TBookmarksForm::Attach(TForm1& editor) {
    // Lets go of the former editor first; otherwise its callbacks would go on calling this form.
    Detach();
    editor_ = &editor;
    editor.Bookmarks().SetWindow([this] { ShowBookmarks(); });
    editor.Bookmarks().SetOnListChanged([this] {
        if (Showing() && !writing_)
            Refresh();
    });
}

// The first time it shows beside the main window, never over it where the screen has room.
void TBookmarksForm::ShowBookmarks() {
    // placed_ is set once, so a window the user has moved is not put back beside the editor at a
    // later showing.
    if (!placed_ && editor_) {
        placed_ = true;
        PlaceBeside(*editor_);
    }
    Show();
    Refresh();
}

// Row r shows the bookmark whose id is ids_[r - 1], row 0 being the headings; both are rebuilt
// here together so that they agree.
void TBookmarksForm::Refresh() {
    if (!editor_)
        return;
    const std::vector<Bookmark>& marks = editor_->Bookmarks().List().All();
    ids_.clear();
    // At least one row stays under the headings: no bookmarks give 2 rows, three give 4. The spare
    // row is blanked at the end and has no id.
    List1->SetRowCount(static_cast<int>(std::max<size_t>(marks.size(), 1)) + 1);
    for (size_t i = 0; i < marks.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        ids_.push_back(marks[i].id);
        // A name or a note being typed stays as it is typed.
        const bool typing = List1->EditorOpen() && List1->Row() == row;
        List1->SetCell(MarkOffsetCol, row, OffsetShown(marks[i]));
        List1->SetCell(MarkLengthCol, row, std::to_string(marks[i].length));
        if (!typing || List1->Col() != MarkNameCol)
            List1->SetCell(MarkNameCol, row, marks[i].name);
        if (!typing || List1->Col() != MarkNoteCol)
            List1->SetCell(MarkNoteCol, row, marks[i].note);
    }
    if (marks.empty())
        for (int col = MarkOffsetCol; col <= MarkNoteCol; ++col)
            List1->SetCell(col, 1, "");
}

// Gives 0 for the headings, the blank row or a row out of range; callers take 0 as no bookmark.
uint64_t TBookmarksForm::IdAt(int row) const {
    return row >= 1 && row <= static_cast<int>(ids_.size()) ? ids_[static_cast<size_t>(row - 1)]
                                                            : 0;
}

void TBookmarksForm::List1GetEditText(TObject*, int, int, std::string&) {}

// What was typed over a name or a note is kept; the length is the bookmark's bytes' own.
void TBookmarksForm::WriteEdit() {
    if (!List1->EditorOpen() || !editor_)
        return;
    // The cell and its text are read before the editor is hidden, and the id before Refresh
    // rebuilds ids_.
    const int col = List1->Col();
    const int row = List1->Row();
    const std::string typed = List1->EditorText();
    List1->HideEditor();
    const uint64_t id = IdAt(row);
    // A list change reported during the edit would otherwise refresh the grid in the middle of it.
    writing_ = true;
    if (id && col == MarkNameCol)
        editor_->Bookmarks().Rename(id, typed);
    else if (id && col == MarkNoteCol)
        editor_->Bookmarks().SetNote(id, typed);
    else if (id && col == MarkLengthCol && typed != List1->Cell(MarkLengthCol, row))
        ShowMessage("A bookmark's length is that of the bytes it was added on.");
    writing_ = false;
    Refresh();
}

// Moving to another cell stores the open edit. WriteEdit takes the target from the grid's Row and
// Col, so they must still name the edited cell at this point.
void TBookmarksForm::List1SelectCell(TObject*, int, int, bool&) {
    WriteEdit();
}

// Return stores an open edit, or else goes to the row's bookmark. Keys pressed with a modifier are
// left alone.
void TBookmarksForm::List1KeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Shift != 0 || !editor_)
        return;
    if (Key == VK_RETURN) {
        Key = 0;
        if (List1->EditorOpen())
            WriteEdit();
        else if (const uint64_t id = IdAt(List1->Row()))
            editor_->Bookmarks().GoTo(id);
    } else if (Key == VK_DELETE && !List1->EditorOpen()) {
        // Reached only with no editor open, so that Delete while typing stays with the text and
        // does not remove the bookmark.
        Key = 0;
        if (const uint64_t id = IdAt(List1->Row()))
            editor_->Bookmarks().Remove(id);
        Refresh();
    }
}

void TBookmarksForm::List1DblClick(TObject*) {
    if (const uint64_t id = IdAt(List1->Row()); id && editor_)
        editor_->Bookmarks().GoTo(id);
}
