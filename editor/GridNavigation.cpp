// Moving the page from the grid, by keys and the wheel, and writing a pending edit back before any
// page move, however it is started.
#include "editor/Form1.h"

#include "editor/ClipboardCommands.h"
#include "editor/PageGeometry.h"
#include "editor/PageMoves.h"
#include "editor/SelectionCommands.h"
#include "platform/Keys.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <algorithm>
#include <array>

namespace {

enum class GridMove { PageDown, PageUp, RowDown, RowUp, First, Last };

struct GridKey {
    uint16_t key;
    TShiftState shift;
    bool whileEditing; // also while the editor is open
    int onRow;         // only with the cursor on this row; 0: on any row, LastRow: on the last
    GridMove move;
};

// Keys the grid itself would spend on moving its cursor inside the page; the keys that the
// design leaves without effect (Down on the last row, Up on the first) move the page instead.
constexpr int LastRow = -1;

constexpr std::array<GridKey, 6> kGridKeys{{
    {VK_NEXT, 0, false, 0, GridMove::PageDown},
    {VK_PRIOR, 0, false, 0, GridMove::PageUp},
    {VK_HOME, ssCtrl, false, 0, GridMove::First},
    {VK_END, ssCtrl, false, 0, GridMove::Last},
    {VK_DOWN, 0, true, LastRow, GridMove::RowDown},
    {VK_UP, 0, true, 1, GridMove::RowUp},
}};

const GridKey* FindGridKey(uint16_t key, TShiftState shift, bool editing, int row, int lastRow) {
    for (const GridKey& entry : kGridKeys)
        if (entry.key == key && entry.shift == shift && (entry.whileEditing || !editing) &&
            (entry.onRow == 0 || entry.onRow == row || (entry.onRow == LastRow && row == lastRow)))
            return &entry;
    return nullptr;
}

} // namespace

// A page move never drops what the user typed: it is written back first, by the rules of leaving
// the cell; an error keeps the edit pending and the page where it is.
void TForm1::tr1Changing(TObject*) {
    WriteBackBeforeMove();
}

void TForm1::WriteBackBeforeMove() {
    if (PendingEditWouldChange())
        LeaveCell();
}

void TForm1::GridKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (selections_->KeyDown(Key, Shift) || clipboard_->KeyDown(Key, Shift)) {
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
        if (Shift == 0 && Grid->EditorOpen()) {
            Key = 0;
            WriteAndGoOn();
        }
        return;
    }
    const GridKey* entry =
        FindGridKey(Key, Shift, Grid->EditorOpen(), Grid->Row(), state_.Layout.RowsPerPage());
    if (!entry)
        return;
    Key = 0;
    switch (entry->move) {
    case GridMove::PageDown:
        MovePageKeepingCursor(PageStepped(state_.Layout.BytesPerPage()));
        break;
    case GridMove::PageUp:
        MovePageKeepingCursor(PageStepped(-state_.Layout.BytesPerPage()));
        break;
    case GridMove::First:
        MovePageKeepingCursor(0);
        break;
    case GridMove::Last:
        MovePageKeepingCursor(
            LastPageStart(state_.Layout, state_.PageStart, state_.FileImage().Size()));
        break;
    case GridMove::RowDown: // the cursor stays on its row and column, so it moves a row on
        (void)MovePageTo(PageStepped(state_.Layout.BytesPerRow()));
        break;
    case GridMove::RowUp:
        (void)MovePageTo(PageStepped(-state_.Layout.BytesPerRow()));
        break;
    }
}

// Enter in a cell's editor leaves the cell for the next byte, so the cell is written back as
// leaving it by a click does, with the same checks and messages (a typo keeps the editor open).
// After the page's last byte the page moves a row on; at the end of the file the cell is only
// written back.
void TForm1::WriteAndGoOn() {
    const int col = Grid->Col();
    const int row = Grid->Row();
    if (col < state_.Layout.BytesPerRow()) {
        (void)Grid->SelectCell(col + 1, row);
    } else if (row < state_.Layout.RowsPerPage()) {
        (void)Grid->SelectCell(1, row + 1);
    } else if (MovePageTo(PageStepped(state_.Layout.BytesPerRow()))) {
        (void)Grid->SelectCell(1, state_.Layout.RowsPerPage());
    } else {
        (void)FinishCellEdit();
    }
}

// A notch turned towards the user shows the next row.
void TForm1::GridMouseWheel(TObject*, TShiftState Shift, int WheelDelta, bool& Handled) {
    if (Shift != 0)
        return;
    Handled = true;
    MovePageKeepingCursor(
        PageStepped(-static_cast<int64_t>(WheelDelta / WHEEL_DELTA) * state_.Layout.BytesPerRow()));
}

int64_t TForm1::PageStepped(int64_t delta) const {
    return SteppedStart(tr1->Position(), delta, tr1->Min(), tr1->Max());
}

bool TForm1::MovePageTo(int64_t start) {
    start = std::clamp(start, tr1->Min(), tr1->Max());
    if (start == tr1->Position())
        return false;
    WriteBackBeforeMove();
    // What the editor held is in the image now, or was the byte already there.
    Grid->HideEditor();
    state_.EditPending = false;
    tr1->SetPosition(start);
    return true;
}

void TForm1::MovePageKeepingCursor(int64_t start) {
    const CellPlace cursor{Grid->Col(), Grid->Row()};
    const int64_t from = state_.PageStart;
    if (!MovePageTo(start))
        return;
    if (const auto place = PlaceAfterMove(state_.Layout, cursor, from, state_.PageStart))
        Grid->SelectCell(place->col, place->row);
}
