/*
 * Both functions turn a cell into a data offset written in the display mode's form; a cell outside
 * the byte cells and the text column gives an empty string.
 */
#include "editor/CellNames.h"

#include "editor/PageGeometry.h"

std::string AccessibleCellName(int col, int row, int64_t pageStart, TDisplayMode mode) {
    if (IsByteCell(col, row))
        return "Byte at offset " + OffsetText(CellOffset(pageStart, col, row), mode);
    // Column 1 stands in for the text column.
    if (col == TextCol)
        return "Text at offset " + OffsetText(CellOffset(pageStart, 1, row), mode);
    return {};
}

std::string AccessibleCellPlace(int col, int row, int64_t pageStart, TDisplayMode mode) {
    if (IsByteCell(col, row))
        return OffsetText(CellOffset(pageStart, col, row), mode);
    if (col == TextCol)
        return OffsetText(CellOffset(pageStart, 1, row), mode);
    return {};
}
