// How wide the grid's columns are for a page layout: the designed 130 for the offsets, 30 for a
// byte (a small gap after each group but the row's last) and the designed 260 for 19 bytes of
// text, 12 for each character beside a margin of 32.
#pragma once

#include "editor/PageGeometry.h"

constexpr int OffsetColWidth = 130;
constexpr int ByteColWidth = 30;
constexpr int GroupGapWidth = 8;

// Of column col of the grid (0 to layout.TextCol()), without its grid line.
int ColumnWidth(const PageLayout& layout, int col);
// The grid's columns side by side, each grid line included.
int RowWidth(const PageLayout& layout);
