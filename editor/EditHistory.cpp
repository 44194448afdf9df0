/*
 * Undo and redo move a count along one list of steps. A second list holds the sizes before growth,
 * and its count moves whenever a passed step grew the image.
 */
#include "editor/EditHistory.h"

void EditHistory::Clear() {
    steps_.clear();
    grownFrom_.clear();
    done_ = growthsDone_ = 0;
}

void EditHistory::Push(const Step& step) {
    steps_.resize(done_);
    // Cut as well, or a later growth would be paired with a dropped step's size.
    grownFrom_.resize(growthsDone_);
    const bool grew = step.grownFrom >= 0;
    steps_.push_back({step.offset, step.before, step.after, grew});
    if (grew)
        grownFrom_.push_back(step.grownFrom);
    Redone();
}

EditHistory::Step EditHistory::Unpacked(const Packed& packed, size_t growth) const {
    return {packed.offset, packed.before, packed.after, packed.grew ? grownFrom_[growth] : -1};
}

// With no growth done the second index wraps round, but Unpacked uses it only for a step that
// grew.
EditHistory::Step EditHistory::NextUndo() const {
    return Unpacked(steps_[done_ - 1], growthsDone_ - 1);
}

EditHistory::Step EditHistory::NextRedo() const {
    return Unpacked(steps_[done_], growthsDone_);
}

void EditHistory::Undone() {
    if (steps_[--done_].grew)
        --growthsDone_;
}

void EditHistory::Redone() {
    if (steps_[done_++].grew)
        ++growthsDone_;
}

size_t EditHistory::MemoryBytes() const {
    return steps_.capacity() * sizeof(Packed) + grownFrom_.capacity() * sizeof(int64_t);
}
