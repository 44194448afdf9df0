/*
 * Ends the window's background work in a set order, and passes unused blocks of bytes on to be
 * freed behind the window.
 */
#include "editor/WorkBehind.h"

#include "storage/ReleaseBehind.h"

WorkBehind::~WorkBehind() {
    find.reset();
    copy.reset();
    sums.reset();
    load.reset();
    if (save)
        save->Wait();
    save.reset();
}

void ReleaseUntaken(std::shared_ptr<const std::vector<uint8_t>>& bytes) {
    // A second owner means the bytes are in use elsewhere, so they are left alone.
    if (!bytes || bytes.use_count() != 1)
        return;
    // Address and size are read before the move below empties bytes.
    auto* memory = const_cast<uint8_t*>(bytes->data());
    const auto size = static_cast<int64_t>(bytes->size());
    ReleaseBehind(std::const_pointer_cast<std::vector<uint8_t>>(std::move(bytes)), memory, size);
    bytes.reset();
}
