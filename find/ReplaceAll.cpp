#include "find/ReplaceAll.h"

std::vector<Match> AllMatches(const Document& document, const Finder& finder, ByteRange within,
                              int64_t step, const Finder::Progress& keepGoing) {
    std::vector<Match> matches;
    finder.Matches(
        document, within, within.start, step,
        [&matches](const Match& match) {
            matches.push_back(match);
            return true;
        },
        keepGoing);
    return matches;
}
