// The page's shape in the grid: bytes per row, rows per page and the groups the bytes of a row
// form, with the offset of a byte cell. The designed page is 15 rows of 19 bytes, ungrouped.
#pragma once

#include <cstdint>

constexpr int OffsetCol = 0;

class PageLayout {
public:
    // Bytes per row 1 to MaxBytesPerRow, rows 1 on, groups of 1 byte on; others are clamped.
    static constexpr int MaxBytesPerRow = 64;
    constexpr PageLayout() = default;
    constexpr PageLayout(int bytesPerRow, int rowsPerPage, int groupBytes = 1)
        : bytesPerRow_(Clamp(bytesPerRow, 1, MaxBytesPerRow)), rowsPerPage_(Clamp(rowsPerPage, 1)),
          groupBytes_(Clamp(groupBytes, 1)) {}

    constexpr int BytesPerRow() const { return bytesPerRow_; }
    constexpr int RowsPerPage() const { return rowsPerPage_; }
    constexpr int GroupBytes() const { return groupBytes_; }
    constexpr int BytesPerPage() const { return bytesPerRow_ * rowsPerPage_; }
    // Column 0 holds the offsets, 1 to BytesPerRow the bytes, the last one the row's text; row 0
    // the headers.
    constexpr int TextCol() const { return bytesPerRow_ + 1; }
    constexpr int GridCols() const { return bytesPerRow_ + 2; }
    constexpr int GridRows() const { return rowsPerPage_ + 1; }
    // Whether the designed page's shape, which keeps the designed window, is this one.
    constexpr bool Designed() const { return *this == PageLayout(); }

    constexpr bool IsByteCell(int col, int row) const {
        return col >= 1 && col <= bytesPerRow_ && row >= 1 && row <= rowsPerPage_;
    }
    // The file offset shown by cell (col, row) of the page that begins at pageStart.
    constexpr int64_t CellOffset(int64_t pageStart, int col, int row) const {
        return pageStart + static_cast<int64_t>(row - 1) * bytesPerRow_ + (col - 1);
    }
    // The start of offset's row, with the rows laid out as on the page that begins at pageStart;
    // it may lie below 0, which the slider clamps.
    constexpr int64_t RowStart(int64_t pageStart, int64_t offset) const {
        const int64_t column = ((offset - pageStart) % bytesPerRow_ + bytesPerRow_) % bytesPerRow_;
        return offset - column;
    }
    // Whether byte column col (1 on) ends a group that another follows in its row.
    constexpr bool EndsGroup(int col) const {
        return groupBytes_ > 1 && col % groupBytes_ == 0 && col < bytesPerRow_;
    }

    friend constexpr bool operator==(const PageLayout&, const PageLayout&) = default;

private:
    static constexpr int Clamp(int value, int low, int high = 1 << 20) {
        return value < low ? low : value > high ? high : value;
    }
    int bytesPerRow_ = 19;
    int rowsPerPage_ = 15;
    int groupBytes_ = 1;
};
