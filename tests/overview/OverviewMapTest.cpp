/*
 * Checks OverviewMap, which divides a document into bands and gives each band one class, against a
 * slow and simple procedure written out here. PlainChunkClass judges one chunk, and PlainClasses
 * weighs the chunks of a band to get the classes the parameterized test expects. The single tests
 * follow a map through its life: Reset with a size, Fill until it returns true, Changed with the
 * new size after an edit, then Fill again. Fill takes a callback that returns true to let it run
 * on and false to make it stop early.
 */
#include "overview/core/OverviewMap.h"

#include "SeededBytes.h"
#include "document/ContiguousDocument.h"
#include "document/Document.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr size_t KiB = 1024;

// The class of one chunk, by the plain procedure: all zeros; nine in ten text bytes; or the
// entropy of every stride-th byte against the most that many samples can have.
BandClass PlainChunkClass(const uint8_t* bytes, size_t size) {
    // Starts true and is cleared by the first nonzero byte, so an empty chunk would count as
    // zeros.
    bool zeros = true;
    size_t text = 0;
    for (size_t i = 0; i < size; ++i) {
        zeros = zeros && bytes[i] == 0;
        const uint8_t b = bytes[i];
        text += (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
    }
    if (zeros)
        return BandClass::Zeros;
    // Whole-number form of the nine-in-ten rule, with no rounding: 9 text bytes in 10 give 90 >=
    // 90 and pass, 8 give 80 and do not.
    if (text * 10 >= size * 9)
        return BandClass::Text;
    // A full 64 KiB chunk gives a stride of 16 and so 4096 samples; a chunk under 8192 bytes has
    // stride 1 and is counted whole.
    const size_t stride = std::max<size_t>(1, size / 4096);
    std::vector<uint64_t> counts(256);
    uint64_t samples = 0;
    for (size_t i = 0; i < size; i += stride, ++samples)
        ++counts[bytes[i]];
    // Too few samples to judge by entropy; this is reached only by chunks under 16 bytes.
    if (samples < 16)
        return BandClass::LowEntropy;
    double entropy = 0;
    for (const uint64_t count : counts)
        if (count)
            entropy -= static_cast<double>(count) / static_cast<double>(samples) *
                       std::log2(static_cast<double>(count) / static_cast<double>(samples));
    // The number of distinct byte values among the samples, needed for the correction below.
    const auto seen = static_cast<double>(
        std::count_if(counts.begin(), counts.end(), [](uint64_t c) { return c > 0; }));
    // Entropy measured from a sample comes out too low on average, so the Miller-Madow correction
    // is added. With 4096 samples and all 256 values seen it is 255 / (8192 * ln 2), about 0.045
    // bits.
    entropy += (seen - 1) / (2.0 * static_cast<double>(samples) * std::log(2.0));
    // A few samples cannot show 8 bits: 64 of them reach at most 6, so the mark is 5.4 there,
    // while 4096 samples are held to 0.9 * 8 = 7.2.
    const double most = std::min(8.0, std::log2(static_cast<double>(samples)));
    return entropy >= 0.9 * most ? BandClass::HighEntropy : BandClass::LowEntropy;
}

// Each band's class by the plain procedure: its 64 KiB chunks from its start, the class that
// holds the most of its bytes winning, the earlier class on a tie.
std::vector<BandClass> PlainClasses(const std::vector<uint8_t>& bytes, int most) {
    // Never filled: this map only supplies the band edges, so the expected classes do not depend
    // on its classifying.
    OverviewMap shape(most);
    shape.Reset(static_cast<int64_t>(bytes.size()));
    std::vector<BandClass> classes;
    for (int band = 0; band < shape.BandCount(); ++band) {
        const ByteRange range = shape.BandRange(band);
        // Bytes held by each class, indexed by the class's numeric value; a new class with a
        // higher value needs a longer vector.
        std::vector<int64_t> held(6);
        for (int64_t at = range.start; at < range.End(); at += 64 * KiB) {
            const int64_t size = std::min<int64_t>(64 * KiB, range.End() - at);
            held[static_cast<size_t>(PlainChunkClass(bytes.data() + at, size))] += size;
        }
        // max_element returns the first of equal maxima, which is what settles a tie for the
        // earlier class.
        classes.push_back(
            static_cast<BandClass>(std::max_element(held.begin(), held.end()) - held.begin()));
    }
    return classes;
}

// Copies the classes out in band order, so that two maps, or a map and a list of expected classes,
// compare as plain vectors.
std::vector<BandClass> Classes(const OverviewMap& map) {
    std::vector<BandClass> classes(static_cast<size_t>(map.BandCount()));
    for (int band = 0; band < map.BandCount(); ++band)
        classes[static_cast<size_t>(band)] = map.Class(band);
    return classes;
}

// Fills a new map in a single call, which gives the reference for a map that was brought up to
// date after an edit.
std::vector<BandClass> Filled(const Document& document, int most) {
    OverviewMap map(most);
    map.Reset(document.Size());
    EXPECT_TRUE(map.Fill(document, [] { return true; }));
    return Classes(map);
}

struct SeededFile {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<uint8_t> bytes;
    // The most bands the map may use; a small file can get fewer.
    int bands;
};

class SeededFiles : public ::testing::TestWithParam<SeededFile> {};

// The map over a piece table cut into uneven pieces, filled a block at a time with a stop after
// every block, against the plain procedure over the same bytes.
TEST_P(SeededFiles, ClassesMatchThePlainProcedure) {
    const SeededFile& file = GetParam();
    // The overwrites begin at offset 777, so the 100-byte file gets none.
    PieceTable document(std::make_shared<MemorySource>(file.bytes));
    // Overwrites that leave the bytes as they are but split the pieces at odd places.
    for (size_t at = 777; at + 3 < file.bytes.size(); at += 100003)
        document.Replace({static_cast<int64_t>(at), 3}, std::span(file.bytes).subspan(at, 3));
    OverviewMap map(file.bands);
    map.Reset(document.Size());
    // Limits the number of unfinished calls, so a map that stops making progress fails the test
    // instead of hanging it.
    int stops = 0;
    while (!map.Fill(document, [] { return false; }))
        ASSERT_LT(++stops, 100000);
    EXPECT_EQ(Classes(map), PlainClasses(file.bytes, file.bands));
    EXPECT_TRUE(map.Done());
}

// All the kinds in one file of 1047449 bytes. The 200 KiB of zeros end inside a 64 KiB chunk, and
// the extra 17 bytes of text push the later kinds off KiB boundaries, so bands and chunks with
// mixed contents occur.
std::vector<uint8_t> Mix() {
    std::vector<uint8_t> bytes(200 * KiB);
    Append(bytes, TextBytes(300 * KiB + 17, 1));
    Append(bytes, RandomBytes(256 * KiB, 2));
    Append(bytes, LowEntropyBytes(192 * KiB, 3));
    Append(bytes, std::vector<uint8_t>(70 * KiB));
    Append(bytes, RandomBytes(5000, 4));
    return bytes;
}

// The odd sizes, such as 1000 KiB + 5 in 16 bands, do not divide evenly among the bands, and the
// last row allows 1024 bands for only 100 bytes.
INSTANTIATE_TEST_SUITE_P(
    Overview, SeededFiles,
    ::testing::Values(SeededFile{"Zeros", std::vector<uint8_t>(1000 * KiB + 5), 16},
                      SeededFile{"Text", TextBytes(900 * KiB + 333, 7), 8},
                      SeededFile{"Random", RandomBytes(700 * KiB + 1, 8), 32},
                      SeededFile{"LowEntropy", LowEntropyBytes(640 * KiB, 9), 4},
                      SeededFile{"Mix", Mix(), 64},
                      // Bands larger than a chunk, the last chunk of each partial.
                      SeededFile{"MixInFewBands", Mix(), 3},
                      SeededFile{"Small", TextBytes(100, 5), 1024}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Overview, EachKindIsNamedForWhatItIs) {
    // Takes the bytes by value, so they outlive the document built over them. 300 KiB in 4 bands
    // makes 75 KiB each, one full chunk and a partial one.
    const auto one = [](std::vector<uint8_t> bytes) {
        ContiguousDocument document(bytes);
        return Filled(document, 4);
    };
    using enum BandClass;
    EXPECT_EQ(one(std::vector<uint8_t>(300 * KiB)), std::vector(4, Zeros));
    EXPECT_EQ(one(TextBytes(300 * KiB, 1)), std::vector(4, Text));
    EXPECT_EQ(one(RandomBytes(300 * KiB, 1)), std::vector(4, HighEntropy));
    EXPECT_EQ(one(LowEntropyBytes(300 * KiB, 1)), std::vector(4, LowEntropy));
    EXPECT_EQ(BandClassName(HighEntropy), std::string("high entropy, compressed or encrypted"));
}

TEST(Overview, AnInsertAtTheStartMovesEveryBandAfterIt) {
    // 48 KiB bands before the insert and 64 KiB ones after it.
    std::vector<uint8_t> bytes(384 * KiB);
    Append(bytes, RandomBytes(384 * KiB, 5));
    PieceTable document(std::make_shared<MemorySource>(bytes));
    OverviewMap map(16);
    map.Reset(document.Size());
    ASSERT_TRUE(map.Fill(document, [] { return true; }));
    // Neighbouring bands of one class join into one region: the last eight 48 KiB bands become a
    // single 384 KiB stretch.
    EXPECT_EQ(map.Regions()[1], (OverviewRegion{{384 * KiB, 384 * KiB}, BandClass::HighEntropy}));
    const std::vector<uint8_t> text = TextBytes(256 * KiB, 6);
    const DocumentChange change = document.Replace({0, 0}, text);
    // The size passed is the one after the edit, 1024 KiB, from which the 64 KiB bands follow.
    map.Changed(change, document.Size());
    // The insert changed the bytes under all 16 bands, so no earlier result may still count as
    // done.
    EXPECT_EQ(map.DoneCount(), 0);
    ASSERT_TRUE(map.Fill(document, [] { return true; }));
    EXPECT_EQ(Classes(map), Filled(document, 16));
    const std::vector<OverviewRegion> regions = map.Regions();
    ASSERT_EQ(regions.size(), 3u);
    // All three joins fall on 64 KiB band edges, after 4 and after 10 bands, so no band mixes two
    // kinds and the regions are exact.
    EXPECT_EQ(regions[0], (OverviewRegion{{0, 256 * KiB}, BandClass::Text}));
    EXPECT_EQ(regions[1], (OverviewRegion{{256 * KiB, 384 * KiB}, BandClass::Zeros}));
    EXPECT_EQ(regions[2], (OverviewRegion{{640 * KiB, 384 * KiB}, BandClass::HighEntropy}));
}

TEST(Overview, AnOverwriteRedoesOnlyTheBandsItTouched) {
    PieceTable document(std::make_shared<MemorySource>(std::vector<uint8_t>(1024 * KiB)));
    OverviewMap map(16);
    map.Reset(document.Size());
    ASSERT_TRUE(map.Fill(document, [] { return true; }));
    // 64 KiB bands: the random bytes begin in band 3 and fill band 4.
    const std::vector<uint8_t> random = RandomBytes(120 * KiB, 4);
    const DocumentChange change = document.Replace({200 * KiB, 120 * KiB}, random);
    map.Changed(change, document.Size());
    // The overwrite covers 200 to 320 KiB and keeps the size, so the band edges stay. It touches
    // band 3 (192 to 256) and band 4 (256 to 320) and stops right at band 5, leaving 16 - 2 done.
    EXPECT_EQ(map.DoneCount(), 14);
    EXPECT_TRUE(map.Pending(3) && map.Pending(4));
    EXPECT_EQ(map.Class(3), BandClass::Zeros) << "kept until done again";
    ASSERT_TRUE(map.Fill(document, [] { return true; }));
    EXPECT_EQ(map.DoneCount(), 16);
    // Band 3 still begins with 8 KiB of zeros, but seven eighths of it is random, which gives
    // about 7.5 bits per byte, above the plain procedure's mark of 7.2.
    EXPECT_EQ(map.Class(3), BandClass::HighEntropy);
    EXPECT_EQ(map.Class(4), BandClass::HighEntropy);
    EXPECT_EQ(map.Class(5), BandClass::Zeros);
}

// Bytes that cannot be read from one offset on, as a file that gives an error on demand.
class FailingSource : public ByteSource {
public:
    FailingSource(int64_t size, ByteRange failing) : size_(size), failing_(failing) {}
    int64_t Size() const override { return size_; }
    // Reads are cut short at the end of the source, and one starting at or past it returns 0.
    size_t Read(int64_t at, std::span<uint8_t> into) const override {
        const auto count = static_cast<size_t>(
            std::clamp<int64_t>(size_ - at, 0, static_cast<int64_t>(into.size())));
        // Any overlap with the failing range refuses the whole read, before a byte is written;
        // reads wholly before or after it succeed.
        if (!ByteRange{at, static_cast<int64_t>(count)}.Within(failing_).Empty())
            throw SourceReadError("Stream read error");
        std::fill_n(into.begin(), count, uint8_t{0});
        return count;
    }

private:
    int64_t size_;
    ByteRange failing_;
};

TEST(Overview, BandsThatCannotBeReadAreMarkedAndThePassGoesOn) {
    // With 8 bands of 128 KiB, offset 300 KiB lies in band 2 (256 to 384), so ten bad bytes mark
    // that whole band and no other.
    PieceTable document(std::make_shared<FailingSource>(1024 * KiB, ByteRange{300 * KiB, 10}));
    OverviewMap map(8);
    map.Reset(document.Size());
    ASSERT_TRUE(map.Fill(document, [] { return true; }));
    using enum BandClass;
    EXPECT_EQ(Classes(map),
              (std::vector{Zeros, Zeros, Unreadable, Zeros, Zeros, Zeros, Zeros, Zeros}));
    EXPECT_EQ(map.UnreadableCount(), 1);
}

TEST(Overview, RegionsReadAsOneLineOfText) {
    std::vector<uint8_t> bytes = TextBytes(8000, 1);
    Append(bytes, RandomBytes(8000, 2));
    ContiguousDocument document(bytes);
    OverviewMap map(2);
    map.Reset(document.Size());
    // Offsets are hexadecimal and the end is inclusive: 16000 bytes end at 3E7F, and the second
    // band starts at 8000, which is 1F40.
    EXPECT_EQ(map.RegionsText(), "0 to 3E7F: not yet read");
    ASSERT_TRUE(map.Fill(document, [] { return true; }));
    EXPECT_EQ(map.RegionsText(), "0 to 1F3F: text; 1F40 to 3E7F: high entropy, compressed or "
                                 "encrypted");
    map.Reset(0);
    EXPECT_EQ(map.RegionsText(), "");
}

TEST(Overview, BandsCoverTheBytesInOrderAtAnySize) {
    // Sizes around a multiple of 256 test the rounding, and 1 << 62 is so large that even doubling
    // it overflows int64_t, so the band arithmetic must avoid such products.
    for (const int64_t size : {int64_t{1}, int64_t{5}, int64_t{1023}, int64_t{1024}, int64_t{1025},
                               (int64_t{1} << 40) + 7, int64_t{1} << 62}) {
        OverviewMap map;
        map.Reset(size);
        // One band per started 256 bytes up to the limit: 1024 bytes give 4 bands and 1025 give 5.
        ASSERT_EQ(map.BandCount(), std::min<int64_t>((size + 255) / 256, OverviewMap::kBands));
        // The end of the band before. Requiring each band to start here rules out gaps and
        // overlaps.
        int64_t next = 0;
        for (int band = 0; band < map.BandCount(); ++band) {
            const ByteRange range = map.BandRange(band);
            ASSERT_EQ(range.start, next) << size;
            ASSERT_GT(range.size, 0) << size;
            // BandAt must be the inverse of BandRange, checked at both edges, where rounding would
            // show first.
            ASSERT_EQ(map.BandAt(range.start), band) << size;
            ASSERT_EQ(map.BandAt(range.End() - 1), band) << size;
            next = range.End();
        }
        EXPECT_EQ(next, size);
    }
}

} // namespace
