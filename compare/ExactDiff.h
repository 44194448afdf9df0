// The shortest edit script between two runs of bytes held in memory (Myers' O(ND) difference),
// given as the runs the two hold in common, for the stretch between two anchors of a comparison.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A run both hold: length bytes at atA in the first and at atB in the second.
struct CommonRun {
    int64_t atA = 0;
    int64_t atB = 0;
    int64_t length = 0;
    friend bool operator==(const CommonRun&, const CommonRun&) = default;
};

struct ExactDiffLimits {
    // The most bytes inserted and deleted together that the script may hold.
    int64_t maxEdits = 1024;
    // The most byte comparisons spent on the search, which repetitive bytes would otherwise
    // drive towards the product of the lengths.
    int64_t maxWork = int64_t{8} << 20;
};

// The common runs of a shortest script turning a into b, in order, none empty; nothing when the
// script would need more edits or more work than limits allow (the caller then takes the two
// for one changed run). stopped, asked between steps, ends the search the same way.
std::optional<std::vector<CommonRun>> ExactCommonRuns(std::span<const uint8_t> a,
                                                      std::span<const uint8_t> b,
                                                      const ExactDiffLimits& limits,
                                                      const std::atomic<bool>* stopped = nullptr);
