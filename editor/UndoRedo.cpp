#include "editor/Form1.h"

#include "document/Document.h"
#include "editor/InsertDeleteCommands.h"
#include "editor/PageGeometry.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <algorithm>

void TForm1::Undo1Click(TObject*) {
    if (work_.Deferred([this] { Undo1Click(nullptr); }))
        return;
    if (FinishCellEdit() && state_.FileImage().Doc().CanUndo()) {
        const bool typedGrowth = state_.File->Steps().Undone();
        ShowStep(state_.FileImage().Doc().Undo(), typedGrowth);
    }
}

void TForm1::Redo1Click(TObject*) {
    if (work_.Deferred([this] { Redo1Click(nullptr); }))
        return;
    if (FinishCellEdit() && state_.FileImage().Doc().CanRedo()) {
        const bool typedGrowth = state_.File->Steps().Redone();
        ShowStep(state_.FileImage().Doc().Redo(), typedGrowth);
    }
}

// A cell edit under way is written back first, as leaving the cell would, so that what was typed
// is the step that Undo takes back; a refused value stops the command. The editor then closes:
// its cell may lie past the end once a growth is taken back.
bool TForm1::FinishCellEdit() {
    if (state_.EditPending && !WriteBack())
        return false;
    Grid->HideEditor();
    state_.EditPending = false;
    return true;
}

// The page moves, through the slider, only when the step's byte is not on it, and keeps its rows
// where it can; the slider's change handler then draws the changed image. The cell cursor goes
// onto the step's last byte, the one a write-back wrote. A step that changed the length, other
// than growth by typing past the end, has the length panel and the slider's range follow, the
// selection and the last hit following their bytes.
void TForm1::ShowStep(const DocumentChange& step, bool typedGrowth) {
    const int64_t offset =
        step.at + std::max<int64_t>(std::max(step.removed, step.inserted), 1) - 1;
    if (step.SizeDelta() != 0 && !typedGrowth) {
        insertDelete_->FollowChange(step);
        insertDelete_->ShowLength();
    }
    UpdateUndoItems();
    const int64_t pageStart = state_.PageStart;
    if (offset < pageStart || offset >= pageStart + state_.Layout.BytesPerPage())
        tr1->SetPosition(state_.Layout.RowStart(pageStart, offset));
    if (state_.PageStart == pageStart)
        CitescDinStream();
    const int64_t place = offset - state_.PageStart;
    if (place >= 0 && place < state_.Layout.BytesPerPage())
        Grid->SelectCell(1 + static_cast<int>(place % state_.Layout.BytesPerRow()),
                         1 + static_cast<int>(place / state_.Layout.BytesPerRow()));
}

void TForm1::UpdateUndoItems() {
    Undo1->SetEnabled(state_.FileImage().Doc().CanUndo());
    Redo1->SetEnabled(state_.FileImage().Doc().CanRedo());
}
