// A run of a document cut into chunks where its content says (a rolling hash over the last 64
// bytes), so that the same bytes are cut the same way in two files wherever they lie, each chunk
// with a strong hash of its bytes. Memory follows the number of chunks, not the bytes.
#pragma once

#include "document/ByteRange.h"

#include <cstdint>
#include <functional>
#include <vector>

class Document;

struct ChunkHash {
    uint64_t low = 0;
    uint64_t high = 0;
    friend auto operator<=>(const ChunkHash&, const ChunkHash&) = default;
};

struct Chunk {
    int64_t at = 0;
    ChunkHash hash;
};

struct ChunkSizes {
    // A power of two: chunks are about this long, none shorter than a quarter of it unless it
    // ends the run, none longer than four times it.
    int64_t average = 4096;
    int64_t Least() const { return average / 4; }
    int64_t Most() const { return average * 4; }
};

// The chunk sizes for runs of up to longest bytes: 4 KiB, or larger so that a run holds no more
// than about a quarter of a million chunks.
ChunkSizes ChunkSizesFor(int64_t longest);

// The chunks of range of document, in order, the first at range's start; a chunk ends where the
// next begins, the last at range's end. A long range is cut in a few segments at once, each from
// its own start. read is told of the bytes read on this thread, those of the others included. read
// is told the count of bytes read as they are; nothing is returned once stopped says so (asked
// between blocks). Raises what the document's reads raise.
std::vector<Chunk> CutIntoChunks(const Document& document, ByteRange range, ChunkSizes sizes,
                                 const std::function<void(int64_t bytes)>& read,
                                 const std::function<bool()>& stopped);
