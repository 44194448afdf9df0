/*
 * Computes page starts and cursor cells from a layout and offsets, keeping no state.
 * PlaceAfterMove turns a cell into its offset on the old page and asks PlaceOfOffset for its cell
 * on the new one.
 */
#include "editor/PageMoves.h"

#include "editor/PageGeometry.h"

#include <algorithm>

int64_t SteppedStart(int64_t from, int64_t delta, int64_t min, int64_t max) {
    int64_t moved = 0;
    // The sum can only overflow in delta's direction, so its sign picks the limit.
    if (__builtin_add_overflow(from, delta, &moved))
        return delta < 0 ? min : max;
    return std::clamp(moved, min, max);
}

int64_t LastPageStart(const PageLayout& layout, int64_t pageStart, int64_t size) {
    // For 1000 bytes, 15 rows of 19 and a page at 0, the last row starts at 988 and the page at
    // 722.
    return layout.RowStart(pageStart, size - 1) -
           static_cast<int64_t>(layout.RowsPerPage() - 1) * layout.BytesPerRow();
}

std::optional<CellPlace> PlaceOfOffset(const PageLayout& layout, int64_t pageStart,
                                       int64_t offset) {
    if (offset < pageStart || offset - pageStart >= layout.BytesPerPage())
        return std::nullopt;
    const auto within = static_cast<int>(offset - pageStart);
    return CellPlace{within % layout.BytesPerRow() + 1, within / layout.BytesPerRow() + 1};
}

std::optional<CellPlace> PlaceAfterMove(const PageLayout& layout, CellPlace place, int64_t from,
                                        int64_t to) {
    if (place.col != layout.TextCol())
        return PlaceOfOffset(layout, to, layout.CellOffset(from, place.col, place.row));
    const auto rowStart = PlaceOfOffset(layout, to, layout.CellOffset(from, 1, place.row));
    // Another column means the move was not by whole rows, so the old row is now split over two.
    if (!rowStart || rowStart->col != 1)
        return std::nullopt;
    return CellPlace{layout.TextCol(), rowStart->row};
}
