/*
 * Keeps one flag per step, with done_ splitting those Undone can reach, below it, from those
 * Redone can.
 */
#include "editor/StepKinds.h"

void StepKinds::Made(bool typedGrowth) {
    typedGrowth_.resize(done_);
    typedGrowth_.push_back(typedGrowth);
    ++done_;
}

bool StepKinds::Undone() {
    if (done_ == 0)
        return false;
    return typedGrowth_[--done_];
}

bool StepKinds::Redone() {
    if (done_ >= typedGrowth_.size())
        return false;
    return typedGrowth_[done_++];
}
