// Selecting bytes: Shift with the navigation keys, Shift+click and a drag over the byte cells or
// the text column, Select All, and a hit of a search; Escape or a plain click or key clears it.
#include "editor/Form1.h"

#include "document/Document.h"
#include "editor/CursorPlace.h"
#include "editor/PageGeometry.h"
#include "editor/PageMoves.h"
#include "platform/Announce.h"
#include "platform/Keys.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <algorithm>
#include <array>

namespace {

enum class StepUnit { Byte, Row, Page };

struct SelectKey {
    uint16_t key;
    TShiftState shift;
    int step;      // units the cursor moves; 0 with ends set
    StepUnit unit; // of the page's layout
    int end;       // -1: to the first byte, 1: to the last, 0: by step
};

constexpr std::array<SelectKey, 8> kSelectKeys{{
    {VK_LEFT, ssShift, -1, StepUnit::Byte, 0},
    {VK_RIGHT, ssShift, 1, StepUnit::Byte, 0},
    {VK_UP, ssShift, -1, StepUnit::Row, 0},
    {VK_DOWN, ssShift, 1, StepUnit::Row, 0},
    {VK_PRIOR, ssShift, -1, StepUnit::Page, 0},
    {VK_NEXT, ssShift, 1, StepUnit::Page, 0},
    {VK_HOME, ssShift | ssCtrl, 0, StepUnit::Byte, -1},
    {VK_END, ssShift | ssCtrl, 0, StepUnit::Byte, 1},
}};

int64_t StepBytes(const SelectKey& entry, const PageLayout& layout) {
    const int unit = entry.unit == StepUnit::Row    ? layout.BytesPerRow()
                     : entry.unit == StepUnit::Page ? layout.BytesPerPage()
                                                    : 1;
    return static_cast<int64_t>(entry.step) * unit;
}

bool IsNavigationKey(uint16_t key) {
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_PRIOR ||
           key == VK_NEXT || key == VK_HOME || key == VK_END;
}

} // namespace

// The keys that select take the key from the grid; a plain navigation key clears the selection
// and moves the cursor as it always did.
bool TForm1::SelectionKeyDown(uint16_t key, TShiftState shift) {
    if (Grid->EditorOpen())
        return false;
    if (key == VK_ESCAPE && selection_.Any()) {
        ClearSelection();
        return true;
    }
    for (const SelectKey& entry : kSelectKeys) {
        if (entry.key != key || entry.shift != shift)
            continue;
        // The cursor moves as the plain key moves it, over the cells past the end too (an empty
        // image has only those); what exists of the bytes it passes is selected.
        const int64_t from = CursorOffset();
        const int64_t to = entry.end < 0 ? 0
                           : entry.end > 0
                               ? std::max<int64_t>(state_.FileImage().Size() - 1, 0)
                               : std::max<int64_t>(from + StepBytes(entry, state_.Layout), 0);
        PutCursorOn(to);
        selection_.Extend(from, CursorOffset());
        ShowSelection();
        AnnounceSelection();
        return true;
    }
    if (IsNavigationKey(key) && selection_.Any())
        ClearSelection();
    return false;
}

// The page moves by whole rows, just far enough to show the byte, through the slider.
void TForm1::PutCursorOn(int64_t offset) {
    const int64_t start = state_.PageStart;
    if (offset < start)
        (void)MovePageTo(state_.Layout.RowStart(start, offset));
    else if (offset >= start + state_.Layout.BytesPerPage())
        (void)MovePageTo(state_.Layout.RowStart(start, offset) -
                         (state_.Layout.RowsPerPage() - 1) * state_.Layout.BytesPerRow());
    if (const auto place = PlaceOfOffset(state_.Layout, state_.PageStart, offset))
        Grid->SelectCell(place->col, place->row);
}

void TForm1::SelectAll1Click(TObject*) {
    selection_.Select({0, state_.FileImage().Size()});
    ShowSelection();
    AnnounceSelection();
}

// Said to a screen reader as the status bar shows it, the whole text.
void TForm1::AnnounceSelection() {
    const ByteRange selected = selection_.Range();
    if (!selected.Empty())
        Announce(SelectionForms(selected).front());
}

void TForm1::ShowSelected(ByteRange range) {
    selection_.Select(range);
    ShowSelection();
    KeepDialogsClear(range);
}

// A search window shown over the page is moved off the rows of the hit it found.
void TForm1::KeepDialogsClear(ByteRange hit) {
    const int64_t first = hit.start - state_.PageStart;
    const int64_t last =
        std::min<int64_t>(hit.End() - 1 - state_.PageStart, state_.Layout.BytesPerPage() - 1);
    if (hit.Empty() || first < 0 || first >= state_.Layout.BytesPerPage())
        return;
    const auto [top, bottom] =
        Grid->RowsOnScreen(1 + static_cast<int>(first / state_.Layout.BytesPerRow()),
                           1 + static_cast<int>(last / state_.Layout.BytesPerRow()));
    for (TForm* dialog : {searchDialog_, findBytesDialog_})
        if (dialog && dialog->Showing())
            dialog->KeepClearOf(top, bottom);
}

void TForm1::ClearSelection() {
    selection_.Clear();
    ShowSelection();
}

void TForm1::ShowSelection() {
    state_.FileImage().SetPosition(state_.PageStart);
    CitescDinStream();
}

// The byte under X, Y of the grid: a byte cell's own, or in the text column the one under its
// character; nothing over the offsets, the headers or outside the page's rows.
std::optional<int64_t> TForm1::OffsetAt(int X, int Y) const {
    int col = 0;
    int row = 0;
    if (!Grid->MouseToCell(X, Y, col, row) || row < 1 || row > state_.Layout.RowsPerPage() ||
        col < 1)
        return std::nullopt;
    if (col == state_.Layout.TextCol())
        col = 1 + std::min(Grid->CharAt(col, row, X), state_.Layout.BytesPerRow() - 1);
    return state_.Layout.CellOffset(state_.PageStart, col, row);
}

void TForm1::GridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != TMouseButton::mbLeft)
        return;
    const std::optional<int64_t> offset = OffsetAt(X, Y);
    dragAnchor_.reset();
    if (!offset)
        return;
    if (Shift & ssShift) {
        selection_.Extend(cursorBefore_, *offset);
        ShowSelection();
        AnnounceSelection();
        return;
    }
    dragAnchor_ = offset;
    if (selection_.Any())
        ClearSelection();
}

// Past the grid's top or bottom edge the page moves a row at a time, the selection following.
void TForm1::GridMouseMove(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (!dragAnchor_)
        return;
    int64_t reach = 0;
    if (Y < 0 || Y >= Grid->ClientHeight()) {
        const bool down = Y >= 0;
        (void)MovePageTo(
            PageStepped(down ? state_.Layout.BytesPerRow() : -state_.Layout.BytesPerRow()));
        const int row = down ? state_.Layout.RowsPerPage() : 1;
        reach = state_.Layout.CellOffset(state_.PageStart,
                                         std::min(Grid->Col(), state_.Layout.BytesPerRow()), row);
    } else if (const std::optional<int64_t> offset = OffsetAt(X, Y)) {
        reach = *offset;
    } else {
        return;
    }
    reach = std::min(reach, state_.FileImage().Size() - 1);
    if (reach < 0 || (reach == *dragAnchor_ && !selection_.Any()))
        return;
    PutCursorOn(reach); // what is typed next goes where the drag ended
    selection_.Extend(*dragAnchor_, reach);
    ShowSelection();
}

void TForm1::GridMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    if (dragAnchor_ && selection_.Any())
        AnnounceSelection();
    dragAnchor_.reset();
}
