#include "overview/core/RangeWalk.h"

#include "document/Document.h"

bool RangeWalk::Step(const Document& document, const std::function<bool()>& goOn,
                     const Take& take) {
    if (Ended())
        return true;
    bool stopped = false;
    document.Visit({next_, range_.End() - next_}, 0, kBlock, false,
                   [&](const DocumentBlock& block) {
                       take(block.at, block.bytes.first(static_cast<size_t>(block.own)));
                       next_ = block.at + block.own;
                       stopped = !goOn();
                       return !stopped;
                   });
    // A document shorter than the range (cut since the walk began) has nothing more to give.
    if (!stopped)
        next_ = range_.End();
    return Ended();
}
