// The page's shape in the grid and the offset of a byte cell.
#pragma once

#include <cstdint>

constexpr int BytesPerRow = 19;
constexpr int RowsPerPage = 15;
constexpr int BytesPerPage = BytesPerRow * RowsPerPage;
constexpr int OffsetCol = 0;
constexpr int TextCol = BytesPerRow + 1;
constexpr int GridCols = BytesPerRow + 2;
constexpr int GridRows = RowsPerPage + 1;

// Byte cells are columns 1 to 19 of rows 1 to 15.
constexpr bool IsByteCell(int col, int row) {
    return col >= 1 && col <= BytesPerRow && row >= 1 && row <= RowsPerPage;
}

// The file offset shown by cell (col, row) of the page that begins at pageStart.
constexpr int64_t CellOffset(int64_t pageStart, int col, int row) {
    return pageStart + static_cast<int64_t>(row - 1) * BytesPerRow + (col - 1);
}

// The start of offset's row, with the rows laid out as on the page that begins at pageStart; it
// may lie below 0, which the slider clamps.
constexpr int64_t RowStart(int64_t pageStart, int64_t offset) {
    const int64_t column = ((offset - pageStart) % BytesPerRow + BytesPerRow) % BytesPerRow;
    return offset - column;
}
