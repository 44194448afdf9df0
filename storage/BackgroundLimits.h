// Where byte work moves behind the window: work on fewer bytes than these runs at once, inside
// its handler, as it always did. Tests lower them to drive the workers with small files.
#pragma once

#include <cstdint>

struct TBackgroundLimits {
    // Reading this much takes well under 50 ms even from a slow disk.
    int64_t readInOneGo = int64_t{8} << 20;
    // A load's unit: the worker reads one at a time, and a page not yet read costs one.
    int64_t chunk = int64_t{1} << 20;
    int64_t writeInOneGo = int64_t{8} << 20;
    int64_t searchInOneGo = int64_t{64} << 20;
    // Copy As and Paste Bytes: formatting and reading this much stays well under 50 ms.
    int64_t copyInOneGo = int64_t{4} << 20;
    // Checksums of a range: the five hashes of this much stay well under 50 ms.
    int64_t checksumInOneGo = int64_t{4} << 20;
    // A search behind the window looks at this much between two looks at a cancel.
    int64_t searchStep = int64_t{32} << 20;
};

TBackgroundLimits& BackgroundLimits();
