// Find Bytes and find again (F3, Shift+F3): searches that go on from the last hit or from the cell
// cursor, beside the designed Search, which keeps its own start.
#include "editor/Form1.h"

#include "editor/PageGeometry.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "search/PatternSearch.h"

#include <algorithm>

namespace {
std::span<const uint8_t> BytesOf(const TMemoryStream& image) {
    return {image.Memory(), static_cast<size_t>(image.Size())};
}
} // namespace

void TForm1::FindBytes1Click(TObject*) {
    if (Waits([this] { FindBytes1Click(nullptr); }))
        return;
    if (findBytesDialog_)
        findBytesDialog_->ShowModal();
}

void TForm1::FindNext1Click(TObject*) {
    if (!Waits([this] { FindNext1Click(nullptr); }))
        FindAgain(true);
}

void TForm1::FindPrevious1Click(TObject*) {
    if (!Waits([this] { FindPrevious1Click(nullptr); }))
        FindAgain(false);
}

// With nothing searched yet there is nothing to go on with: Search asks for a text.
void TForm1::FindAgain(bool forward) {
    if (!lastSearch_.Any()) {
        Search1Click(Search1);
        return;
    }
    if (!FinishCellEdit())
        return;
    const auto image = BytesOf(*state_.FileImage);
    ShowFound(forward ? lastSearch_.Next(image, CursorOffset())
                      : lastSearch_.Previous(image, CursorOffset()));
}

void TForm1::FindPatternFromCursor(const BytePattern& pattern, bool forward) {
    if (!FinishCellEdit())
        return;
    const auto image = BytesOf(*state_.FileImage);
    const int64_t cursor = CursorOffset();
    const auto hit = forward ? FindPatternForward(image, cursor + 1, pattern)
                             : FindPatternBackward(image, cursor, pattern);
    lastSearch_.SearchedPattern(pattern, hit);
    ShowFound(hit);
}

int64_t TForm1::CursorOffset() const {
    return CellOffset(state_.PageStart, std::min(Grid->Col(), BytesPerRow), Grid->Row());
}

// The hit's page comes through the slider, as every move does.
void TForm1::ShowFound(std::optional<int64_t> hit) {
    if (!hit) {
        ShowMessage("Not found.");
        return;
    }
    tr1->SetPosition(*hit);
    Grid->SelectCell(1, 1);
}
