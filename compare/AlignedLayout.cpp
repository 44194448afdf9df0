#include "compare/AlignedLayout.h"

#include <algorithm>

namespace {

int64_t Width(const Difference& difference) {
    return std::max(difference.lengthA, difference.lengthB);
}

PlaceKind KindAt(const Difference& difference, bool inA, bool inB) {
    if (difference.kind == DifferenceKind::Changed && inA && inB)
        return PlaceKind::Changed;
    return inA ? PlaceKind::OnlyInA : PlaceKind::OnlyInB;
}

} // namespace

AlignedLayout::AlignedLayout(std::vector<Difference> differences, int64_t sizeA, int64_t sizeB)
    : differences_(std::move(differences)) {
    int64_t gaps = 0;
    starts_.reserve(differences_.size());
    gapsInA_.reserve(differences_.size());
    for (const Difference& difference : differences_) {
        starts_.push_back(difference.atA + gaps);
        gapsInA_.push_back(gaps);
        gaps += Width(difference) - difference.lengthA;
    }
    size_ = std::max(sizeA + gaps, sizeB);
}

AlignedPlace AlignedLayout::At(int64_t place) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), place);
    if (after == starts_.begin())
        return {place, place, PlaceKind::Same};
    const size_t index = static_cast<size_t>(after - starts_.begin()) - 1;
    const Difference& difference = differences_[index];
    const int64_t within = place - starts_[index];
    if (within < Width(difference)) {
        const bool inA = within < difference.lengthA;
        const bool inB = within < difference.lengthB;
        return {inA ? difference.atA + within : -1, inB ? difference.atB + within : -1,
                KindAt(difference, inA, inB)};
    }
    const int64_t past = within - Width(difference);
    return {difference.EndA() + past, difference.EndB() + past, PlaceKind::Same};
}
