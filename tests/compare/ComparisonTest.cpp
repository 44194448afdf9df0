#include "compare/Comparison.h"

#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<Document> DocumentOf(const Bytes& bytes) {
    return std::make_unique<PieceTable>(std::make_shared<MemorySource>(bytes));
}

std::vector<Difference> Compare(const Document& a, const Document& b, CompareOptions options = {}) {
    std::vector<Difference> found;
    std::atomic<bool> stopped{false};
    CompareEvents events;
    events.found = [&](const Difference& difference) { found.push_back(difference); };
    EXPECT_EQ(CompareDocuments(a, b, options, events, stopped), CompareEnd::Finished);
    return found;
}

std::vector<Difference> Compare(const Bytes& a, const Bytes& b, CompareOptions options = {}) {
    return Compare(*DocumentOf(a), *DocumentOf(b), options);
}

// The differences applied in order to a, the bytes they put in taken from b; each checked to
// lie in order, touching no other, with the kind its lengths give.
Bytes Applied(const Bytes& a, const Bytes& b, const std::vector<Difference>& differences) {
    Bytes result;
    int64_t fromA = 0;
    for (const Difference& difference : differences) {
        EXPECT_EQ(difference.kind, KindOf(difference.lengthA, difference.lengthB));
        EXPECT_GT(difference.lengthA + difference.lengthB, 0);
        EXPECT_GE(difference.atA, fromA);
        if (difference.atA < fromA || difference.EndA() > static_cast<int64_t>(a.size()) ||
            difference.EndB() > static_cast<int64_t>(b.size()))
            return {};
        if (&difference != &differences.front()) {
            EXPECT_GT(difference.atA, fromA) << "differences touch";
        }
        result.insert(result.end(), a.begin() + fromA, a.begin() + difference.atA);
        EXPECT_EQ(static_cast<int64_t>(result.size()), difference.atB);
        result.insert(result.end(), b.begin() + difference.atB, b.begin() + difference.EndB());
        fromA = difference.EndA();
    }
    result.insert(result.end(), a.begin() + fromA, a.end());
    return result;
}

CompareOptions Chunked(int64_t averageChunk, int64_t mostExact) {
    CompareOptions options;
    options.averageChunk = averageChunk;
    options.mostExact = mostExact;
    return options;
}

CompareOptions Positional() {
    CompareOptions options;
    options.positional = true;
    return options;
}

Bytes RandomBytes(std::mt19937& random, size_t size) {
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

// Edits of every kind at places at least apart bytes from each other, from the end back so
// that the places stay where they were drawn.
Bytes Edited(std::mt19937& random, Bytes bytes, int edits, int64_t apart, int64_t longest) {
    std::vector<int64_t> places;
    for (int64_t at = apart / 2; at + apart / 2 < static_cast<int64_t>(bytes.size()); at += apart)
        places.push_back(at + static_cast<int64_t>(random() % (apart / 4)));
    std::shuffle(places.begin(), places.end(), random);
    places.resize(std::min<size_t>(places.size(), edits));
    std::sort(places.rbegin(), places.rend());
    for (const int64_t at : places) {
        const auto length = static_cast<int64_t>(1 + random() % longest);
        const Bytes fresh = RandomBytes(random, static_cast<size_t>(length));
        switch (random() % 3) {
        case 0:
            bytes.insert(bytes.begin() + at, fresh.begin(), fresh.end());
            break;
        case 1:
            bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
            break;
        default:
            std::copy(fresh.begin(), fresh.end(), bytes.begin() + at);
            break;
        }
    }
    return bytes;
}

struct EditedPairCase {
    const char* name;
    size_t size;
    int edits;
    int64_t longestEdit;
    CompareOptions options;
};

void PrintTo(const EditedPairCase& row, std::ostream* out) {
    *out << row.name;
}

class EditedPair : public testing::TestWithParam<EditedPairCase> {};

TEST_P(EditedPair, DifferencesTurnAIntoBInNoMoreStepsThanTheEdits) {
    const EditedPairCase& row = GetParam();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        const Bytes a = RandomBytes(random, row.size);
        const Bytes b = Edited(random, a, row.edits, 4 * row.longestEdit + 64, row.longestEdit);
        const std::vector<Difference> differences = Compare(a, b, row.options);
        ASSERT_EQ(Applied(a, b, differences), b) << "seed " << seed;
        EXPECT_LE(differences.size(), static_cast<size_t>(row.edits)) << "seed " << seed;
        EXPECT_EQ(Compare(a, a, row.options).size(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Comparison, EditedPair,
    testing::Values(
        // Short enough to be diffed exactly in one piece.
        EditedPairCase{"Short", 3000, 6, 40, {}},
        // Chunked, the stretches between anchors diffed exactly.
        EditedPairCase{"Chunked", 200000, 30, 300, Chunked(256, 1024)},
        // Edits longer than every window, so that the rest is anchored by its chunks.
        EditedPairCase{"LongerThanTheWindows", 200000, 10, 3000, Chunked(256, 1024)},
        // Edits longer than the chunks, so that stretches span several.
        EditedPairCase{"LongEdits", 200000, 10, 3000, Chunked(256, 8192)},
        // The chunk sizes chosen for the length, past the exact limit.
        EditedPairCase{"Default", 3 << 20, 20, 5000, Chunked(0, 64 << 10)}),
    [](const testing::TestParamInfo<EditedPairCase>& info) { return info.param.name; });

// Long enough that each side is cut in segments at once: the edits are still found exactly.
TEST(Comparison, ALongPairCutInSegmentsGivesTheEditsExactly) {
    std::mt19937 random(1);
    const Bytes a = RandomBytes(random, size_t{160} << 20);
    const Bytes b = Edited(random, a, 8, int64_t{16} << 20, 5000);
    const std::vector<Difference> differences = Compare(a, b);
    EXPECT_EQ(Applied(a, b, differences), b);
    EXPECT_EQ(differences.size(), 8u);
}

TEST(Comparison, EdgesOfTheInput) {
    const Bytes none;
    const Bytes some(5000, 'x');
    EXPECT_TRUE(Compare(none, none).empty());
    EXPECT_EQ(Compare(none, some),
              (std::vector<Difference>{{DifferenceKind::Inserted, 0, 0, 0, 5000}}));
    EXPECT_EQ(Compare(some, none),
              (std::vector<Difference>{{DifferenceKind::Deleted, 0, 5000, 0, 0}}));
    Bytes grown = some;
    grown.insert(grown.begin() + 2000, 'y');
    // Among equal bytes, the insert lies at the first place it can.
    EXPECT_EQ(Compare(some, grown),
              (std::vector<Difference>{{DifferenceKind::Inserted, 2000, 0, 2000, 1}}));
}

// An insert one of whose bytes equals the byte after it could be told as two inserts about that
// byte, joined into a change of one byte into many: it is told as the insert it is.
TEST(Comparison, AnInsertSharingAByteByChanceIsOneInsert) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        const Bytes a = RandomBytes(random, 100000);
        Bytes inserted = RandomBytes(random, 54);
        const int64_t at = 50000;
        inserted[45] = a[at];
        inserted.front() = static_cast<uint8_t>(a[at] ^ 1);
        inserted.back() = static_cast<uint8_t>(a[at - 1] ^ 1);
        Bytes b = a;
        b.insert(b.begin() + at, inserted.begin(), inserted.end());
        // A change far on, so that the insert is found a window at a time.
        b[90000] ^= 0xFF;
        EXPECT_EQ(Compare(a, b, Chunked(0, 1024)),
                  (std::vector<Difference>{{DifferenceKind::Inserted, at, 0, at, 54},
                                           {DifferenceKind::Changed, 89946, 1, 90000, 1}}))
            << "seed " << seed;
        EXPECT_EQ(Compare(b, a, Chunked(0, 1024)),
                  (std::vector<Difference>{{DifferenceKind::Deleted, at, 54, at, 0},
                                           {DifferenceKind::Changed, 90000, 1, 89946, 1}}))
            << "seed " << seed;
    }
}

// Bytes overwritten with a value that the byte after them holds too: the change is as long as the
// overwrite, though a script may pair that byte with one of the new ones.
TEST(Comparison, AnOverwriteBesideAnEqualByteIsAsLongAsTheOverwrite) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        Bytes a = RandomBytes(random, 100000);
        const int64_t at = 50000;
        a[at + 16] = 0xA5;
        a[at] = 0x11;
        a[at + 15] = 0x22;
        Bytes b = a;
        std::fill(b.begin() + at, b.begin() + at + 16, 0xA5);
        b[90000] ^= 0xFF;
        EXPECT_EQ(Compare(a, b, Chunked(0, 1024)).front(),
                  (Difference{DifferenceKind::Changed, at, 16, at, 16}))
            << "seed " << seed;
    }
}

TEST(Comparison, RepeatedContentFindsNoFalseAnchors) {
    // Long equal runs of zeros, which cut into equal chunks that occur many times, around edits.
    std::mt19937 random(3);
    Bytes a(1 << 20, 0);
    Bytes b = a;
    b[300000] = 1;
    b.insert(b.begin() + 700000, 4096, 7);
    const CompareOptions small = Chunked(256, 1024);
    const std::vector<Difference> differences = Compare(a, b, small);
    EXPECT_EQ(Applied(a, b, differences), b);
    EXPECT_EQ(differences,
              (std::vector<Difference>{{DifferenceKind::Changed, 300000, 1, 300000, 1},
                                       {DifferenceKind::Inserted, 700000, 0, 700000, 4096}}));
}

TEST(Comparison, RepeatedBytesStillTurnAIntoB) {
    // Few distinct bytes: chunks repeat, windows share runs by the byte, scripts tie.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        Bytes a(300000);
        for (uint8_t& byte : a)
            byte = static_cast<uint8_t>(random() % 3 == 0 ? random() % 2 : 0);
        const Bytes b = Edited(random, a, 40, 2000, 200);
        EXPECT_EQ(Applied(a, b, Compare(a, b, Chunked(256, 1024))), b) << "seed " << seed;
        EXPECT_EQ(Applied(b, a, Compare(b, a)), a) << "seed " << seed;
    }
}

TEST(Comparison, PositionalComparesTheSameOffsets) {
    Bytes a(10000, 'a');
    Bytes b = a;
    b[10] = 'b';
    b[11] = 'b';
    b[13] = 'b';
    b.resize(12000, 'c');
    const std::vector<Difference> differences = Compare(a, b, Positional());
    EXPECT_EQ(differences,
              (std::vector<Difference>{{DifferenceKind::Changed, 10, 2, 10, 2},
                                       {DifferenceKind::Changed, 13, 1, 13, 1},
                                       {DifferenceKind::Inserted, 10000, 0, 10000, 2000}}));
    // A run that crosses a block of the read is told once.
    Bytes far(3 << 20, 0);
    Bytes farB = far;
    std::fill(farB.begin() + (1 << 20) - 5, farB.begin() + (1 << 20) + 5, 1);
    EXPECT_EQ(
        Compare(far, farB, Positional()),
        (std::vector<Difference>{{DifferenceKind::Changed, (1 << 20) - 5, 10, (1 << 20) - 5, 10}}));
    EXPECT_EQ(Compare(b, a, Positional()).back(),
              (Difference{DifferenceKind::Deleted, 10000, 2000, 10000, 0}));
}

TEST(Comparison, StopsWhenAsked) {
    std::mt19937 random(5);
    const Bytes a = RandomBytes(random, 1 << 20);
    const Bytes b = Edited(random, a, 50, 2000, 100);
    const auto docA = DocumentOf(a);
    const auto docB = DocumentOf(b);
    std::atomic<bool> stopped{false};
    int found = 0;
    CompareEvents events;
    events.found = [&](const Difference&) {
        ++found;
        stopped = true;
    };
    const CompareOptions small = Chunked(256, 1024);
    EXPECT_EQ(CompareDocuments(*docA, *docB, small, events, stopped), CompareEnd::Stopped);
    EXPECT_EQ(found, 1);
    found = 0;
    EXPECT_EQ(CompareDocuments(*docA, *docB, small, events, stopped), CompareEnd::Stopped);
    EXPECT_EQ(found, 0);
}

TEST(Comparison, TellsProgressUpToBothSizes) {
    std::mt19937 random(9);
    const Bytes a = RandomBytes(random, 5 << 20);
    const Bytes b = Edited(random, a, 5, 100000, 100);
    std::vector<int64_t> done;
    std::atomic<bool> stopped{false};
    CompareEvents events;
    events.progress = [&](int64_t now, int64_t total) {
        EXPECT_EQ(total, static_cast<int64_t>(a.size() + b.size()));
        done.push_back(now);
    };
    CompareDocuments(*DocumentOf(a), *DocumentOf(b), Chunked(0, 64 << 10), events, stopped);
    ASSERT_FALSE(done.empty());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), static_cast<int64_t>(a.size() + b.size()));
}

TEST(Comparison, AFileWrittenMeanwhileEndsTheComparisonWithTheReadError) {
    TempDir folder;
    std::mt19937 random(11);
    const Bytes a = RandomBytes(random, 4 << 20);
    Bytes b = a;
    b[3 << 20] ^= 1;
    WriteFileBytes(folder.File("a"), std::string(a.begin(), a.end()));
    WriteFileBytes(folder.File("b"), std::string(b.begin(), b.end()));
    PieceTable onDiskA(std::make_shared<FileBlockSource>(folder.File("a")));
    PieceTable onDiskB(std::make_shared<FileBlockSource>(folder.File("b")));
    EXPECT_EQ(Compare(onDiskA, onDiskB).size(), 1u);
    PieceTable againB(std::make_shared<FileBlockSource>(folder.File("b")));
    b[0] ^= 1;
    WriteFileBytes(folder.File("b"), std::string(b.begin(), b.end()));
    std::atomic<bool> stopped{false};
    EXPECT_THROW(CompareDocuments(onDiskA, againB, {}, {}, stopped), SourceReadError);
}

} // namespace
