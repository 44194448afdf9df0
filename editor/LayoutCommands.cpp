// View > Bytes per Row and View > Group Bytes: the page's layout, kept between runs. The designed
// layout keeps the designed window; any other lets it be resized and maximised, and Fit to Window
// follows each of its sizes. The page keeps its start: the slider decides it still.
#include "editor/LayoutCommands.h"

#include "editor/ColumnWidths.h"
#include "editor/Form1.h"
#include "editor/PageMoves.h"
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

THandlerTable LayoutCommands::Handlers() {
    return {
        {"BytesPerRowClick", TNotifyEvent([this](TObject* s) { BytesPerRowClick(s); })},
        {"GroupBytesClick", TNotifyEvent([this](TObject* s) { GroupBytesClick(s); })},
        {"GridResize", TNotifyEvent([this](TObject* s) { GridResize(s); })},
    };
}

WindowState& LayoutCommands::State() const {
    return window_.State();
}

void LayoutCommands::BytesPerRowClick(TObject* Sender) {
    LayoutChoice choice = choice_;
    choice.bytesPerRow = ValueOfItem(kRowItems, Sender, choice.bytesPerRow);
    Choose(choice);
}

void LayoutCommands::GroupBytesClick(TObject* Sender) {
    LayoutChoice choice = choice_;
    choice.groupBytes = ValueOfItem(kGroupItems, Sender, choice.groupBytes);
    Choose(choice);
}

// Fit to Window follows every size of the grid; a layout that stays the same draws nothing.
void LayoutCommands::GridResize(TObject*) {
    if (choice_.FitsWindow())
        ShowLayout(LayoutOf(choice_, window_.Grid->CellsWidth(), window_.Grid->CellsHeight()));
}

void LayoutCommands::Restore() {
    const std::optional<LayoutChoice> kept =
        LayoutChoice::From(ReadSetting(kBytesPerRowKey, "19"), ReadSetting(kGroupBytesKey, "1"));
    ShowChoice(kept.value_or(LayoutChoice{}));
}

void LayoutCommands::Choose(const LayoutChoice& choice) {
    WriteSetting(kBytesPerRowKey, choice.BytesPerRowText());
    WriteSetting(kGroupBytesKey, std::to_string(choice.groupBytes));
    ShowChoice(choice);
}

void LayoutCommands::ShowChoice(const LayoutChoice& choice) {
    choice_ = choice;
    for (const char* name :
         {ItemOfValue(kRowItems, choice.bytesPerRow), ItemOfValue(kGroupItems, choice.groupBytes)})
        if (auto* item = dynamic_cast<TMenuItem*>(window_.FindComponent(name)))
            item->SetChecked(true);
    window_.LiftMaximumSize(!choice.Designed());
    ShowLayout(LayoutOf(choice, window_.Grid->CellsWidth(), window_.Grid->CellsHeight()));
    window_.ShowViewCaption();
}

// What the editor held is written back first, as before a page move; the cell cursor stays on
// its byte while that is still on the page.
void LayoutCommands::ShowLayout(const PageLayout& layout) {
    WindowState& state = window_.State();
    TStringGrid* grid = window_.Grid;
    if (layout == state.Layout && grid->ColCount() == layout.GridCols() &&
        grid->RowCount() == layout.GridRows())
        return;
    const bool onBytes =
        state.Layout.IsByteCell(std::min(grid->Col(), state.Layout.BytesPerRow()), grid->Row());
    const int64_t cursor = window_.CursorOffset();
    const bool drawn = !grid->Cell(OffsetCol, 1).empty(); // not before the first page is
    window_.WriteBackBeforeMove();
    grid->HideEditor();
    state.EditPending = false;
    state.Layout = layout;
    LayGrid();
    window_.ShowViewCaption();
    if (const auto place = PlaceOfOffset(layout, state.PageStart, cursor); place && onBytes)
        (void)grid->SelectCell(place->col, place->row);
    if (drawn)
        window_.Redraw();
}

void LayoutCommands::LayGrid() {
    const PageLayout& layout = State().Layout;
    TStringGrid* grid = window_.Grid;
    if (grid->ColCount() != layout.GridCols())
        grid->SetColCount(layout.GridCols());
    if (grid->RowCount() != layout.GridRows())
        grid->SetRowCount(layout.GridRows());
    for (int c = OffsetCol; c <= layout.TextCol(); ++c)
        grid->SetColWidth(c, ColumnWidth(layout, c));
    grid->SetCell(0, 0, "Position");
    for (int c = 1; c <= layout.BytesPerRow(); ++c)
        grid->SetCell(c, 0, std::to_string(c - 1));
    grid->SetCell(layout.TextCol(), 0, "        String");
}
