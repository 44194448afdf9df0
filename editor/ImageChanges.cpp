/*
 * A write reaches the image before the history and the original bytes, so a write that throws
 * leaves both of those untouched. Undo and redo pass through the same recording with the bytes
 * swapped, which is how a byte that returns to its saved value stops counting as changed.
 */
#include "editor/ImageChanges.h"

#include "platform/MemoryStream.h"

#include <algorithm>

namespace {
// Writes the byte at offset and puts the image back where it stood, also when it cannot grow.
void WriteByteAt(TMemoryStream& image, int64_t offset, uint8_t byte) {
    const int64_t home = image.Position();
    image.SetPosition(offset);
    try {
        image.WriteByte(byte);
    } catch (...) {
        image.SetPosition(home);
        throw;
    }
    image.SetPosition(home);
}
} // namespace

void ImageChanges::Reset(int64_t size) {
    Saved(size);
    history_.Clear();
}

void ImageChanges::Saved(int64_t size) {
    originalSize_ = size;
    originals_.Clear();
}

void ImageChanges::Write(TMemoryStream& image, int64_t offset, uint8_t byte) {
    const int64_t size = image.Size();
    const bool grows = offset >= size;
    const uint8_t before = grows ? 0 : image.Memory()[offset];
    if (!grows && before == byte)
        return;
    WriteByteAt(image, offset, byte);
    // -1 marks a step that did not grow the image; 0 cannot, because it is the former size when an
    // empty image grows.
    history_.Push({offset, before, byte, grows ? size : -1});
    Record(offset, before, byte);
}

int64_t ImageChanges::Undo(TMemoryStream& image) {
    const EditHistory::Step step = history_.NextUndo();
    if (step.grownFrom >= 0) {
        Shrink(image, step.grownFrom);
    } else {
        image.Memory()[step.offset] = step.before;
        Record(step.offset, step.after, step.before);
    }
    history_.Undone();
    return step.offset;
}

int64_t ImageChanges::Redo(TMemoryStream& image) {
    const EditHistory::Step step = history_.NextRedo();
    WriteByteAt(image, step.offset, step.after);
    Record(step.offset, step.before, step.after);
    history_.Redone();
    return step.offset;
}

// A byte cut off reads as 0 from then on, since growing the image again fills it with zeros.
void ImageChanges::Shrink(TMemoryStream& image, int64_t size) {
    // The cut bytes must be recorded before SetSize drops them. Saved at 13 bytes and undone to
    // 10, offsets 10 to 12 are recorded as now 0; bytes past the saved size have no original to
    // keep.
    const int64_t end = std::min(image.Size(), originalSize_);
    for (int64_t offset = size; offset < end; ++offset)
        Record(offset, image.Memory()[offset], 0);
    image.SetSize(size);
}

void ImageChanges::Record(int64_t offset, uint8_t before, uint8_t after) {
    if (offset >= originalSize_)
        return;
    // With 41 saved, writing 42 stores 41, writing 43 leaves it stored, and writing 41 again
    // erases the entry.
    const uint8_t* original = originals_.Find(offset);
    if (!original) {
        if (before != after)
            originals_.Insert(offset, before);
    } else if (*original == after) {
        originals_.Erase(offset);
    }
}
