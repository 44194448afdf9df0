// Replace All: every match of a range put in place of, as one undo step, the matches found first
// (16 bytes each) and replaced from the last to the first, so that none moves before its turn
// and no replacement is searched again.
#pragma once

#include "document/Document.h"
#include "find/FindQuery.h"
#include "find/Finder.h"

#include <cstdint>
#include <span>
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
// step. Raises what Replace raises, with the document as it was.
ReplacedAll ReplaceMatches(Document& document, std::span<const Match> matches,
                           const Replacement& replacement);
