/*
 * Turns a layout choice into text and back, and into a page layout for a grid's size. Reading
 * compares the texts with fixed lists and parses no number, so an unlisted one gives nothing.
 * Fitting measures candidate rows against the grid's width.
 */
#include "editor/LayoutChoice.h"

#include "editor/ColumnWidths.h"

#include <algorithm>

namespace {
constexpr int kRowHeight = 24 + 1; // the designed height with its grid line
constexpr int kRowChoices[] = {8, 16, 19, 32, 64};
constexpr int kGroupChoices[] = {1, 2, 4, 8};

// Starts from the most whole groups and drops one at a time, so the first row that fits is the
// longest. A single group is returned unmeasured, even if wider than the grid.
int FittingBytes(int groupBytes, int width) {
    const int groups = PageLayout::MaxBytesPerRow / groupBytes;
    for (int bytes = groups * groupBytes; bytes > groupBytes; bytes -= groupBytes)
        if (RowWidth(PageLayout(bytes, 1, groupBytes)) <= width)
            return bytes;
    return groupBytes;
}
} // namespace

std::string LayoutChoice::BytesPerRowText() const {
    return FitsWindow() ? "fit" : std::to_string(bytesPerRow);
}

std::optional<LayoutChoice> LayoutChoice::From(const std::string& bytesPerRow,
                                               const std::string& groupBytes) {
    LayoutChoice choice;
    if (bytesPerRow == "fit") {
        choice.bytesPerRow = FitToWindow;
    } else {
        const auto* row = std::find_if(std::begin(kRowChoices), std::end(kRowChoices),
                                       [&](int n) { return std::to_string(n) == bytesPerRow; });
        // 0 is not listed, so the text "0" is refused; only "fit" gives FitToWindow.
        if (row == std::end(kRowChoices))
            return std::nullopt;
        choice.bytesPerRow = *row;
    }
    const auto* group = std::find_if(std::begin(kGroupChoices), std::end(kGroupChoices),
                                     [&](int n) { return std::to_string(n) == groupBytes; });
    if (group == std::end(kGroupChoices))
        return std::nullopt;
    choice.groupBytes = *group;
    return choice;
}

PageLayout LayoutOf(const LayoutChoice& choice, int width, int height) {
    if (!choice.FitsWindow())
        return PageLayout(choice.bytesPerRow, PageLayout().RowsPerPage(), choice.groupBytes);
    // 500 pixels give 500 / 25 = 20, less the header 19; below 50 the result stays 1.
    const int rows = std::max(1, height / kRowHeight - 1); // the header row takes one
    return PageLayout(FittingBytes(choice.groupBytes, width), rows, choice.groupBytes);
}
