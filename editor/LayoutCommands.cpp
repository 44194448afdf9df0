// View > Bytes per Row and View > Group Bytes: the page's layout, kept between runs. The designed
// layout keeps the designed window; any other lets it be resized and maximised, and Fit to Window
// follows each of its sizes. The page keeps its start: the slider decides it still.
#include "editor/Form1.h"

#include "editor/ColumnWidths.h"
#include "editor/PageMoves.h"
#include "editor/ViewCaption.h"
#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/Settings.h"
#include "platform/StringGrid.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {
using ItemValue = std::pair<const char*, int>;
constexpr ItemValue kRowItems[] = {{"Row19", 19}, {"Row8", 8},   {"Row16", 16},
                                   {"Row32", 32}, {"Row64", 64}, {"FitToWindow1", 0}};
constexpr ItemValue kGroupItems[] = {{"Group1", 1}, {"Group2", 2}, {"Group4", 4}, {"Group8", 8}};
constexpr char kBytesPerRowKey[] = "View/BytesPerRow";
constexpr char kGroupBytesKey[] = "View/GroupBytes";

template <size_t N> int ValueOfItem(const ItemValue (&items)[N], TObject* sender, int fallback) {
    const auto* item = dynamic_cast<TComponent*>(sender);
    for (const ItemValue& entry : items)
        if (item && item->Name() == entry.first)
            return entry.second;
    return fallback;
}

template <size_t N> const char* ItemOfValue(const ItemValue (&items)[N], int value) {
    const auto* entry = std::find_if(std::begin(items), std::end(items),
                                     [&](const ItemValue& e) { return e.second == value; });
    return entry == std::end(items) ? items[0].first : entry->first;
}
} // namespace

void TForm1::BytesPerRowClick(TObject* Sender) {
    LayoutChoice choice = layoutChoice_;
    choice.bytesPerRow = ValueOfItem(kRowItems, Sender, choice.bytesPerRow);
    ChooseLayout(choice);
}

void TForm1::GroupBytesClick(TObject* Sender) {
    LayoutChoice choice = layoutChoice_;
    choice.groupBytes = ValueOfItem(kGroupItems, Sender, choice.groupBytes);
    ChooseLayout(choice);
}

// Fit to Window follows every size of the grid; a layout that stays the same draws nothing.
void TForm1::GridResize(TObject*) {
    if (layoutChoice_.FitsWindow())
        ShowLayout(LayoutOf(layoutChoice_, Grid->CellsWidth(), Grid->CellsHeight()));
}

// The choice of an earlier run, or the designed layout when none was kept or it is unknown.
void TForm1::RestoreLayout() {
    const std::optional<LayoutChoice> kept =
        LayoutChoice::From(ReadSetting(kBytesPerRowKey, "19"), ReadSetting(kGroupBytesKey, "1"));
    ShowChoice(kept.value_or(LayoutChoice{}));
}

void TForm1::ChooseLayout(const LayoutChoice& choice) {
    WriteSetting(kBytesPerRowKey, choice.BytesPerRowText());
    WriteSetting(kGroupBytesKey, std::to_string(choice.groupBytes));
    ShowChoice(choice);
}

void TForm1::ShowChoice(const LayoutChoice& choice) {
    layoutChoice_ = choice;
    for (const char* name :
         {ItemOfValue(kRowItems, choice.bytesPerRow), ItemOfValue(kGroupItems, choice.groupBytes)})
        if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(name)))
            item->SetChecked(true);
    LiftMaximumSize(!choice.Designed());
    ShowLayout(LayoutOf(choice, Grid->CellsWidth(), Grid->CellsHeight()));
    SetCaption(ViewCaption(Application->Title(), choice, state_.Layout, encodingCaption_));
}

// What the editor held is written back first, as before a page move; the cell cursor stays on
// its byte while that is still on the page.
void TForm1::ShowLayout(const PageLayout& layout) {
    if (layout == state_.Layout && Grid->ColCount() == layout.GridCols() &&
        Grid->RowCount() == layout.GridRows())
        return;
    const bool onBytes =
        state_.Layout.IsByteCell(std::min(Grid->Col(), state_.Layout.BytesPerRow()), Grid->Row());
    const int64_t cursor = CursorOffset();
    const bool drawn = !Grid->Cell(OffsetCol, 1).empty(); // not before the first page is
    WriteBackBeforeMove();
    Grid->HideEditor();
    state_.EditPending = false;
    state_.Layout = layout;
    LayGrid();
    SetCaption(ViewCaption(Application->Title(), layoutChoice_, layout, encodingCaption_));
    if (const auto place = PlaceOfOffset(layout, state_.PageStart, cursor); place && onBytes)
        (void)Grid->SelectCell(place->col, place->row);
    if (!drawn)
        return;
    state_.FileImage().SetPosition(state_.PageStart);
    CitescDinStream();
}

// The grid's columns and rows, their widths and the header row, for the page's layout.
void TForm1::LayGrid() {
    const PageLayout& layout = state_.Layout;
    if (Grid->ColCount() != layout.GridCols())
        Grid->SetColCount(layout.GridCols());
    if (Grid->RowCount() != layout.GridRows())
        Grid->SetRowCount(layout.GridRows());
    for (int c = OffsetCol; c <= layout.TextCol(); ++c)
        Grid->SetColWidth(c, ColumnWidth(layout, c));
    Grid->SetCell(0, 0, "Position");
    for (int c = 1; c <= layout.BytesPerRow(); ++c)
        Grid->SetCell(c, 0, std::to_string(c - 1));
    Grid->SetCell(layout.TextCol(), 0, "        String");
}
