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

// The chain grown through the chunks about each anchor that match too though they are not unique
// (a run of zeros cut into equal chunks), forward and back up to the next anchor, so that such
// runs need no second look.
std::vector<Anchor> Extended(const std::vector<Anchor>& chain, const std::vector<Chunk>& a,
                             const std::vector<Chunk>& b) {
    std::vector<Anchor> grown;
    grown.reserve(chain.size());
    Anchor reached{0, 0};
    for (size_t k = 0; k <= chain.size(); ++k) {
        const Anchor next = k < chain.size() ? chain[k]
                                             : Anchor{static_cast<uint32_t>(a.size()),
                                                      static_cast<uint32_t>(b.size())};
        // Forward from the last anchor kept, then back from the next one.
        Anchor at = reached;
        while (at.a < next.a && at.b < next.b && a[at.a].hash == b[at.b].hash) {
            grown.push_back(at);
            ++at.a;
            ++at.b;
        }
        std::vector<Anchor> before;
        Anchor back = next;
        while (back.a > at.a && back.b > at.b && a[back.a - 1].hash == b[back.b - 1].hash) {
            --back.a;
            --back.b;
            before.push_back(back);
        }
        grown.insert(grown.end(), before.rbegin(), before.rend());
        if (k == chain.size())
            break;
        grown.push_back(next);
        reached = {next.a + 1, next.b + 1};
    }
    return grown;
}

} // namespace

std::vector<Anchor> FindAnchors(const std::vector<Chunk>& a, const std::vector<Chunk>& b) {
    return Extended(LongestRisingChain(UniqueMatches(a, b)), a, b);
}
