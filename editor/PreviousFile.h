// What an Open behind the window replaces, kept until the new file is whole: a cancel or a read
// error part-way puts it all back, as if the Open had failed at once.
#pragma once

#include "editor/ImageChanges.h"
#include "platform/FileWatch.h"
#include "platform/MemoryStream.h"
#include "search/LastSearch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PreviousFile {
    std::unique_ptr<TMemoryStream> image;
    TFilePath name;
    ImageChanges changes;
    LastSearch lastSearch;
    std::unique_ptr<TFileWatch> watch;
    int64_t pageStart = 0;
    int64_t sliderMax = 0;
    int64_t sliderPosition = 0;
    std::vector<std::string> panels;
    bool saveEnabled = false;
    bool saveAsEnabled = false;
};
