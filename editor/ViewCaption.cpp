/*
 * Builds the caption by collecting the parts that differ from the default view and joining them to
 * the title.
 */
#include "editor/ViewCaption.h"

#include <vector>

std::string ViewCaption(const std::string& title, const LayoutChoice& choice,
                        const PageLayout& layout, const std::string& encoding) {
    std::vector<std::string> parts;
    // A fitted page is described by the layout's actual row and line counts, not by the choice's
    // bytesPerRow.
    if (choice.FitsWindow())
        parts.push_back("fit to window, " + std::to_string(layout.BytesPerRow()) + " x " +
                        std::to_string(layout.RowsPerPage()));
    else if (choice.bytesPerRow != LayoutChoice{}.bytesPerRow)
        parts.push_back(std::to_string(choice.bytesPerRow) + " bytes per row");
    if (choice.groupBytes > 1)
        parts.push_back("groups of " + std::to_string(choice.groupBytes));
    if (!encoding.empty())
        parts.push_back(encoding);
    std::string caption = title;
    // Two parts give "title - first, second"; no parts leave the title alone.
    for (size_t i = 0; i < parts.size(); ++i)
        caption += (i == 0 ? " - " : ", ") + parts[i];
    return caption;
}
