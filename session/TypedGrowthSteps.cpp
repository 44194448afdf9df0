/*
 * Keeps one flag per step, with done_ as the cursor: flags below it can be undone, those from it
 * on redone.
 */
#include "session/TypedGrowthSteps.h"

void TypedGrowthSteps::Made(bool typedGrowth) {
    typedGrowth_.resize(done_);
    typedGrowth_.push_back(typedGrowth);
    ++done_;
}

bool TypedGrowthSteps::Undone() {
    if (done_ == 0)
        return false;
    return typedGrowth_[--done_];
}

bool TypedGrowthSteps::Redone() {
    if (done_ >= typedGrowth_.size())
        return false;
    return typedGrowth_[done_++];
}
