/*
 * Runs Matches with a sink that keeps the first hit and returns false, so the walk ends there.
 */
#include "find/Finder.h"

std::optional<Match> Finder::First(const Document& document, ByteRange within, int64_t from,
                                   int64_t step, const Progress& keepGoing) const {
    std::optional<Match> first;
    Matches(
        document, within, from, step,
        [&first](const Match& match) {
            first = match;
            return false;
        },
        keepGoing);
    return first;
}
