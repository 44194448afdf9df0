// The file source: reads through its blocks at any alignment, from two threads at once, and a
// file cut short under it, which must raise rather than crash; a file another program writes to
// under it is read no more, while one renamed into its place leaves the opened bytes readable.
#include "document/FileBlockSource.h"
#include "document/PieceTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Offsets below are written in units of the source's own block size, so each case keeps its place
// against the block edges if that size changes.
constexpr int64_t kBlock = FileBlockSource::kBlockSize;

// The seed is fixed, so two calls with one size give the same bytes. The noise has no short
// period, so a block read from the wrong offset does not match by chance as a regular pattern
// could.
std::string Pattern(int64_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    std::mt19937 random(3);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// The result is cut to the count Read returned, so a read that meets the end gives a shorter
// string and one wholly outside gives an empty one. A SourceReadError passes through to the
// caller.
std::string ReadAt(const ByteSource& source, int64_t at, int64_t count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    const size_t got =
        source.Read(at, std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    bytes.resize(got);
    return bytes;
}

TEST(FileBlockSourceTest, ReadsAtAnyAlignmentAcrossBlocks) {
    TempDir dir;
    const int64_t size = 20 * kBlock + 123; // more blocks than are kept
    const std::string bytes = Pattern(size);
    dir.Write("file", bytes);
    FileBlockSource source(dir.File("file"));
    ASSERT_EQ(source.Size(), size);
    struct Case {
        int64_t at;
        int64_t count;
    };
    // One case takes the last byte of block 0 and the first of block 1. {kBlock - 5, 2 * kBlock +
    // 10} ends at 3 * kBlock + 5: five bytes of block 0, blocks 1 and 2 whole, five bytes of block
    // 3. {size - 10, 100} must give ten bytes, {size, 1} none.
    const Case cases[] = {
        {0, 1},
        {kBlock - 1, 2},
        {kBlock - 5, 2 * kBlock + 10},
        {size - 10, 10},
        {size - 10, 100},
        {3 * kBlock, kBlock},
        {5, 6 * kBlock},
        {19 * kBlock + 1, 2000},
        {0, size},
        {size, 1},
        {-1, 4},
    };
    for (int pass = 0; pass < 2; ++pass) { // the second from the blocks kept, where they are
        for (const Case& c : cases) {
            // The clamp keeps a negative start from becoming a huge index, which makes substr
            // throw. A start of -1 is expected to give nothing, not the three bytes of the four
            // that lie inside the file.
            const int64_t from = std::clamp<int64_t>(c.at, 0, size);
            const std::string expected =
                c.at < 0 ? std::string() : bytes.substr(static_cast<size_t>(from), c.count);
            EXPECT_EQ(ReadAt(source, c.at, c.count), expected) << c.at << "+" << c.count;
        }
    }
}

TEST(FileBlockSourceTest, TwoThreadsReadAtOnce) {
    TempDir dir;
    const int64_t size = 40 * kBlock;
    const std::string bytes = Pattern(size);
    dir.Write("file", bytes);
    FileBlockSource source(dir.File("file"));
    std::vector<int> failures(2, 0);
    // Each thread has its own generator and its own slot in failures, so the source is the one
    // object with changing state that both use. Mismatches are counted here and checked once the
    // threads are done.
    const auto reader = [&](int which) {
        std::mt19937 random(static_cast<unsigned>(which + 1));
        for (int i = 0; i < 2000; ++i) {
            const int64_t at = random() % size;
            // At most one and a half blocks, so a read touches one, two or three of them. Near the
            // end both Read and substr stop at the file's last byte.
            const int64_t count = 1 + random() % (3 * kBlock / 2);
            if (ReadAt(source, at, count) != bytes.substr(static_cast<size_t>(at), count))
                ++failures[static_cast<size_t>(which)];
        }
    };
    std::thread first(reader, 0);
    std::thread second(reader, 1);
    // Both joins must come before failures is read and before the locals the lambda refers to go
    // away. Destroying a thread that is still joinable would end the program.
    first.join();
    second.join();
    EXPECT_EQ(failures, (std::vector<int>{0, 0}));
}

TEST(FileBlockSourceTest, AFileCutShortUnderItRaisesAReadError) {
    TempDir dir;
    dir.Write("file", Pattern(8 * kBlock));
    const auto source = std::make_shared<FileBlockSource>(dir.File("file"));
    EXPECT_EQ(ReadAt(*source, 0, 10).size(), 10u);
    // Block 0 stays whole, block 1 keeps seven bytes and the rest are gone. Size still answers as
    // at opening, so a read past the new end counts as inside the file and must raise, not come
    // back short.
    ASSERT_EQ(::truncate(dir.File("file").c_str(), kBlock + 7), 0);
    EXPECT_EQ(source->Size(), 8 * kBlock);
    EXPECT_THROW(ReadAt(*source, 3 * kBlock, 10), SourceReadError);
    EXPECT_THROW(ReadAt(*source, kBlock, 100), SourceReadError) << "the block's end is gone";
    EXPECT_THROW(ReadAt(*source, 0, 6 * kBlock), SourceReadError) << "a long read";
    // A document over it passes the error on, and reads what is still there.
    PieceTable table(source);
    std::vector<uint8_t> page(285);
    EXPECT_THROW(table.Read(5 * kBlock, page), SourceReadError);
    EXPECT_EQ(table.Read(0, page), page.size());
}

// One row of the table below: act runs on the test's directory once the source is open and has
// read ten bytes, and changes is both the answer expected of Changed() and the choice of checks
// after it.
struct OtherProgram {
    const char* name;
    std::function<void(const TempDir&)> act;
    bool changes; // whether the opened file's bytes are no longer those read at first
};

// Writes bytes over the file in place, then puts its times back as they were.
void WriteKeepingTimes(const TempDir& dir, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(dir.File("file").c_str(), &before), 0);
    // Opening for both in and out leaves the old contents there; out alone would empty the file
    // first and change its size as well.
    std::fstream file(dir.File("file"), std::ios::in | std::ios::out | std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The close writes out what the stream still buffers. If it came after the times were put
    // back, that write would move the modification time again.
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("file").c_str(), times, 0), 0);
}

TEST(FileBlockSourceTest, AFileWrittenUnderItIsReadNoMoreOneReplacedStaysReadable) {
    const int64_t size = 8 * kBlock;
    const std::string bytes = Pattern(size);
    // Renaming over, deleting, linking and chmod touch names or metadata but not the opened file's
    // bytes. They too move its change time, so that time alone cannot tell a written file from an
    // untouched one.
    const OtherProgram programs[] = {
        {"truncated", [](const TempDir& d) { std::filesystem::resize_file(d.File("file"), 10); },
         true},
        {"rewritten_same_size", [&](const TempDir& d) { d.Write("file", std::string(size, 'n')); },
         true},
        {"written_in_place_times_kept",
         [](const TempDir& d) { WriteKeepingTimes(d, std::string(3, 'w')); }, true},
        {"grown",
         [](const TempDir& d) {
             std::ofstream(d.File("file"), std::ios::app | std::ios::binary) << "more";
         },
         true},
        {"replaced_by_rename",
         [](const TempDir& d) {
             d.Write("new", "another file");
             // The name now leads to another file, while the old one lives on for as long as
             // somebody holds it open.
             std::filesystem::rename(d.File("new"), d.File("file"));
         },
         false},
        {"deleted", [](const TempDir& d) { std::filesystem::remove(d.File("file")); }, false},
        {"linked",
         [](const TempDir& d) {
             std::filesystem::create_hard_link(d.File("file"), d.File("link"));
         },
         false},
        {"permissions_changed",
         [](const TempDir& d) { ASSERT_EQ(::chmod(d.File("file").c_str(), 0640), 0); }, false},
    };
    for (const OtherProgram& program : programs) {
        SCOPED_TRACE(program.name);
        TempDir dir;
        dir.Write("file", bytes);
        FileBlockSource source(dir.File("file"));
        ASSERT_EQ(ReadAt(source, 0, 10), bytes.substr(0, 10));
        program.act(dir);
        EXPECT_EQ(source.Changed(), program.changes);
        // The first read asked for bytes 0 to 9 and this one goes on to 14, so it needs the rest
        // of the kept block, not just the bytes asked for before.
        EXPECT_EQ(ReadAt(source, 5, 10), bytes.substr(5, 10)) << "a block read before it";
        if (program.changes) {
            EXPECT_THROW(ReadAt(source, 3 * kBlock, 10), SourceReadError);
            // The range begins in a block already kept, yet the whole read must fail: no part old,
            // part new result.
            EXPECT_THROW(ReadAt(source, 0, size), SourceReadError) << "a long read";
            EXPECT_TRUE(source.Changed()) << "stays changed";
        } else {
            EXPECT_EQ(ReadAt(source, 3 * kBlock, 10), bytes.substr(3 * kBlock, 10));
            EXPECT_EQ(ReadAt(source, 0, size), bytes);
        }
    }
}

// A change found by the read itself, with nobody having looked before, refuses that read.
TEST(FileBlockSourceTest, AReadAfterAChangeRaisesWithoutALookFirst) {
    TempDir dir;
    dir.Write("file", Pattern(4 * kBlock));
    FileBlockSource source(dir.File("file"));
    // The size is the same as before, so no short read gives the change away.
    dir.Write("file", std::string(4 * kBlock, 'n'));
    try {
        (void)ReadAt(source, kBlock, 10);
        ADD_FAILURE() << "read the new bytes";
    } catch (const SourceReadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  dir.File("file") + " has changed on disk since it was opened");
    }
}

TEST(FileBlockSourceTest, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    // A plain open of a pipe for reading waits for a writer, and none ever comes, so the source
    // has to refuse it without waiting.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    for (const std::string& path : {dir.Path(), dir.File("pipe"), dir.File("missing")})
        EXPECT_THROW(FileBlockSource{path}, std::system_error) << path;
}

} // namespace
