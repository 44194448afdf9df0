#include "editor/ColumnWidths.h"

namespace {
constexpr int kGridLine = 1;

constexpr int TextColWidth(int bytesPerRow) {
    return 32 + 12 * bytesPerRow;
}
} // namespace

int ColumnWidth(const PageLayout& layout, int col) {
    if (col == OffsetCol)
        return OffsetColWidth;
    if (col == layout.TextCol())
        return TextColWidth(layout.BytesPerRow());
    return ByteColWidth + (layout.EndsGroup(col) ? GroupGapWidth : 0);
}

int RowWidth(const PageLayout& layout) {
    int width = 0;
    for (int col = OffsetCol; col <= layout.TextCol(); ++col)
        width += ColumnWidth(layout, col) + kGridLine;
    return width;
}
