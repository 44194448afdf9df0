#include "editor/Form1.h"

#include "appinfo/AppInfo.h"
#include "editor/CellValue.h"
#include "editor/PageGeometry.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"

void TForm1::GridGetEditText(TObject*, int ACol, int ARow, std::string&) {
    if (IsByteCell(ACol, ARow))
        state_.EditPending = true;
    state_.EditCol = ACol;
    state_.EditRow = ARow;
}

void TForm1::GridSelectCell(TObject*, int ACol, int ARow, bool&) {
    LeaveCell();
    ShowCursorPlace(ACol, ARow);
}

void TForm1::GridExit(TObject*) {
    LeaveCell();
}

// An error in the write-back leaves the edit pending, and the grid on its cell.
void TForm1::LeaveCell() {
    if (state_.EditPending)
        ScriuInStream();
    state_.EditPending = false;
}

void TForm1::ScriuInStream() {
    (void)WriteBack();
}

CellValue TForm1::PendingValue(int64_t offset) {
    const std::string& text = Grid->Cell(state_.EditCol, state_.EditRow);
    return ReadCellValue(text, DisplayMode(), offset >= state_.FileImage->Size(),
                         [this](const std::string& hex) { return About->ConvertBase(hex, 1); });
}

bool TForm1::WriteBack() {
    const int64_t offset = CellOffset(state_.PageStart, state_.EditCol, state_.EditRow);
    const CellValue value = PendingValue(offset);
    if (value.kind == CellValue::Kind::OutOfRange) {
        ShowMessage("0..255");
        return false;
    }
    if (value.kind == CellValue::Kind::Nothing)
        return true;
    if (Busy()) {
        // The image is being read or written: the byte goes in once that is done.
        waiting_.AddEdit([this, offset, byte = value.byte, image = imageGeneration_] {
            if (image == imageGeneration_)
                StoreByte(offset, byte);
        });
        ShowWaiting();
        return true;
    }
    StoreByte(offset, value.byte);
    return true;
}

void TForm1::StoreByte(int64_t offset, uint8_t byte) {
    TMemoryStream& image = *state_.FileImage;
    changes_.Write(image, offset, byte);
    image.SetPosition(state_.PageStart);
    UpdateUndoItems();
    CitescDinStream();
}

bool TForm1::PendingEditWouldChange() {
    if (!state_.EditPending)
        return false;
    const int64_t offset = CellOffset(state_.PageStart, state_.EditCol, state_.EditRow);
    try {
        const CellValue value = PendingValue(offset);
        if (value.kind != CellValue::Kind::Byte)
            return value.kind == CellValue::Kind::OutOfRange; // typed, but not yet accepted
        return offset >= state_.FileImage->Size() ||
               state_.FileImage->Memory()[offset] != value.byte;
    } catch (const EConvertError&) {
        return true;
    }
}

void TForm1::Copy1Click(TObject*) {
    state_.CellClipboard = Grid->EditorText();
}

void TForm1::Paste1Click(TObject*) {
    Grid->SetCell(Grid->Col(), Grid->Row(), state_.CellClipboard);
}
