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
    : sizeA_(sizeA), sizeB_(sizeB), size_(std::max(sizeA, sizeB)) {
    differences_.reserve(differences.size());
    starts_.reserve(differences.size());
    gapsInA_.reserve(differences.size());
    for (const Difference& difference : differences)
        Append(difference);
}

void AlignedLayout::Append(const Difference& difference) {
    differences_.push_back(difference);
    starts_.push_back(difference.atA + gaps_);
    gapsInA_.push_back(gaps_);
    gaps_ += Width(difference) - difference.lengthA;
    size_ = std::max(sizeA_ + gaps_, sizeB_);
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
