/*
 * Gathers a range's matches in order, then replaces them in bounded slices from the back, with
 * done_ and grown_ carrying the progress from one Step to the next and into Result.
 */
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

bool SlicedReplace::Step(Document& document, int64_t most) {
    std::vector<uint8_t> put = replacement_.bytes;
    for (int64_t made = 0; made < most && done_ < Count(); ++made) {
        // With 5 matches and done_ at 2, the index is 2, since 4 and 3 are already replaced.
        const Match& match = matches_[static_cast<size_t>(Count() - 1 - done_)];
        if (keeps_) {
            found_.resize(static_cast<size_t>(match.length));
            document.Read(match.at, found_);
            put = replacement_.For(found_);
        }
        document.Replace({match.at, match.length}, put);
        // Counted only after Replace returns, so Abandon can tell whether an exception left
        // anything to undo.
        ++done_;
        grown_ += static_cast<int64_t>(put.size()) - match.length;
    }
    if (done_ < Count())
        return false;
    document.EndGroup();
    return true;
}

void SlicedReplace::Abandon(Document& document) {
    document.EndGroup();
    if (done_ > 0)
        document.Undo();
    done_ = 0;
    grown_ = 0;
}

ReplacedAll SlicedReplace::Result() const {
    if (matches_.empty())
        return {};
    const int64_t from = matches_.front().at;
    // Measured in offsets from before the replacing: 2 bytes at 10 and 3 at 20, each replaced by
    // 4, give removed 13 and grown_ 3, so 16 bytes now stand there.
    const int64_t removed = matches_.back().End() - from;
    return {done_, {from, removed, removed + grown_}};
}
