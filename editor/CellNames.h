// What a screen reader calls a cell of the page: the byte by its offset, in the display mode's
// form of offsets ("Byte at offset 1F4"), the text column by its row's offset.
#pragma once

#include "editor/PageGeometry.h"
#include "editor/TextForms.h"

#include <cstdint>
#include <string>

std::string AccessibleCellName(const PageLayout& layout, int col, int row, int64_t pageStart,
                               TDisplayMode mode);
// The offset a screen reader hears before a cell's text ("1F4: 41"); the text column's is its
// row's; nothing for the fixed cells.
std::string AccessibleCellPlace(const PageLayout& layout, int col, int row, int64_t pageStart,
                                TDisplayMode mode);
