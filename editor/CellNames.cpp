#include "editor/CellNames.h"

#include "editor/PageGeometry.h"

std::string AccessibleCellName(const PageLayout& layout, int col, int row, int64_t pageStart,
                               TDisplayMode mode) {
    if (layout.IsByteCell(col, row))
        return "Byte at offset " + OffsetText(layout.CellOffset(pageStart, col, row), mode);
    if (col == layout.TextCol())
        return "Text at offset " + OffsetText(layout.CellOffset(pageStart, 1, row), mode);
    return {};
}

std::string AccessibleCellPlace(const PageLayout& layout, int col, int row, int64_t pageStart,
                                TDisplayMode mode) {
    if (layout.IsByteCell(col, row))
        return OffsetText(layout.CellOffset(pageStart, col, row), mode);
    if (col == layout.TextCol())
        return OffsetText(layout.CellOffset(pageStart, 1, row), mode);
    return {};
}
