// Selecting bytes: Shift with the navigation keys, Shift+click and a drag over the byte cells or
// the text column, Select All, and a hit of a search; Escape or a plain click or key clears it.
#include "editor/SelectionCommands.h"

#include "document/Document.h"
#include "editor/CursorPlace.h"
#include "editor/FindCommands.h"
#include "editor/Form1.h"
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

THandlerTable SelectionCommands::Handlers() {
    const auto mouse =
        [this](void (SelectionCommands::*handler)(TObject*, TMouseButton, TShiftState, int, int)) {
            return THandler(
                TMouseEvent([this, handler](TObject* s, TMouseButton b, TShiftState t, int x,
                                            int y) { (this->*handler)(s, b, t, x, y); }));
        };
    return {
        {"SelectAll1Click", TNotifyEvent([this](TObject* s) { SelectAll1Click(s); })},
        {"GridMouseDown", mouse(&SelectionCommands::GridMouseDown)},
        {"GridMouseMove", mouse(&SelectionCommands::GridMouseMove)},
        {"GridMouseUp", mouse(&SelectionCommands::GridMouseUp)},
    };
}

WindowState& SelectionCommands::State() const {
    return window_.State();
}

// The keys that select take the key from the grid; a plain navigation key clears the selection
// and moves the cursor as it always did.
bool SelectionCommands::KeyDown(uint16_t key, TShiftState shift) {
    if (window_.Grid->EditorOpen())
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
        const int64_t from = window_.CursorOffset();
        const int64_t to = entry.end < 0 ? 0
                           : entry.end > 0
                               ? std::max<int64_t>(State().FileImage().Size() - 1, 0)
                               : std::max<int64_t>(from + StepBytes(entry, State().Layout), 0);
        PutCursorOn(to);
        selection_.Extend(from, window_.CursorOffset());
        ShowSelection();
        AnnounceSelection();
        return true;
    }
    if (IsNavigationKey(key) && selection_.Any())
        ClearSelection();
    return false;
}

void SelectionCommands::PutCursorOn(int64_t offset) {
    const PageLayout& layout = State().Layout;
    const int64_t start = State().PageStart;
    if (offset < start)
        (void)window_.MovePageTo(layout.RowStart(start, offset));
    else if (offset >= start + layout.BytesPerPage())
        (void)window_.MovePageTo(layout.RowStart(start, offset) -
                                 int64_t{layout.RowsPerPage() - 1} * layout.BytesPerRow());
    if (const auto place = PlaceOfOffset(layout, State().PageStart, offset))
        window_.Grid->SelectCell(place->col, place->row);
}

void SelectionCommands::SelectAll1Click(TObject*) {
    selection_.Select({0, State().FileImage().Size()});
    ShowSelection();
    AnnounceSelection();
}

// Said to a screen reader as the status bar shows it, the whole text.
void SelectionCommands::AnnounceSelection() {
    const ByteRange selected = selection_.Range();
    if (!selected.Empty())
        Announce(SelectionForms(selected).front());
}

void SelectionCommands::ShowSelected(ByteRange range) {
    selection_.Select(range);
    ShowSelection();
    window_.Finding().KeepDialogsClear(range);
}

void SelectionCommands::ClearSelection() {
    selection_.Clear();
    ShowSelection();
}

void SelectionCommands::ShowSelection() {
    window_.Redraw();
}

// The byte under X, Y of the grid: a byte cell's own, or in the text column the one under its
// character; nothing over the offsets, the headers or outside the page's rows.
std::optional<int64_t> SelectionCommands::OffsetAt(int X, int Y) const {
    int col = 0;
    int row = 0;
    if (!window_.Grid->MouseToCell(X, Y, col, row) || row < 1 ||
        row > State().Layout.RowsPerPage() || col < 1)
        return std::nullopt;
    if (col == State().Layout.TextCol())
        col = 1 + std::min(window_.Grid->CharAt(col, row, X), State().Layout.BytesPerRow() - 1);
    return State().Layout.CellOffset(State().PageStart, col, row);
}

void SelectionCommands::GridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X,
                                      int Y) {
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
void SelectionCommands::GridMouseMove(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (!dragAnchor_)
        return;
    int64_t reach = 0;
    if (Y < 0 || Y >= window_.Grid->ClientHeight()) {
        const bool down = Y >= 0;
        (void)window_.MovePageTo(window_.PageStepped(down ? State().Layout.BytesPerRow()
                                                          : -State().Layout.BytesPerRow()));
        const int row = down ? State().Layout.RowsPerPage() : 1;
        reach = State().Layout.CellOffset(
            State().PageStart, std::min(window_.Grid->Col(), State().Layout.BytesPerRow()), row);
    } else if (const std::optional<int64_t> offset = OffsetAt(X, Y)) {
        reach = *offset;
    } else {
        return;
    }
    reach = std::min(reach, State().FileImage().Size() - 1);
    if (reach < 0 || (reach == *dragAnchor_ && !selection_.Any()))
        return;
    PutCursorOn(reach); // what is typed next goes where the drag ended
    selection_.Extend(*dragAnchor_, reach);
    ShowSelection();
}

void SelectionCommands::GridMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    if (dragAnchor_ && selection_.Any())
        AnnounceSelection();
    dragAnchor_.reset();
}
