// The hits of a Find All: the first kKeptHits kept (16 bytes each, in blocks, so memory stays
// bounded whatever the count), all of them counted. A worker adds while the window reads.
#pragma once

#include "find/Finder.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

inline constexpr int64_t kKeptHits = 100000;

class HitList {
public:
    void Add(const Match& match);
    // How many were found, kept or not.
    int64_t Total() const;
    // How many are kept: the first ones found, kKeptHits at most.
    int64_t Kept() const;
    std::optional<Match> At(int64_t index) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<Match> kept_;
    int64_t total_ = 0;
};
