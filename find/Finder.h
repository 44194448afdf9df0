// A search of Find and Replace made ready to run: where its matches stand in a range of a
// document, forward, backward and all of them in turn. Each kind (bytes of a fixed shape, a
// number within a tolerance, a regular expression) finds them in its own way; all of them find
// what the same search of the range's bytes laid out flat would find, whatever the document's
// pieces and blocks.
#pragma once

#include "document/ByteRange.h"

#include <cstdint>
#include <functional>
#include <optional>

class Document;

struct Match {
    int64_t at = 0;
    int64_t length = 0;

    int64_t End() const { return at + length; }
    friend bool operator==(const Match&, const Match&) = default;
};

class Finder {
public:
    // Hears how many bytes have been looked at after each step; returns false to stop.
    using Progress = std::function<bool(int64_t done)>;
    // Hears each match in turn; returns false to stop.
    using Sink = std::function<bool(const Match& match)>;

    virtual ~Finder() = default;

    // The matches that lie whole in within and start at or after from, in order, each starting
    // at or after the end of the one before. A step is about this many bytes (1 or more).
    virtual void Matches(const Document& document, ByteRange within, int64_t from, int64_t step,
                         const Sink& sink, const Progress& keepGoing) const = 0;
    // The match that lies whole in within and starts at the highest offset below before.
    virtual std::optional<Match> Last(const Document& document, ByteRange within, int64_t before,
                                      int64_t step, const Progress& keepGoing) const = 0;
    // The match that starts at at and lies whole in within, if one does.
    virtual std::optional<Match> At(const Document& document, ByteRange within,
                                    int64_t at) const = 0;

    // The first of Matches.
    std::optional<Match> First(const Document& document, ByteRange within, int64_t from,
                               int64_t step, const Progress& keepGoing) const;
};
