/*
 * Works out page starts and cursor cells from offsets alone, keeping no state. A cursor is carried
 * over by turning its old cell into an offset and placing that on the new page.
 */
#include "editor/PageMoves.h"

#include "editor/PageGeometry.h"

#include <algorithm>

int64_t SteppedStart(int64_t from, int64_t delta, int64_t min, int64_t max) {
    int64_t moved = 0;
    if (__builtin_add_overflow(from, delta, &moved))
        return delta < 0 ? min : max;
    return std::clamp(moved, min, max);
}

int64_t LastPageStart(int64_t pageStart, int64_t size) {
    // With pageStart 0 and size 1000, byte 999 is in the row at 988, so the page begins at 988 -
    // 266 = 722.
    return RowStart(pageStart, size - 1) - static_cast<int64_t>(RowsPerPage - 1) * BytesPerRow;
}

std::optional<CellPlace> PlaceOfOffset(int64_t pageStart, int64_t offset) {
    if (offset < pageStart || offset - pageStart >= BytesPerPage)
        return std::nullopt;
    const auto within = static_cast<int>(offset - pageStart);
    return CellPlace{within % BytesPerRow + 1, within / BytesPerRow + 1};
}

std::optional<CellPlace> PlaceAfterMove(CellPlace place, int64_t from, int64_t to) {
    if (place.col != TextCol)
        return PlaceOfOffset(to, CellOffset(from, place.col, place.row));
    const auto rowStart = PlaceOfOffset(to, CellOffset(from, 1, place.row));
    // A row start landing in another column means the rows are now cut differently.
    if (!rowStart || rowStart->col != 1)
        return std::nullopt;
    return CellPlace{TextCol, rowStart->row};
}
