/*
 * Turns a bookmark colour into its name and back through one table, whose order must match the
 * enum's.
 */
#include "bookmarks/Bookmark.h"

std::string_view NameOf(BookmarkColour colour) {
    return kBookmarkColourNames.at(static_cast<size_t>(colour));
}

std::optional<BookmarkColour> ColourNamed(std::string_view name) {
    for (size_t i = 0; i < kBookmarkColourNames.size(); ++i)
        if (kBookmarkColourNames[i] == name)
            return static_cast<BookmarkColour>(i);
    return std::nullopt;
}
