// Which of a document's undo steps grew it by typing past its end: those alone keep the slider's
// range and the length panel as they were, as typing past the end always has; every other step
// that changes the length has them follow. Kept beside the document's own history, step for step.
#pragma once

#include <cstddef>
#include <vector>

class TypedGrowthSteps {
public:
    // A new step, after those done; the ones taken back are dropped, as the history drops them.
    void Made(bool typedGrowth);
    // The step Undo takes back, or Redo does again; false for a step this record never saw.
    bool Undone();
    bool Redone();

private:
    std::vector<bool> typedGrowth_;
    size_t done_ = 0;
};
