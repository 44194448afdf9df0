#include "editor/Form1.h"

#include "appinfo/AppInfo.h"
#include "document/ByteSource.h"
#include "document/Document.h"
#include "editor/CellValue.h"
#include "editor/EncodingCommands.h"
#include "editor/InsertDeleteCommands.h"
#include "editor/PageGeometry.h"
#include "editor/SelectionCommands.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"
#include "storage/Exceptions.h"

#include <cstdlib>
#include <memory>
#include <new>

// What the editor is loaded with is the cell as drawn (or as pasted, which Paste then says).
void TForm1::GridGetEditText(TObject*, int ACol, int ARow, std::string&) {
    if (state_.Layout.IsByteCell(ACol, ARow))
        state_.EditPending = true;
    state_.EditCol = ACol;
    state_.EditRow = ARow;
    state_.EditTyped = false;
}

void TForm1::GridSelectCell(TObject*, int ACol, int ARow, bool&) {
    selections_->CursorLeaving(CursorOffset());
    LeaveCell();
    ShowCursorPlace(ACol, ARow);
}

void TForm1::GridExit(TObject*) {
    LeaveClosingCell();
}

// An error in the write-back leaves the edit pending, and the grid on its cell. A refused value
// does not stay in view once the editor closes: the cell shows the document's byte again.
void TForm1::LeaveCell() {
    if (state_.EditPending && !WriteBack())
        Redraw();
    state_.EditPending = false;
}

// The cell's editor closes after this, so a text that cannot be written is dropped with its error:
// the cell shows the document's byte, and no later move repeats the error.
void TForm1::LeaveClosingCell() {
    try {
        LeaveCell();
    } catch (...) {
        Redraw();
        state_.EditPending = false;
        throw;
    }
}

void TForm1::ScriuInStream() {
    (void)WriteBack();
}

bool TForm1::CellTyped() const {
    return state_.EditTyped || Grid->CellEdited();
}

CellValue TForm1::PendingValue(int64_t offset) {
    const std::string& text = Grid->Cell(state_.EditCol, state_.EditRow);
    if (encodings_->Chosen() && DisplayMode() == TDisplayMode::Char && !text.empty())
        return encodings_->CharValue(text);
    return ReadCellValue(text, DisplayMode(), offset >= state_.FileImage().Size(),
                         [this](const std::string& hex) { return About->ConvertBase(hex, 1); });
}

// An editor left with the text it was loaded with writes nothing, in either mode: in insert mode
// only what the user typed goes in.
bool TForm1::WriteBack() {
    if (!CellTyped())
        return true;
    const int64_t offset =
        state_.Layout.CellOffset(state_.PageStart, state_.EditCol, state_.EditRow);
    const CellValue value = PendingValue(offset);
    if (value.kind == CellValue::Kind::OutOfRange) {
        ShowMessage("0..255");
        return false;
    }
    if (value.kind == CellValue::Kind::Unwritable) {
        encodings_->RefuseUnwritable(value);
        return false;
    }
    if (value.kind == CellValue::Kind::Nothing)
        return true;
    if (Busy()) {
        // The image is being read or written: the byte goes in once that is done.
        work_.waiting.AddEdit([this, offset, byte = value.byte, file = state_.File->Serial()] {
            if (file == state_.File->Serial())
                StoreByte(offset, byte);
        });
        work_.ShowWaiting();
        return true;
    }
    StoreByte(offset, value.byte);
    return true;
}

namespace {
// Appends zeros up to offset and byte at it, as one step. The zeros are asked of the system
// without a throwing allocation, so that a growth far past the end is refused as the image's own
// growth was.
void GrowTo(Document& document, int64_t offset, uint8_t byte) {
    const auto count = static_cast<size_t>(offset - document.Size() + 1);
    std::unique_ptr<uint8_t, decltype(&std::free)> grown(
        static_cast<uint8_t*>(std::calloc(count, 1)), &std::free);
    if (!grown)
        throw EOutOfMemory();
    grown.get()[count - 1] = byte;
    document.Replace({document.Size(), 0}, {grown.get(), count});
}
} // namespace

// Writing the byte already there is no step; a byte at or past the end grows the image to cover
// it, the gap filled with zeros, as one step. In insert mode the byte goes in before the cell's
// own, and the length follows; the cursor stays where the user put it, so typing on inserts in
// order.
void TForm1::StoreByte(int64_t offset, uint8_t byte) {
    const PlacedDocument image = state_.FileImage();
    Document& document = image.Doc();
    const int64_t size = document.Size();
    try {
        if (InsertMode() && offset <= size) {
            insertDelete_->FollowChange(document.Replace({offset, 0}, {&byte, 1}));
            state_.File->Steps().Made(false);
            insertDelete_->ShowLength();
        } else if (offset >= size) {
            GrowTo(document, offset, byte);
            state_.File->Steps().Made(!InsertMode());
            if (InsertMode())
                insertDelete_->ShowLength();
        } else if (image.ByteAt(offset) != byte) {
            document.Replace({offset, 1}, {&byte, 1});
            state_.File->Steps().Made(false);
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    image.SetPosition(state_.PageStart);
    UpdateUndoItems();
    CitescDinStream();
}

bool TForm1::PendingEditWouldChange() {
    if (!state_.EditPending || !CellTyped())
        return false;
    const int64_t offset =
        state_.Layout.CellOffset(state_.PageStart, state_.EditCol, state_.EditRow);
    try {
        const CellValue value = PendingValue(offset);
        if (value.kind != CellValue::Kind::Byte)
            return value.kind != CellValue::Kind::Nothing; // typed, but not yet accepted
        return InsertMode() || offset >= state_.FileImage().Size() ||
               state_.FileImage().ByteAt(offset) != value.byte;
    } catch (const EConvertError&) {
        return true;
    } catch (const SourceReadError&) {
        return true; // the byte it would replace cannot be read: taken for a change
    }
}

void TForm1::Copy1Click(TObject*) {
    state_.CellClipboard = Grid->EditorText();
}

// Into an open editor the text goes as typed; onto a byte cell without one it is written back at
// once, as leaving the cell would write it, so that the cell never shows a byte the image lacks.
// With nothing copied nothing changes; a text that is no byte writes nothing and stays nowhere.
void TForm1::Paste1Click(TObject*) {
    if (state_.CellClipboard.empty())
        return;
    const int col = Grid->Col();
    const int row = Grid->Row();
    Grid->SetCell(col, row, state_.CellClipboard);
    state_.EditTyped = true;
    if (Grid->EditorOpen() || !state_.Layout.IsByteCell(col, row))
        return;
    state_.EditCol = col;
    state_.EditRow = row;
    state_.EditPending = true;
    LeaveClosingCell();
}
