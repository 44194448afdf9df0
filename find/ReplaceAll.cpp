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

ReplacedAll ReplaceMatches(Document& document, std::span<const Match> matches,
                           const Replacement& replacement) {
    if (matches.empty())
        return {};
    int64_t grown = 0;
    std::vector<uint8_t> found;
    std::vector<uint8_t> put = replacement.bytes;
    document.BeginGroup();
    bool made = false;
    const bool keeps = replacement.KeepsAny();
    try {
        for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
            if (keeps) {
                found.resize(static_cast<size_t>(match->length));
                document.Read(match->at, found);
                put = replacement.For(found);
            }
            document.Replace({match->at, match->length}, put);
            made = true;
            grown += static_cast<int64_t>(put.size()) - match->length;
        }
    } catch (...) {
        document.EndGroup();
        if (made)
            document.Undo();
        throw;
    }
    document.EndGroup();
    const int64_t from = matches.front().at;
    const int64_t removed = matches.back().End() - from;
    return {static_cast<int64_t>(matches.size()), {from, removed, removed + grown}};
}
