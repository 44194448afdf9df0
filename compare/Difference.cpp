/*
 * Classifies a difference by the lengths of its two runs and writes one out as a line of text.
 */
#include "compare/Difference.h"

DifferenceKind KindOf(int64_t lengthA, int64_t lengthB) {
    if (lengthA > 0 && lengthB > 0)
        return DifferenceKind::Changed;
    // Two zero lengths come out as Inserted, so a caller has to drop an empty difference
    // beforehand.
    return lengthA > 0 ? DifferenceKind::Deleted : DifferenceKind::Inserted;
}

std::string DifferenceLine(const Difference& difference) {
    const char* word = difference.kind == DifferenceKind::Changed   ? "changed"
                       : difference.kind == DifferenceKind::Deleted ? "deleted"
                                                                    : "inserted";
    return std::string(word) + ' ' + std::to_string(difference.atA) + ' ' +
           std::to_string(difference.lengthA) + ' ' + std::to_string(difference.atB) + ' ' +
           std::to_string(difference.lengthB);
}
