/*
 * Both ends are stored inclusive and -1 stands for no selection, so each method that moves or
 * reads the ends first asks Any().
 */
#include "editor/ByteSelection.h"

#include <algorithm>

void ByteSelection::Extend(int64_t anchor, int64_t offset) {
    if (!Any())
        anchor_ = std::max<int64_t>(anchor, 0);
    reach_ = std::max<int64_t>(offset, 0);
}

void ByteSelection::Select(ByteRange range) {
    if (range.Empty()) {
        Clear();
        return;
    }
    anchor_ = range.start;
    reach_ = range.End() - 1;
}

ByteRange ByteSelection::Range() const {
    if (!Any())
        return {};
    const int64_t first = std::min(anchor_, reach_);
    return {first, std::max(anchor_, reach_) - first + 1};
}

void ByteSelection::KeepWithin(int64_t size) {
    if (!Any())
        return;
    // Testing the lower end covers size 0 too, so size - 1 is at least 0 in the clamps below.
    if (std::min(anchor_, reach_) >= size) {
        Clear();
        return;
    }
    anchor_ = std::min(anchor_, size - 1);
    reach_ = std::min(reach_, size - 1);
}

void ByteSelection::Follow(const DocumentChange& change) {
    if (!Any())
        return;
    // Taken before either end moves, since the test below compares the selection with the removed
    // range in offsets from before the change.
    const ByteRange selected = Range();
    const int64_t removedEnd = change.at + change.removed;
    if (selected.start >= change.at && selected.End() <= removedEnd && change.removed > 0) {
        Clear();
        return;
    }
    anchor_ = change.Moved(anchor_);
    reach_ = change.Moved(reach_);
}
