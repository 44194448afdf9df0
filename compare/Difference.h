// One difference between two files: a run of the first file's bytes that the second holds
// otherwise (changed), lacks (deleted) or a run the second adds (inserted), with where it lies
// in each. Applied in order, a comparison's differences turn the first file into the second.
#pragma once

#include <cstdint>
#include <string>

enum class DifferenceKind : uint8_t { Changed, Deleted, Inserted };

struct Difference {
    DifferenceKind kind = DifferenceKind::Changed;
    int64_t atA = 0;
    int64_t lengthA = 0;
    int64_t atB = 0;
    int64_t lengthB = 0;

    int64_t EndA() const { return atA + lengthA; }
    int64_t EndB() const { return atB + lengthB; }
    friend bool operator==(const Difference&, const Difference&) = default;
};

// The kind of a difference for its two runs' lengths: changed when both hold bytes.
DifferenceKind KindOf(int64_t lengthA, int64_t lengthB);

// "changed 10 4 10 4": the kind's word and the four numbers in decimal, as the command line
// prints a difference and Copy Differences copies it.
std::string DifferenceLine(const Difference& difference);
