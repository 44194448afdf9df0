// The strings of a range of a document, found in a walk that can stop between blocks and go on.
#pragma once

#include "document/ByteRange.h"
#include "overview/core/RangeWalk.h"
#include "overview/core/StringScanner.h"

#include <functional>

class Document;

class StringsPass {
public:
    StringsPass(ByteRange range, int fewest) : walk_(range), scanner_(fewest) {}
    // Scans on until goOn (asked after each block) says to stop; true once the range is done
    // and its runs are in order. Raises what the document's read raises.
    bool Step(const Document& document, const std::function<bool()>& goOn) {
        if (walk_.Ended())
            return true;
        const bool ended =
            walk_.Step(document, goOn, [this](int64_t at, std::span<const uint8_t> bytes) {
                scanner_.Add(at, bytes);
            });
        if (ended)
            scanner_.Finish();
        return ended;
    }
    const StringScanner& Scanner() const { return scanner_; }
    ByteRange Range() const { return walk_.Range(); }
    int64_t Scanned() const { return walk_.Next() - walk_.Range().start; }

private:
    RangeWalk walk_;
    StringScanner scanner_;
};
