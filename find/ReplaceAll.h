// Replace All: every match of a range put in place of, as one undo step, the matches found first
// (16 bytes each) and replaced from the last to the first, so that none moves before its turn
// and no replacement is searched again.
#pragma once

#include "document/Document.h"
#include "find/FindQuery.h"
#include "find/Finder.h"

#include <cstdint>
#include <vector>

struct ReplacedAll {
    int64_t count = 0;
    // The one change that covers them all: from the first match's start to the last one's end.
    DocumentChange change;
};

// The matches of finder that lie whole in within, each past the end of the one before.
std::vector<Match> AllMatches(
    const Document& document, const Finder& finder, ByteRange within,
    int64_t step = int64_t{1} << 24,
    const Finder::Progress& keepGoing = [](int64_t) { return true; });

// Puts replacement in place of each of matches (in order, none overlapping another) as one undo
// step. Raises what Replace raises, with the document as it was. Matches is any container of
// them that can be walked from its end (a vector, the deque of a hit list).
template <class Matches>
ReplacedAll ReplaceMatches(Document& document, const Matches& matches,
                           const Replacement& replacement) {
    if (matches.empty())
        return {};
    int64_t grown = 0;
    std::vector<uint8_t> found;
    std::vector<uint8_t> put = replacement.bytes;
    const bool keeps = replacement.KeepsAny();
    document.BeginGroup();
    bool made = false;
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
