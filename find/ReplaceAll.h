// Replace All: every match of a range put in place of, as one undo step, the matches found first
// (16 bytes each) and replaced from the last to the first, so that none moves before its turn
// and no replacement is searched again.
#pragma once

#include "document/Document.h"
#include "find/FindQuery.h"
#include "find/Finder.h"

#include <cstdint>
#include <deque>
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

// Replace All a slice at a time, so that the window runs between the slices: Begin opens the one
// undo step, each Step puts the replacement in place of up to most matches (from the last one
// down), and the Step that makes the last closes the step. Abandon, after an error or instead of
// the next Step, closes it and takes back what was made. Nothing else may change the document
// from Begin until the end.
class SlicedReplace {
public:
    SlicedReplace(std::deque<Match> matches, Replacement replacement)
        : matches_(std::move(matches)), replacement_(std::move(replacement)),
          keeps_(replacement_.KeepsAny()) {}

    int64_t Count() const { return static_cast<int64_t>(matches_.size()); }
    int64_t Done() const { return done_; }
    void Begin(Document& document) { document.BeginGroup(); }
    // Whether every match has been replaced; the step is closed then.
    bool Step(Document& document, int64_t most);
    void Abandon(Document& document);
    ReplacedAll Result() const;

private:
    std::deque<Match> matches_;
    Replacement replacement_;
    bool keeps_;
    int64_t done_ = 0;
    int64_t grown_ = 0;
    std::vector<uint8_t> found_;
};
