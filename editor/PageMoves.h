// Where the page moves go: a page or a row on, the last page, the row of an offset, and where the
// cell cursor lands afterwards. Plain arithmetic on offsets, apart from any control.
#pragma once

#include "editor/PageGeometry.h"

#include <cstdint>
#include <optional>

struct CellPlace {
    int col = 1;
    int row = 1;
    friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

// from + delta, clamped into min to max without overflow.
int64_t SteppedStart(int64_t from, int64_t delta, int64_t min, int64_t max);

// The page whose last row holds the image's last byte, with the rows laid out as on the page that
// begins at pageStart; it may lie below 0, which the slider clamps.
int64_t LastPageStart(const PageLayout& layout, int64_t pageStart, int64_t size);

// Where the byte at offset shows on the page that begins at pageStart, if it is on it.
std::optional<CellPlace> PlaceOfOffset(const PageLayout& layout, int64_t pageStart, int64_t offset);

// Where a cursor at place on the page from `from` shows what it showed once the page begins at
// `to`: a byte cell follows its byte, a text-column cell its row; nothing when that left the page.
std::optional<CellPlace> PlaceAfterMove(const PageLayout& layout, CellPlace place, int64_t from,
                                        int64_t to);
