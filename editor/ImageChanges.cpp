#include "editor/ImageChanges.h"

void ImageChanges::Reset(int64_t size) {
    originalSize_ = size;
    originals_.clear();
}

void ImageChanges::Record(int64_t offset, uint8_t before, uint8_t after) {
    if (offset >= originalSize_)
        return;
    const auto found = originals_.find(offset);
    if (found == originals_.end()) {
        if (before != after)
            originals_.emplace(offset, before);
    } else if (found->second == after) {
        originals_.erase(found);
    }
}
