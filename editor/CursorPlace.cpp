#include "editor/CursorPlace.h"

#include "editor/Form1.h"
#include "editor/PageGeometry.h"
#include "platform/StatusBar.h"

#include <cstdio>

namespace {
constexpr int CursorPanel = 3;
} // namespace

std::string CursorPlaceText(int64_t offset, uint8_t byte) {
    char text[64];
    std::snprintf(text, sizeof text, "%llX (%lld) = %02X", static_cast<unsigned long long>(offset),
                  static_cast<long long>(offset), byte);
    return text;
}

// Empty where the cursor is on no byte: the offset and text columns, or past the image's end.
void TForm1::ShowCursorPlace(int col, int row) {
    std::string text;
    const int64_t offset = CellOffset(state_.PageStart, col, row);
    if (IsByteCell(col, row) && offset < state_.FileImage().Size())
        text = CursorPlaceText(offset, state_.FileImage().ByteAt(offset));
    st1->SetPanelText(CursorPanel, text);
}
