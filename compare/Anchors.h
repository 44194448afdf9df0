// The chunks two files share that can hold a comparison in place: those whose bytes occur once
// in each file, kept as the longest chain that runs forward in both, so that between two
// anchors only the bytes that differ are left to look at.
#pragma once

#include "compare/ContentChunks.h"

#include <cstdint>
#include <vector>

// The index of a chunk in the first file's chunks and in the second's.
struct Anchor {
    uint32_t a = 0;
    uint32_t b = 0;
    friend bool operator==(const Anchor&, const Anchor&) = default;
};

// The anchors of chunks a and b, in order on both sides: the longest chain of unique matches,
// grown through the equal chunks beside each.
std::vector<Anchor> FindAnchors(const std::vector<Chunk>& a, const std::vector<Chunk>& b);
