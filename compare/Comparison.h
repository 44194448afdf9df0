// The comparison of two documents of any size: every difference, found in order from the start
// and told as it is found, in memory that follows the number of content chunks, not the bytes.
//
// Aligned (the default), insertions and deletions are found wherever they lie: the common start
// and end are set aside; the rest is read from its start on in both, each difference diffed in a
// small window (ExactDiff.h) up to where the two agree again, so that scattered edits cost one
// pass over both files. Where no window finds them agreeing again, the rest of each is cut into
// content-defined chunks (ContentChunks.h); the chunks that occur once in each file and run
// forward in both are anchors (Anchors.h); the stretches between anchors, their own common start
// and end set aside again, are diffed the same way, or told as one changed run where that would
// cost too much. Differences that
// only a few equal bytes part are told as one changed run. Positional, the bytes at the same
// offsets are compared, and what one file has past the other's end is deleted or inserted.
#pragma once

#include "compare/Difference.h"
#include "compare/ExactDiff.h"

#include <atomic>
#include <cstdint>
#include <functional>

class Document;

struct CompareOptions {
    bool positional = false;
    // The chunks' average size, a power of two of 16 or more; 0 for one that suits the sizes.
    int64_t averageChunk = 0;
    // The longest stretch on either side that is diffed exactly, held in memory to be.
    int64_t mostExact = int64_t{4} << 20;
    ExactDiffLimits exact;
};

struct CompareEvents {
    // Each difference, in order; called on the comparing thread.
    std::function<void(const Difference&)> found;
    // The bytes looked at so far of a total of both documents' sizes, now and then.
    std::function<void(int64_t done, int64_t total)> progress;
};

enum class CompareEnd : uint8_t { Finished, Stopped };

// Compares a with b, telling events of every difference, until done or until stopped is set.
// Both documents must stay unchanged meanwhile; they are read from this thread and one more.
// Raises what their reads raise (a file changed on disk), std::bad_alloc.
CompareEnd CompareDocuments(const Document& a, const Document& b, const CompareOptions& options,
                            const CompareEvents& events, const std::atomic<bool>& stopped);
