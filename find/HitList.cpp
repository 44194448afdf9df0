/*
 * Collects matches under one mutex, so that a thread can add while another reads; past keep_ hits
 * Add goes on counting but stores nothing.
 */
#include "find/HitList.h"

#include <utility>

void HitList::Add(const Match& match) {
    const std::lock_guard lock(mutex_);
    if (total_ < keep_)
        kept_.push_back(match);
    ++total_;
}

int64_t HitList::Total() const {
    const std::lock_guard lock(mutex_);
    return total_;
}

int64_t HitList::Kept() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int64_t>(kept_.size());
}

std::optional<Match> HitList::At(int64_t index) const {
    const std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int64_t>(kept_.size()))
        return std::nullopt;
    return kept_[static_cast<size_t>(index)];
}

void HitList::Clear() {
    const std::lock_guard lock(mutex_);
    kept_.clear();
    total_ = 0;
}

std::deque<Match> HitList::TakeKept() {
    const std::lock_guard lock(mutex_);
    // total_ stays as it is, so hits taken out still count against keep_ until Clear.
    return std::exchange(kept_, {});
}
