// The image's changes since it was last opened or saved, and their history: which bytes differ
// from the file, kept as the original byte of every offset changed since and the original size,
// and the steps that Undo takes back and Redo does again. Never a second copy of the image.
#pragma once

#include "editor/EditHistory.h"
#include "editor/OriginalBytes.h"

#include <cstdint>

class TMemoryStream;

class ImageChanges {
public:
    // A new image, the one on disk: nothing changed and no history.
    void Reset(int64_t size);
    // The image as it stands is now the one on disk: nothing changed; the history stays.
    void Saved(int64_t size);

    // Writes byte at offset as one undoable step; a write at or past the end grows the image to
    // offset + 1, the gap filled with zeros. Writing the byte already there is no step. The
    // image's position stays. Raises what the image's write raises, recording nothing.
    void Write(TMemoryStream& image, int64_t offset, uint8_t byte);
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    // Takes back the last step (a growth gives the image back its former size), or does again the
    // last step taken back; returns the offset of the step's byte. Only while CanUndo or CanRedo.
    int64_t Undo(TMemoryStream& image);
    int64_t Redo(TMemoryStream& image);

    bool Differs(int64_t currentSize) const {
        return currentSize != originalSize_ || !originals_.Empty();
    }
    // Whether the byte at offset, inside the image, differs from the file as last opened or
    // saved; every byte past the file's end does.
    bool Changed(int64_t offset) const {
        return offset >= originalSize_ || originals_.Find(offset) != nullptr;
    }
    const EditHistory& History() const { return history_; }
    const OriginalBytes& Originals() const { return originals_; }

private:
    // Records that the byte at offset, which held before, now holds after.
    void Record(int64_t offset, uint8_t before, uint8_t after);
    void Shrink(TMemoryStream& image, int64_t size);

    int64_t originalSize_ = 0;
    OriginalBytes originals_;
    EditHistory history_;
};
