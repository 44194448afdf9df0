// `orlimo --diff A B` as a terminal runs it, with no display: one line per difference, and the
// exit status 0, 1 or 2 as cmp and diff give it.
#include "tests/support/FileBytes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <sys/stat.h>

namespace {

constexpr int kTimeoutMs = 60000;

using Outcome = ProgramRun;

// The order matters: offsets and kinds in the output are told from first to second. The false asks
// for a run without a display.
Outcome Diff(const std::string& first, const std::string& second) {
    return RunProgram({"--diff", QString::fromStdString(first), QString::fromStdString(second)},
                      false, kTimeoutMs);
}

// The standard fixes the sequence of mt19937, so the same size and seed give the same bytes in
// every call and on every machine.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

TEST(DiffProcess, PrintsEachDifferenceAndExitsWithOne) {
    TempDir folder;
    const std::string a = RandomBytes(3 << 20, 1);
    std::string b = a;
    // The edits run from the back to the front, so each offset is still the one in a. In b the
    // later ones move: the erased part lies at 200000 + 1 = 200001, the zeroed bytes at 2000000 +
    // 1 - 4096 = 1995905.
    b.replace(2000000, 16, std::string(16, '\0'));
    b.erase(200000, 4096);
    b.insert(1000, "X");
    WriteFileBytes(folder.File("a"), a);
    WriteFileBytes(folder.File("b"), b);
    const Outcome run = Diff(folder.File("a"), folder.File("b"));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // Each line gives the kind, then offset and length in the first file, then offset and length
    // in the second.
    EXPECT_EQ(run.out, "inserted 1000 0 1000 1\n"
                       "deleted 200000 4096 200001 0\n"
                       "changed 2000000 16 1995905 16\n");
    // With the files swapped, inserted and deleted trade places and so do the two pairs of
    // numbers; the lines keep their order.
    const Outcome back = Diff(folder.File("b"), folder.File("a"));
    EXPECT_EQ(back.out, "deleted 1000 1 1000 0\n"
                        "inserted 200001 0 200000 4096\n"
                        "changed 1995905 16 2000000 16\n");
}

TEST(DiffProcess, TheSameFilesExitWithZeroAndPrintNothing) {
    TempDir folder;
    WriteFileBytes(folder.File("a"), RandomBytes(100000, 2));
    WriteFileBytes(folder.File("copy"), RandomBytes(100000, 2));
    WriteFileBytes(folder.File("empty"), "");
    WriteFileBytes(folder.File("also empty"), "");
    // A hard link gives one file a second path, unlike the copy, which is another file with equal
    // bytes.
    ASSERT_EQ(::link(folder.File("a").c_str(), folder.File("link").c_str()), 0);
    for (const auto& [first, second] : {std::pair{"a", "copy"}, std::pair{"a", "a"},
                                        std::pair{"a", "link"}, std::pair{"empty", "also empty"}}) {
        const Outcome run = Diff(folder.File(first), folder.File(second));
        EXPECT_EQ(run.exitCode, 0) << first << " " << second << ": " << run.err;
        EXPECT_EQ(run.out, "") << first << " " << second;
    }
    const Outcome grown = Diff(folder.File("empty"), folder.File("a"));
    EXPECT_EQ(grown.exitCode, 1);
    EXPECT_EQ(grown.out, "inserted 0 0 0 100000\n");
}

TEST(DiffProcess, RefusesWhatTheOpenRefusesWithExitTwo) {
    TempDir folder;
    WriteFileBytes(folder.File("a"), "abc");
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang until
    // the time runs out.
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } refused[] = {{folder.Path(), "Is a folder"},
                   {folder.File("fifo"), "Is a FIFO (a named pipe), not a file"},
                   {"/dev/null", "Is a device, not a file"},
                   {folder.File("missing"), "No such file or directory"}};
    for (const auto& row : refused) {
        // Each bad path is tried on both sides of a good file, and the message must name the bad
        // one either way.
        for (const bool second : {false, true}) {
            const Outcome run =
                second ? Diff(folder.File("a"), row.path) : Diff(row.path, folder.File("a"));
            EXPECT_EQ(run.exitCode, 2) << row.path;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "orlimo: Cannot open file " + row.path + ": " + row.reason + "\n");
        }
    }
}

} // namespace
