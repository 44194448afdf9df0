// Knows whether the image differs from what was last opened or saved, without a second copy:
// it keeps the original byte of every offset changed since, and the original size.
#pragma once

#include <cstdint>
#include <unordered_map>

class ImageChanges {
public:
    // The image as it stands now is the one on disk.
    void Reset(int64_t size);
    // Records that the byte at offset, which held before, now holds after. Offsets at or past the
    // original size need no record: the size tells.
    void Record(int64_t offset, uint8_t before, uint8_t after);
    bool Differs(int64_t currentSize) const {
        return currentSize != originalSize_ || !originals_.empty();
    }

private:
    int64_t originalSize_ = 0;
    std::unordered_map<int64_t, uint8_t> originals_;
};
