// Two compared files laid side by side so that matching bytes stay level: a run of places, each
// holding a byte of the first file, of the second, or of both, in order on both sides; where one
// file has bytes the other lacks, the other has a gap. A changed run of unequal lengths takes
// the longer length, the shorter side ending in a gap.
#pragma once

#include "compare/Difference.h"

#include <cstdint>
#include <vector>

enum class PlaceKind : uint8_t { Same, Changed, OnlyInA, OnlyInB };

// What stands at one place: the offset of each side's byte, or -1 for a gap.
struct AlignedPlace {
    int64_t a = -1;
    int64_t b = -1;
    PlaceKind kind = PlaceKind::Same;
    friend bool operator==(const AlignedPlace&, const AlignedPlace&) = default;
};

class AlignedLayout {
public:
    AlignedLayout() = default;
    // differences must be a comparison's of files of sizeA and sizeB bytes, in order.
    AlignedLayout(std::vector<Difference> differences, int64_t sizeA, int64_t sizeB);

    // The next difference, after all those given, as a comparison finds it.
    void Append(const Difference& difference);

    // The count of places.
    int64_t Size() const { return size_; }
    // place must lie within [0, Size()).
    AlignedPlace At(int64_t place) const;
    // The place where difference index (of those given) begins.
    int64_t PlaceOf(size_t index) const { return starts_[index]; }

private:
    std::vector<Difference> differences_;
    // Where each difference begins among the places, and how many gaps the first file has
    // before it.
    std::vector<int64_t> starts_;
    std::vector<int64_t> gapsInA_;
    int64_t gaps_ = 0;
    int64_t sizeA_ = 0;
    int64_t sizeB_ = 0;
    int64_t size_ = 0;
};
