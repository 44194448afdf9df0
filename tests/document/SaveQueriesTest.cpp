// What a save asks of a document: the ranges that may differ from the file as last saved, and
// which runs are the source's own bytes; and the file source keeping the old bytes a save of ours
// writes over.
#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "tests/support/DocumentBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Random edits of every kind, saves now and then: outside the unsaved ranges every byte is the
// saved file's at its offset, and a run with a source offset holds the source's bytes there.
TEST(SaveQueries, TellTheUnsavedRangesAndTheSourcesRuns) {
    const std::string original = Pattern(5000, 1);
    PieceTable table(std::make_shared<MemorySource>(Bytes(original)));
    std::string saved = original;
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        const auto size = static_cast<int64_t>(table.Size());
        const int64_t at = static_cast<int64_t>(random() % static_cast<unsigned>(size + 1));
        const int64_t removed = std::min<int64_t>(size - at, static_cast<int64_t>(random() % 40));
        const std::string put = Pattern(random() % 40, static_cast<unsigned>(step));
        switch (random() % 5) {
        case 0:
            table.Replace({at, removed}, Bytes(put.substr(0, static_cast<size_t>(removed))));
            break;
        case 1:
            table.Replace({at, 0}, Bytes(put));
            break;
        case 2:
            table.Replace({at, removed}, {});
            break;
        case 3:
            if (table.CanUndo())
                table.Undo();
            break;
        default:
            if (random() % 4 == 0) {
                table.MarkSaved();
                saved = Contents(table);
            }
        }
        const std::string now = Contents(table);
        const std::optional<std::vector<ByteRange>> ranges = table.UnsavedRanges();
        ASSERT_EQ(ranges.has_value(), now.size() == saved.size()) << "step " << step;
        if (ranges) {
            int64_t from = 0;
            std::vector<ByteRange> gaps;
            for (const ByteRange& range : *ranges) {
                ASSERT_GT(range.start, from == 0 ? -1 : from) << "in order, none touching";
                gaps.push_back({from, range.start - from});
                from = range.End();
            }
            gaps.push_back({from, static_cast<int64_t>(now.size()) - from});
            for (const ByteRange& gap : gaps)
                ASSERT_EQ(
                    now.substr(static_cast<size_t>(gap.start), static_cast<size_t>(gap.size)),
                    saved.substr(static_cast<size_t>(gap.start), static_cast<size_t>(gap.size)))
                    << "step " << step;
        }
        int64_t next = 0;
        table.VisitRuns({0, table.Size()}, [&](const DocumentRun& run) {
            EXPECT_EQ(run.at, next);
            next += run.length;
            if (run.sourceOffset >= 0) {
                EXPECT_EQ(original.substr(static_cast<size_t>(run.sourceOffset),
                                          static_cast<size_t>(run.length)),
                          now.substr(static_cast<size_t>(run.at), static_cast<size_t>(run.length)));
            }
        });
        ASSERT_EQ(next, table.Size());
    }
}

TEST(SaveQueries, KnowTheFewBytesAnEditTouches) {
    const std::string original(1000, 'o');
    PieceTable table(std::make_shared<MemorySource>(Bytes(original)));
    EXPECT_EQ(table.UnsavedRanges(), std::vector<ByteRange>{});
    table.Replace({10, 2}, Bytes("ab"));
    EXPECT_EQ(table.UnsavedRanges(), (std::vector<ByteRange>{{10, 2}}));
    // The same length again, every byte moved one on: all of them must be written.
    table.Undo();
    table.Replace({0, 0}, Bytes("x"));
    table.Replace({1000, 1}, {});
    EXPECT_EQ(table.UnsavedRanges(), (std::vector<ByteRange>{{0, 1000}}));
    table.MarkSaved();
    EXPECT_EQ(table.UnsavedRanges(), std::vector<ByteRange>{});
    std::vector<DocumentRun> runs;
    table.VisitRuns({0, 1000}, [&](const DocumentRun& run) { runs.push_back(run); });
    EXPECT_EQ(runs, (std::vector<DocumentRun>{{0, 1, -1}, {1, 999, 0}}));
}

TEST(FileBlockSourceKept, AnswersOldBytesOverOurOwnWrite) {
    TempDir dir;
    const std::string old = Pattern(300'000, 2); // over the cached blocks and the direct reads
    dir.Write("file", old);
    const FileBlockSource source(dir.File("file"));
    std::string cached(10, '\0');
    source.Read(1000, {reinterpret_cast<uint8_t*>(cached.data()), cached.size()}); // fills a block

    source.KeepOldBytes(1000, Bytes(old.substr(1000, 50)));
    source.KeepOldBytes(290'000, Bytes(old.substr(290'000, 10)));
    // A later save keeps what it finds there, which must not displace the source's bytes.
    source.KeepOldBytes(1040, Bytes(std::string(20, 'x')));
    EXPECT_EQ(source.KeptBytes(), 50 + 10 + 10);
    source.BeginOwnWrite();
    const int fd = ::open(dir.File("file").c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, std::string(60, 'N').data(), 60, 1000), 60);
    ASSERT_EQ(::pwrite(fd, std::string(10, 'N').data(), 10, 290'000), 10);
    ::close(fd);
    source.EndOwnWrite();

    std::string expected = old;
    expected.replace(1050, 10, 10, 'x');
    for (const auto& [at, count] : std::vector<std::pair<int64_t, size_t>>{
             {0, 300'000}, {990, 200}, {1040, 30}, {289'990, 100}}) {
        std::string got(count, '\0');
        ASSERT_EQ(source.Read(at, {reinterpret_cast<uint8_t*>(got.data()), got.size()}), count);
        EXPECT_EQ(got, expected.substr(static_cast<size_t>(at), count)) << at;
    }
}

} // namespace
