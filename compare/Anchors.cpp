#include "compare/Anchors.h"

#include <algorithm>

namespace {

struct HashedIndex {
    ChunkHash hash;
    uint32_t index = 0;
};

std::vector<HashedIndex> SortedByHash(const std::vector<Chunk>& chunks) {
    std::vector<HashedIndex> sorted(chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i)
        sorted[i] = {chunks[i].hash, static_cast<uint32_t>(i)};
    std::sort(sorted.begin(), sorted.end(),
              [](const HashedIndex& x, const HashedIndex& y) { return x.hash < y.hash; });
    return sorted;
}

// The run of entries from i on that share entry i's hash: its end.
size_t SameHashEnd(const std::vector<HashedIndex>& sorted, size_t i) {
    size_t end = i + 1;
    while (end < sorted.size() && sorted[end].hash == sorted[i].hash)
        ++end;
    return end;
}

// The pairs of chunks whose hash occurs once on each side, in the first file's order.
std::vector<Anchor> UniqueMatches(const std::vector<Chunk>& a, const std::vector<Chunk>& b) {
    const std::vector<HashedIndex> sortedA = SortedByHash(a);
    const std::vector<HashedIndex> sortedB = SortedByHash(b);
    std::vector<Anchor> matches;
    size_t i = 0;
    size_t j = 0;
    while (i < sortedA.size() && j < sortedB.size()) {
        if (sortedA[i].hash < sortedB[j].hash) {
            i = SameHashEnd(sortedA, i);
        } else if (sortedB[j].hash < sortedA[i].hash) {
            j = SameHashEnd(sortedB, j);
        } else {
            const size_t endA = SameHashEnd(sortedA, i);
            const size_t endB = SameHashEnd(sortedB, j);
            if (endA == i + 1 && endB == j + 1)
                matches.push_back({sortedA[i].index, sortedB[j].index});
            i = endA;
            j = endB;
        }
    }
    std::sort(matches.begin(), matches.end(),
              [](const Anchor& x, const Anchor& y) { return x.a < y.a; });
    return matches;
}

// The longest chain of matches whose second indices rise too (patience sorting).
std::vector<Anchor> LongestRisingChain(const std::vector<Anchor>& matches) {
    std::vector<uint32_t> tails; // index into matches of the least tail of each length
    std::vector<int64_t> previous(matches.size(), -1);
    for (uint32_t i = 0; i < matches.size(); ++i) {
        const auto place =
            std::lower_bound(tails.begin(), tails.end(), matches[i].b,
                             [&](uint32_t tail, uint32_t b) { return matches[tail].b < b; });
        if (place != tails.begin())
            previous[i] = *(place - 1);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<Anchor> chain;
    for (int64_t i = tails.empty() ? int64_t{-1} : int64_t{tails.back()}; i >= 0; i = previous[i])
        chain.push_back(matches[i]);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

} // namespace

std::vector<Anchor> FindAnchors(const std::vector<Chunk>& a, const std::vector<Chunk>& b) {
    return LongestRisingChain(UniqueMatches(a, b));
}
