/*
 * Runs TMemoryStream through byte and block access, resizing, loading and saving, and compares it
 * with literal expected contents. In the table tests Fill sets a starting state, one operation
 * runs, and the contents and position are checked against the case. The position is independent of
 * the size: several tests park it past the end and expect it to survive resizes, loads, saves and
 * failed calls. The file tests read and write the disk through plain fstream helpers, so a load
 * and a save are not only checked against each other.
 */
#include "platform/MemoryStream.h"
#include "storage/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The largest position the type can hold; the end of even a one-byte write there cannot be
// expressed in int64_t.
constexpr int64_t kFarPosition = std::numeric_limits<int64_t>::max();

std::string Contents(const TMemoryStream& stream) {
    // An empty stream returns before Memory() is called, so the helper relies on no particular
    // pointer for zero bytes.
    if (stream.Size() == 0)
        return {};
    // The explicit length keeps embedded zero bytes, which the gap and growth cases compare.
    return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

// The order matters: Clear puts the position back to 0 so that the bytes land at the start, and
// SetPosition comes last because Write moves the position. The position may lie past the bytes.
void Fill(TMemoryStream& stream, const std::string& bytes, int64_t position) {
    stream.Clear();
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(position);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes it,
    // so the bytes can be read back as soon as this returns. Old contents are truncated.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
    // Reads until the end of the data without asking for a size and without skipping white space,
    // so it also works for /proc files and binary bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file's path in the test's own folder.
fs::path operator/(const TempDir& folder, const std::string& name) {
    // The result is a plain path, so further parts join with the standard operator, as in folder /
    // "missing" / "out.bin".
    return fs::path(folder.Path()) / name;
}

// One-byte reads and writes at a position ----------------------------------------------------

struct ByteCase {
    const char* name;
    std::string before;
    int64_t position;
    std::optional<char> write; // nothing: read one byte
    std::optional<char> read;  // the byte read, nothing when no byte was read
    std::string after;
    int64_t positionAfter;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in messages instead
// of a dump of its bytes.
void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamByte : public testing::TestWithParam<ByteCase> {};

TEST_P(StreamByte, ReadsOrWritesAtThePosition) {
    const ByteCase& c = GetParam();
    TMemoryStream stream;
    Fill(stream, c.before, c.position);
    // Tests whether a byte was given, not its value: WriteEmptyFar writes '\0' and still takes
    // this branch.
    if (c.write) {
        stream.WriteByte(static_cast<uint8_t>(*c.write));
    } else {
        uint8_t byte = 0x5A;
        const bool read = stream.ReadByte(byte);
        // The byte is compared only when ReadByte says it read one. The cast to char lets 0xFF
        // match '\xFF' where char is signed.
        EXPECT_EQ(read ? std::optional<char>(static_cast<char>(byte)) : std::nullopt, c.read);
        // A read of zero bytes returns 0 wherever the position stands, and must not move it, since
        // the position is checked afterwards.
        EXPECT_EQ(stream.Read(&byte, 0), 0);
    }
    EXPECT_EQ(Contents(stream), c.after);
    EXPECT_EQ(stream.Size(), static_cast<int64_t>(c.after.size()));
    EXPECT_EQ(stream.Position(), c.positionAfter);
}

using namespace std::string_literals;

// A write past the end fills the gap with zeros: 'x' at 5 in "ABC" zeroes bytes 3 and 4 and gives
// size and position 6. A read there changes nothing, so position 10 stays 10. Literals with inner
// zeros need the s suffix, or they would end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamByte,
    testing::Values(ByteCase{"ReadFirst", "ABC", 0, {}, 'A', "ABC", 1},
                    ByteCase{"ReadLast", "ABC", 2, {}, 'C', "ABC", 3},
                    ByteCase{"ReadAtEnd", "ABC", 3, {}, {}, "ABC", 3},
                    ByteCase{"ReadPastEnd", "ABC", 10, {}, {}, "ABC", 10},
                    ByteCase{"ReadEmpty", "", 0, {}, {}, "", 0},
                    ByteCase{"ReadHighByte", "\xFF", 0, {}, '\xFF', "\xFF", 1},
                    ByteCase{"WriteInside", "ABC", 1, 'x', {}, "AxC", 2},
                    ByteCase{"WriteAtEnd", "ABC", 3, 'x', {}, "ABCx", 4},
                    ByteCase{"WritePastEnd", "ABC", 5, 'x', {}, "ABC\0\0x"s, 6},
                    ByteCase{"WriteEmpty", "", 0, 'x', {}, "x", 1},
                    ByteCase{"WriteEmptyFar", "", 4, '\0', {}, "\0\0\0\0\0"s, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamPosition, NegativeIsTakenAsZero) {
    TMemoryStream stream;
    Fill(stream, "AB", 1);
    // Starting from 1 tells a position set to 0 from a call that was ignored.
    stream.SetPosition(-5);
    EXPECT_EQ(stream.Position(), 0);
}

// Block reads and writes --------------------------------------------------------------------

struct BlockCase {
    const char* name;
    std::string before;
    int64_t position;
    // Since empty selects the read branch, a write of no bytes has to give some text here and a
    // count of 0.
    std::string write; // empty: read count bytes
    int64_t count;
    // What Read or Write returns; it falls below count when a read meets the end or count is
    // negative.
    int64_t result;
    std::string readOrAfter; // the bytes read, or the contents after the write
    int64_t positionAfter;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(StreamBlock, MovesTheBytesAndThePosition) {
    const BlockCase& c = GetParam();
    TMemoryStream stream;
    Fill(stream, c.before, c.position);
    if (!c.write.empty()) {
        EXPECT_EQ(stream.Write(c.write.data(), c.count), c.result);
        EXPECT_EQ(Contents(stream), c.readOrAfter);
    } else {
        // Sixteen dots exceed the largest count in the table, 10, so a read that stores too much
        // shows as an overwritten dot.
        std::string buffer(16, '.');
        EXPECT_EQ(stream.Read(buffer.data(), c.count), c.result);
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(c.result)), c.readOrAfter);
        // Everything behind the returned bytes must be untouched: ReadCutAtEnd asks for 10 at
        // position 3 of 5, gets 2, and leaves 14 dots.
        EXPECT_EQ(buffer.substr(static_cast<size_t>(c.result)), std::string(16 - c.result, '.'));
        EXPECT_EQ(Contents(stream), c.before);
    }
    EXPECT_EQ(stream.Position(), c.positionAfter);
}

// WriteNothing stands at 5, past the end of "AB", and shows that a write of zero bytes does not
// fill the gap. ReadNegative shows that a negative count reads nothing and moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamBlock,
    testing::Values(BlockCase{"ReadWhole", "ABCDE", 0, "", 5, 5, "ABCDE", 5},
                    BlockCase{"ReadCutAtEnd", "ABCDE", 3, "", 10, 2, "DE", 5},
                    BlockCase{"ReadPastEnd", "ABCDE", 9, "", 3, 0, "", 9},
                    BlockCase{"ReadNothing", "ABCDE", 1, "", 0, 0, "", 1},
                    BlockCase{"ReadNegative", "ABCDE", 1, "", -3, 0, "", 1},
                    BlockCase{"WriteInside", "ABCDE", 1, "xy", 2, 2, "AxyDE", 3},
                    BlockCase{"WriteAcrossEnd", "ABCDE", 4, "xyz", 3, 3, "ABCDxyz", 7},
                    BlockCase{"WriteAfterGap", "AB", 4, "xy", 2, 2, "AB\0\0xy"s, 6},
                    BlockCase{"WriteNothing", "AB", 5, "xy", 0, 0, "AB", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Size ----------------------------------------------------------------------------------------

TEST(StreamSize, ClearEmptiesAndResetsThePosition) {
    TMemoryStream stream;
    Fill(stream, "ABC", 2);
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    // Landing at index 0 shows that the next write really uses the reset position.
    stream.WriteByte('x');
    EXPECT_EQ(Contents(stream), "x");
}

TEST(StreamSize, SetSizeCutsAndGrowsWithZerosKeepingThePosition) {
    TMemoryStream stream;
    Fill(stream, "ABCDEF", 5);
    // The new end, 2, lies before the position, 5, which must not be pulled back to it.
    stream.SetSize(2);
    EXPECT_EQ(Contents(stream), "AB");
    EXPECT_EQ(stream.Position(), 5);
    // The bytes cut off must not come back when the stream grows again.
    stream.SetSize(6);
    EXPECT_EQ(Contents(stream), "AB\0\0\0\0"s);
    EXPECT_EQ(stream.Position(), 5);
    stream.SetSize(0);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(StreamSize, GrowsAcrossManyWrites) {
    TMemoryStream stream;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        // The cast keeps the low eight bits. As 7 is odd, the values run through all 256 bytes
        // before repeating, so bytes lost or misplaced while the memory grows show up.
        stream.WriteByte(static_cast<uint8_t>(i * 7));
        expected.push_back(static_cast<char>(i * 7));
    }
    EXPECT_EQ(Contents(stream), expected);
}

TEST(StreamSize, AGrowthBeyondMemoryFailsAndLeavesTheStream) {
    TMemoryStream stream;
    Fill(stream, "ABC", 1);
    // 2^62 is a valid int64_t but more than can be allocated, so this reaches the failing
    // allocation without any overflow in the number itself.
    EXPECT_THROW(stream.SetSize(int64_t{1} << 62), EOutOfMemory);
    EXPECT_EQ(Contents(stream), "ABC");
    // Setting the position allocates nothing and succeeds; only the write that follows fails.
    stream.SetPosition(kFarPosition);
    EXPECT_THROW(stream.WriteByte('x'), EOutOfMemory);
    const char block[4] = {};
    // Four bytes from here would end two past the largest int64_t, so the end must be checked
    // without overflowing.
    stream.SetPosition(kFarPosition - 2);
    EXPECT_THROW(stream.Write(block, 4), EOutOfMemory);
    EXPECT_EQ(Contents(stream), "ABC");
    EXPECT_EQ(stream.Position(), kFarPosition - 2);
}

// Loading -----------------------------------------------------------------------------------

class StreamFile : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every one starts with its own folder and
    // an empty stream.
    TempDir folder;
    TMemoryStream stream;
};

TEST_F(StreamFile, LoadReplacesTheContentsAndKeepsThePosition) {
    const std::string bytes = "\0\x01\x7F\x80\xFF text"s;
    WriteFile(folder / "a.bin", bytes);
    // The earlier contents are 25 bytes against 10 in the file, so an unreplaced tail would be
    // seen.
    Fill(stream, "previous contents, longer", 7);
    stream.LoadFromFile((folder / "a.bin").string());
    EXPECT_EQ(Contents(stream), bytes);
    EXPECT_EQ(stream.Size(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(stream.Position(), 7);

    WriteFile(folder / "empty", "");
    stream.LoadFromFile((folder / "empty").string());
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 7);
    stream.WriteByte('x'); // still a working stream after an empty load
    // The position is still 7 over no bytes, so the write adds seven zeros and then 'x', giving 8.
    EXPECT_EQ(stream.Size(), 8);
}

TEST_F(StreamFile, LoadReadsAKernelFileOfNoReportedSizeToItsEnd) {
    // Files in /proc report size 0 though they hold data, so a load that trusted the size would
    // come back empty.
    stream.LoadFromFile("/proc/self/cmdline");
    EXPECT_EQ(Contents(stream), ReadFile("/proc/self/cmdline"));
}

// make is a function because the table is built before the test's folder exists; it runs inside
// the test.
struct LoadFailure {
    const char* name;
    // Makes the file to load in folder; returns its path, or nothing when the case cannot be made.
    std::function<std::optional<std::string>(const TempDir& folder)> make;
    std::string message; // %s stands for the path
};

void PrintTo(const LoadFailure& c, std::ostream* os) {
    *os << c.name;
}

class StreamLoadFailure : public testing::TestWithParam<LoadFailure> {};

// Replaces the first %s only; a message without one, such as "Stream read error", comes back
// unchanged.
std::string WithPath(std::string message, const std::string& path) {
    if (const size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, path);
    return message;
}

TEST_P(StreamLoadFailure, RaisesItsMessageAndLeavesTheStream) {
    TempDir folder;
    const auto path = GetParam().make(folder);
    if (!path)
        GTEST_SKIP() << "this system cannot make the file for the case";
    TMemoryStream stream;
    // Position 9 lies past the four bytes, so a failed load that clamped or reset it would be
    // noticed.
    Fill(stream, "kept", 9);
    try {
        stream.LoadFromFile(*path);
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), WithPath(GetParam().message, *path));
    }
    EXPECT_EQ(Contents(stream), "kept");
    EXPECT_EQ(stream.Position(), 9);
}

std::optional<std::string> HugeSparseFile(const TempDir& folder) {
    // With overcommit always granted an allocation of any size succeeds; there is no failure.
    if (ReadFile("/proc/sys/vm/overcommit_memory").starts_with("1"))
        return std::nullopt;
    const std::string path = (folder / "huge").string();
    WriteFile(path, "");
    // Extending the empty file to 8 TiB sets its length without storing data, so the load meets a
    // size it cannot allocate. A file system that refuses such a length skips the case.
    if (::truncate(path.c_str(), int64_t{8} << 40) != 0)
        return std::nullopt;
    return path;
}

// Linux lets a directory be opened for reading, yet the message expected for it is the open
// failure. /proc/self/mem does open, but reading at address 0, which is not mapped, fails, and so
// gives the read error.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamLoadFailure,
    testing::Values(LoadFailure{"Missing",
                                [](const TempDir& f) { return (f / "missing").string(); },
                                "Cannot open file %s"},
                    LoadFailure{"MissingFolder",
                                [](const TempDir& f) { return (f / "no" / "file").string(); },
                                "Cannot open file %s"},
                    LoadFailure{"Directory",
                                [](const TempDir& f) {
                                    fs::create_directory(f / "dir");
                                    return (f / "dir").string();
                                },
                                "Cannot open file %s"},
                    LoadFailure{"Unreadable", [](const TempDir&) { return "/proc/self/mem"; },
                                "Stream read error"},
                    LoadFailure{"TooLargeForMemory", HugeSparseFile,
                                "Out of memory while expanding memory stream"}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving ------------------------------------------------------------------------------------

TEST_F(StreamFile, SaveWritesTheWholeContentsAndKeepsThePosition) {
    std::string bytes(1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i);
    // Position 3 shows that the save starts at the first byte, not at the position.
    Fill(stream, bytes, 3);
    const std::string path = (folder / "out.bin").string();
    WriteFile(path, "an older and much longer file that the save replaces whole");
    stream.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(stream.Position(), 3);

    TMemoryStream reloaded;
    reloaded.LoadFromFile(path);
    EXPECT_EQ(Contents(reloaded), bytes);
}

TEST_F(StreamFile, SaveOfAnEmptyStreamGivesAnEmptyFile) {
    const std::string path = (folder / "empty.bin").string();
    stream.SaveToFile(path);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    // With three old bytes in place, a save of nothing must still cut the file to zero.
    WriteFile(path, "old");
    stream.SaveToFile(path);
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(StreamFile, SaveKeepsTheTargetsPermissions) {
    const std::string path = (folder / "mode.bin").string();
    WriteFile(path, "old");
    // This is mode 0641. A file created with the usual 0666 never gets an execute bit, so the
    // match cannot come from defaults.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_exec);
    Fill(stream, "new", 0);
    stream.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_exec);
}

// A save replaces the file by a new one; whoever owned the old one owns the new one, so that a
// save by an administrator does not take a user's file away from them.
TEST_F(StreamFile, SaveKeepsTheTargetsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator can give a file to someone else";
    const std::string path = (folder / "owned.bin").string();
    WriteFile(path, "old");
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    // Asserted, since the owner checks below mean nothing unless the file first belongs to someone
    // else.
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNoGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    Fill(stream, "new", 0);
    stream.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNoGroup);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StreamFile, SaveIntoAMissingFolderFailsAndLeavesNoFile) {
    const fs::path path = folder / "missing" / "out.bin";
    Fill(stream, "data", 2);
    // The failure may surface as a create error or as a write error; either is accepted with its
    // exact message, and another exception fails the test.
    try {
        stream.SaveToFile(path.string());
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file " + path.string());
    } catch (const EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
    }
    // The save must not create the missing folder either.
    EXPECT_FALSE(fs::exists(path.parent_path()));
    EXPECT_EQ(Contents(stream), "data");
    EXPECT_EQ(stream.Position(), 2);
}

TEST_F(StreamFile, SaveOverADirectoryFailsAndLeavesItAndNoTemporaryFile) {
    const fs::path path = folder / "dir";
    fs::create_directory(path);
    // A file inside would reveal a save that removed or replaced the directory.
    WriteFile(path / "inside", "x");
    Fill(stream, "data", 0);
    EXPECT_THROW(stream.SaveToFile(path.string()), EStreamError);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(ReadFile(path / "inside"), "x");
    // Only "dir" may stand in the folder; a temporary file left beside it would make the count 2.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

} // namespace
