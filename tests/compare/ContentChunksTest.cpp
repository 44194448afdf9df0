#include "compare/ContentChunks.h"

#include "document/MemorySource.h"
#include "document/PieceTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
    std::mt19937_64 random(seed);
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

std::vector<Chunk> Cut(const std::vector<uint8_t>& bytes, ByteRange range, ChunkSizes sizes) {
    const PieceTable document(std::make_shared<MemorySource>(bytes));
    return CutIntoChunks(document, range, sizes, {}, [] { return false; });
}

// The chunks cover the range in order, within their sizes but for the last of a segment; the
// same bytes are cut the same way wherever they lie.
TEST(ContentChunks, CutTheSameBytesTheSameWayInOrderedChunks) {
    const std::vector<uint8_t> bytes = RandomBytes(size_t{300} << 20, 4);
    const ChunkSizes sizes = ChunkSizesFor(int64_t{300} << 20);
    const ByteRange range{1000, (int64_t{300} << 20) - 2000};
    const std::vector<Chunk> chunks = Cut(bytes, range, sizes);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().at, range.start);
    size_t longer = 0;
    for (size_t i = 1; i < chunks.size(); ++i) {
        const int64_t length = chunks[i].at - chunks[i - 1].at;
        ASSERT_GT(length, 0);
        longer += length > sizes.Most() ? 1 : 0;
    }
    EXPECT_EQ(longer, 0u);
    EXPECT_LE(range.End() - chunks.back().at, sizes.Most());
    // A run cut from another start finds the same boundaries once it is past a chunk or two.
    const std::vector<Chunk> shifted = Cut(bytes, {5000, 4 << 20}, sizes);
    size_t shared = 0;
    for (const Chunk& chunk : shifted)
        for (const Chunk& other : chunks)
            if (other.at == chunk.at && other.hash == chunk.hash)
                ++shared;
    EXPECT_GE(shared + 3, shifted.size());
}

} // namespace
