// The main window's caption: the application's title, and beside it the page's layout and the
// text column's encoding when they are not the designed ones.
#pragma once

#include "editor/LayoutChoice.h"

#include <string>

// "Orlimo - 32 bytes per row, groups of 4, KOI8-R"; the title alone for the designed view.
// encoding is the text column's, empty for the designed one.
std::string ViewCaption(const std::string& title, const LayoutChoice& choice,
                        const PageLayout& layout, const std::string& encoding);
