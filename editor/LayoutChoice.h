// What View > Bytes per Row and View > Group Bytes chose, as it is kept between runs, and the page
// layout it gives in a grid of a given size.
#pragma once

#include "editor/PageGeometry.h"

#include <optional>
#include <string>

struct LayoutChoice {
    // Bytes per row; FitToWindow for as many whole groups as the grid holds, and as many rows.
    static constexpr int FitToWindow = 0;
    int bytesPerRow = 19;
    int groupBytes = 1;

    bool FitsWindow() const { return bytesPerRow == FitToWindow; }
    bool Designed() const { return bytesPerRow == 19 && groupBytes == 1; }
    // "19", "fit".
    std::string BytesPerRowText() const;
    // A text that BytesPerRowText did not write, or a group outside 1 to 8, gives nothing.
    static std::optional<LayoutChoice> From(const std::string& bytesPerRow,
                                            const std::string& groupBytes);
    friend bool operator==(const LayoutChoice&, const LayoutChoice&) = default;
};

// The layout of choice in a grid whose cells have width by height pixels (grid lines included,
// the frame not): a fixed choice keeps the designed rows; Fit to Window takes as many rows and
// whole groups as fit, at least one of each, at most PageLayout::MaxBytesPerRow bytes.
PageLayout LayoutOf(const LayoutChoice& choice, int width, int height);
