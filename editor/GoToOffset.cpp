// Edit > Go to Offset...: the page moves so that the offset's row, the rows laid out as they are,
// is its first row, and the cell cursor lands on the byte.
#include "editor/Form1.h"

#include "editor/OffsetInput.h"
#include "editor/PageGeometry.h"
#include "editor/PageMoves.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"

#include <cstdio>

namespace {

std::string OffsetNamed(int64_t offset) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(offset));
    return hex + (" (" + std::to_string(offset) + ")");
}

std::string PastTheEnd(const std::string& offset, int64_t size) {
    return "Offset " + offset + " is past the end: the file is " + std::to_string(size) +
           " bytes long.";
}

} // namespace

void TForm1::GoToOffset1Click(TObject*) {
    const auto typed = ModalHost().InputQuery(
        "Go to Offset", std::string("Offset in ") + kOffsetForms + ":", goToText_);
    if (!typed)
        return;
    goToText_ = *typed;
    const OffsetInput input = ReadOffsetInput(*typed);
    const int64_t size = state_.FileImage().Size();
    if (input.kind == OffsetInput::Kind::NotANumber)
        ShowMessage("'" + *typed + "' is not an offset: type it in " + kOffsetForms + ".");
    else if (input.kind == OffsetInput::Kind::TooLarge)
        ShowMessage(PastTheEnd(*typed, size));
    else if (input.offset >= size)
        ShowMessage(PastTheEnd(OffsetNamed(input.offset), size));
    else {
        (void)MovePageTo(state_.Layout.RowStart(state_.PageStart, input.offset));
        if (const auto place = PlaceOfOffset(state_.Layout, state_.PageStart, input.offset))
            Grid->SelectCell(place->col, place->row);
    }
}
