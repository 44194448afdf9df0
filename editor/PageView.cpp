#include "editor/Form1.h"

#include "editor/PageGeometry.h"
#include "platform/FileLoad.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"

void TForm1::CitescDinStream() {
    TMemoryStream& image = *state_.FileImage;
    const TDisplayMode mode = DisplayMode();
    state_.PageStart = image.Position();
    if (load_) // a page the worker has not reached yet is read first, directly
        load_->EnsureRead(state_.PageStart, BytesPerPage);
    Grid->SetCell(OffsetCol, 1, OffsetText(state_.PageStart, mode));
    int col = 1;
    int row = 1;
    std::string rowText;
    TCellMarks rowMarks = 0; // a changed byte is marked in its cell and in the text column
    uint8_t byte = 0;
    while (row <= RowsPerPage && image.ReadByte(byte)) {
        const bool changed = changes_.Changed(image.Position() - 1);
        Grid->SetCell(col, row, ByteText(byte, mode), changed ? TStringGrid::AllMarked : 0);
        rowMarks |= TCellMarks{changed} << (col - 1);
        rowText.push_back(TextColumnChar(byte));
        if (++col <= BytesPerRow)
            continue;
        Grid->SetCell(TextCol, row, rowText, rowMarks);
        rowText.clear();
        rowMarks = 0;
        col = 1;
        if (++row <= RowsPerPage)
            Grid->SetCell(OffsetCol, row, OffsetText(image.Position(), mode));
    }
    if (row <= RowsPerPage) {
        for (int c = col; c <= BytesPerRow; ++c)
            Grid->SetCell(c, row, "");
        Grid->SetCell(TextCol, row, rowText, rowMarks);
        for (int r = row + 1; r <= RowsPerPage; ++r)
            for (int c = OffsetCol; c <= TextCol; ++c)
                Grid->SetCell(c, r, "");
    }
    image.SetPosition(state_.PageStart);
    ShowCursorPlace(Grid->Col(), Grid->Row());
}

void TForm1::SetGridFontSize(int points) {
    Grid->SetFontSize(points);
    CitescDinStream();
}

void TForm1::Hex1Click(TObject*) {
    Hex1->SetChecked(true);
    SetGridFontSize(12);
}

void TForm1::Dec1Click(TObject*) {
    Dec1->SetChecked(true);
    SetGridFontSize(10);
}

void TForm1::Char1Click(TObject*) {
    Char1->SetChecked(true);
    SetGridFontSize(14);
}
