#include "editor/CursorPlace.h"

#include "document/ByteSource.h"
#include "editor/Form1.h"
#include "editor/PageGeometry.h"
#include "editor/SelectionCommands.h"
#include "editor/SideWindowCommands.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
constexpr int CursorPanel = 3;
} // namespace

std::string CursorPlaceText(int64_t offset, uint8_t byte) {
    char text[64];
    std::snprintf(text, sizeof text, "%llX (%lld) = %02X", static_cast<unsigned long long>(offset),
                  static_cast<long long>(offset), byte);
    return text;
}

namespace {
std::string Hex(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}
} // namespace

std::vector<std::string> CursorPlaceForms(int64_t offset, uint8_t byte) {
    char value[8];
    std::snprintf(value, sizeof value, " = %02X", byte);
    return {CursorPlaceText(offset, byte), Hex(offset) + value, Hex(offset)};
}

std::vector<std::string> SelectionForms(ByteRange selected) {
    const std::string length = std::to_string(selected.size) + " bytes";
    const std::string at = length + " at " + Hex(selected.start);
    const std::string span = at + "-" + Hex(selected.End() - 1);
    return {"Selected " + span, span, at, length};
}

// A selection of more than one byte is told in place of the cursor; without one, the cursor's
// place is empty where it is on no byte: the offset and text columns, or past the image's end.
void TForm1::ShowCursorPlace(int col, int row) {
    if (sideWindows_->FollowsCursor()) {
        const int byteCol = std::min(col, state_.Layout.BytesPerRow());
        sideWindows_->FollowCursor(
            state_.Layout.IsByteCell(byteCol, row)
                ? std::optional<int64_t>(state_.Layout.CellOffset(state_.PageStart, byteCol, row))
                : std::nullopt);
    }
    const ByteRange selected = selections_->Selected();
    if (selected.size > 1) {
        st1->SetPanelText(CursorPanel, SelectionForms(selected));
        return;
    }
    const int64_t offset = state_.Layout.CellOffset(state_.PageStart, col, row);
    std::optional<uint8_t> byte;
    try {
        if (state_.Layout.IsByteCell(col, row) && offset < state_.FileImage().Size())
            byte = state_.FileImage().ByteAt(offset);
    } catch (const SourceReadError&) {
        // A byte that cannot be read has no value to tell; the page says why.
    }
    if (byte)
        st1->SetPanelText(CursorPanel, CursorPlaceForms(offset, *byte));
    else
        st1->SetPanelText(CursorPanel, std::string());
}

// The text column counts as its row's last byte.
int64_t TForm1::CursorOffset() const {
    return state_.Layout.CellOffset(
        state_.PageStart, std::min(Grid->Col(), state_.Layout.BytesPerRow()), Grid->Row());
}
