/*
 * Tests the byte statistics and the file type lookup. ByteCounter is stepped over part of a
 * document and compared with a direct count, entropy is checked on inputs whose value is known
 * exactly, and FileTypeOf is given the first bytes of a file or a short text.
 */
#include "overview/core/ByteCounts.h"
#include "overview/core/FileType.h"

#include "SeededBytes.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

TEST(Statistics, CountsMatchAPlainCount) {
    std::vector<uint8_t> bytes = RandomBytes(200003, 11);
    Append(bytes, std::vector<uint8_t>(70000, 0x41));
    PieceTable document(std::make_shared<MemorySource>(bytes));
    // Leaves out 13 bytes at the front and 7 at the back, so counting outside the range would
    // show.
    const ByteRange range{13, static_cast<int64_t>(bytes.size()) - 20};
    ByteCounter counter(range);
    // The callback asks for a stop each time, so the count has to carry over from one Step to the
    // next.
    while (!counter.Step(document, [] { return false; })) {
    }
    std::array<uint64_t, 256> plain{};
    for (int64_t i = range.start; i < range.End(); ++i)
        ++plain[bytes[static_cast<size_t>(i)]];
    EXPECT_EQ(counter.Counts().counts, plain);
    EXPECT_EQ(counter.Counts().length, static_cast<uint64_t>(range.size));
    EXPECT_EQ(counter.Counted(), range.size);
}

TEST(Statistics, EntropyInBitsPerByte) {
    ByteCounts every;
    // Three rounds of all 256 values: equal shares give log2(256) = 8 bits.
    std::vector<uint8_t> values(size_t{256} * 3);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint8_t>(i);
    every.Add(values);
    EXPECT_DOUBLE_EQ(every.Entropy(), 8.0);
    ByteCounts one;
    one.Add(std::vector<uint8_t>(1000, 7));
    EXPECT_DOUBLE_EQ(one.Entropy(), 0.0);
    ByteCounts halves;
    halves.Add(std::vector<uint8_t>{1, 2, 1, 2});
    EXPECT_DOUBLE_EQ(halves.Entropy(), 1.0);
    // No bytes at all must give 0, not the result of dividing by a zero length.
    EXPECT_DOUBLE_EQ(ByteCounts{}.Entropy(), 0.0);
}

// Reads at most kFileTypeHead bytes and shrinks the buffer to what arrived; a file that cannot be
// opened gives an empty vector.
std::vector<uint8_t> HeadOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(kFileTypeHead));
    in.read(reinterpret_cast<char*>(bytes.data()), kFileTypeHead);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

TEST(Statistics, TheTypeIsToldByTheBytesAlone) {
    // On Linux this path is the running test program itself, so an ELF file is always at hand.
    EXPECT_NE(FileTypeOf(HeadOf("/proc/self/exe")).find("ELF 64-bit LSB"), std::string::npos);
    const std::string text = "plain words\n";
    EXPECT_EQ(FileTypeOf(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
              "ASCII text");
    EXPECT_EQ(FileTypeOf({}), "empty");
    // The same bytes with a magic database that does not exist: the lookup answers "unknown"
    // instead of failing.
    EXPECT_EQ(FileTypeOf(HeadOf("/proc/self/exe"), "/nonexistent/magic.mgc"), "unknown");
}

} // namespace
