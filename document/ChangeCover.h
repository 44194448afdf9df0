// The one change that covers two made one after the other, as a group's undo and redo report.
#pragma once

#include "document/Document.h"

#include <algorithm>

// first was made, then second (in the coordinates first left). The result, in the coordinates
// before first and after second, leaves every byte outside it as it was.
inline DocumentChange Covering(const DocumentChange& first, const DocumentChange& second) {
    // Where a point of the document after first lies after second too; a point inside what
    // second removed goes to the end of what it inserted.
    const auto after = [&](int64_t point) {
        if (point <= second.at)
            return point;
        if (point >= second.at + second.removed)
            return point + second.SizeDelta();
        return second.at + second.inserted;
    };
    const int64_t at = std::min(first.at, second.at);
    const int64_t end = std::max(after(first.at + first.inserted), second.at + second.inserted);
    return {at, end - at - first.SizeDelta() - second.SizeDelta(), end - at};
}
