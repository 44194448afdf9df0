// The files last opened or saved, newest first and at most ten, kept as their native bytes in
// the program's settings file, so that File > Open Recent offers them from one start to the next.
#pragma once

#include "storage/FilePath.h"

#include <string>
#include <vector>

std::vector<TFilePath> RecentFiles();
void RememberRecentFile(const TFilePath& path);
void ForgetRecentFile(const TFilePath& path);
void ClearRecentFiles();
// Why path cannot be opened now ("No such file or directory", "Is a folder", "Permission
// denied"); empty when it can. Opens nothing that could hold the caller: no FIFO, no device.
std::string WhyNotOpenable(const TFilePath& path);
