// The undo history of the image's byte writes: a few bytes a step, never a copy of the image.
// Steps are taken back and done again in order; a new step drops those taken back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class EditHistory {
public:
    struct Step {
        int64_t offset = 0;
        uint8_t before = 0; // the byte the write replaced; 0 for a write that grew the image
        uint8_t after = 0;  // the byte written
        // The image's size before the write when it grew the image, -1 otherwise.
        int64_t grownFrom = -1;
    };

    void Clear();
    void Push(const Step& step);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The step Undo or Redo would take; only while CanUndo or CanRedo.
    Step NextUndo() const;
    Step NextRedo() const;
    // Moves past the step that NextUndo or NextRedo gave, once it has been applied.
    void Undone();
    void Redone();
    // What the history holds in memory, its reserve included.
    size_t MemoryBytes() const;

private:
    // Sixteen bytes a step; the sizes before growth, which few steps have, are kept apart.
    struct Packed {
        int64_t offset;
        uint8_t before;
        uint8_t after;
        bool grew;
    };
    Step Unpacked(const Packed& packed, size_t growth) const;

    std::vector<Packed> steps_;
    size_t done_ = 0;
    std::vector<int64_t> grownFrom_; // one per step that grew the image, in order
    size_t growthsDone_ = 0;
};
