// A range of a document's bytes: where it starts and how many bytes it holds, 64-bit both.
#pragma once

#include <algorithm>
#include <cstdint>

struct ByteRange {
    int64_t start = 0;
    int64_t size = 0;

    int64_t End() const { return start + size; }
    bool Empty() const { return size <= 0; }
    bool Contains(int64_t offset) const { return offset >= start && offset < End(); }
    // The part of this range that lies in other; empty (at the nearer edge) when none does.
    ByteRange Within(const ByteRange& other) const {
        const int64_t from = std::clamp(start, other.start, other.End());
        const int64_t to = std::clamp(End(), from, other.End());
        return {from, to - from};
    }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};
