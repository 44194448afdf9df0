// The hits of a Find All: the first kKeptHits kept (or as many as asked) (16 bytes each, in blocks,
// so memory stays bounded whatever the count), all of them counted. A worker adds while the window
// reads.
#pragma once

#include "find/Finder.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

inline constexpr int64_t kKeptHits = 100000;

class HitList {
public:
    // Keeps the first keep hits; Replace All keeps them all.
    explicit HitList(int64_t keep = kKeptHits) : keep_(keep) {}
    void Add(const Match& match);
    // How many were found, kept or not.
    int64_t Total() const;
    // How many are kept: the first ones found, kKeptHits at most.
    int64_t Kept() const;
    std::optional<Match> At(int64_t index) const;
    void Clear();
    // The hits kept, taken out of the list.
    std::deque<Match> TakeKept();

private:
    mutable std::mutex mutex_;
    std::deque<Match> kept_;
    int64_t total_ = 0;
    int64_t keep_;
};
