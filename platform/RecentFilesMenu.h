// File > Open Recent: a submenu filled, each time it opens, with the recent files (RecentFiles.h),
// a missing one marked so, then "Remove Missing Files" and "Clear List". The item's own key
// opens the submenu under its menu's title.
#pragma once

#include "storage/FilePath.h"

#include <functional>

class TMenuItem;

// chosen runs, after the menu has closed, with the file the user chose.
void AttachRecentFiles(TMenuItem& item, std::function<void(const TFilePath&)> chosen);
