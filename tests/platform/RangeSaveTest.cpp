// A save of the same length over the file the contents were read from: only the changed ranges
// are written, in place, behind a journal; a failure or a kill at any step leaves the old file.
#include "storage/Exceptions.h"
#include "storage/SafeSave.h"
#include "tests/support/AsUser.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kSize = size_t{1} << 20;
const std::string kOld(kSize, 'o');
// Ranges of three pages apart, so that a kill between them leaves a mix to undo.
const std::vector<TSaveRange> kRanges = {{100, 10}, {300'000, 5000}, {900'000, 3}};

std::string Read(const fs::path& path) {
    return ReadFileBytes(path);
}

void Write(const fs::path& path, const std::string& bytes) {
    WriteFileBytes(path, bytes, 0640);
}

FileIdentity Opened(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return FileIdentity::Of(info);
}

// The old file with the ranges turned to 'n': what the save must leave.
std::string WithRanges(std::string bytes) {
    for (const TSaveRange& range : kRanges)
        bytes.replace(static_cast<size_t>(range.at), static_cast<size_t>(range.length),
                      static_cast<size_t>(range.length), 'n');
    return bytes;
}

// What the observer of the save's steps does, for the one test running.
struct Seam {
    std::string step;
    int occurrence = 0; // at which time step is reached
    bool kill = false;  // else the step fails
    int seen = 0;
    int fileSyncs = 0;
    int otherSyncs = 0;
    int folderSyncs = 0;
    int folderSyncsAfterRename = 0; // once the name holds another file than the one saved over
    ino_t file = 0;
    std::string target;
} seam;

bool Observe(const char* step, int fd) {
    if (std::string(step) == "sync") {
        struct stat info {};
        (void)::fstat(fd, &info);
        ++(info.st_ino == seam.file ? seam.fileSyncs
           : S_ISDIR(info.st_mode)  ? seam.folderSyncs
                                    : seam.otherSyncs);
        struct stat named {};
        if (S_ISDIR(info.st_mode) && ::stat(seam.target.c_str(), &named) == 0 &&
            named.st_ino != seam.file)
            ++seam.folderSyncsAfterRename;
    }
    if (seam.step != step || ++seam.seen != seam.occurrence)
        return true;
    if (seam.kill)
        ::raise(SIGKILL);
    return false;
}

class RangeSave : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        fs::create_directories(state);
        fs::create_directories(cache);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        Write(target, kOld);
        seam = Seam{};
        seam.file = static_cast<ino_t>(Opened(target).inode);
        seam.target = target.string();
        SetSaveStepObserver(Observe);
    }
    void TearDown() override {
        SetSaveStepObserver(nullptr);
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("XDG_CACHE_HOME");
    }

    // Contents of every byte 'n', of which the ranges alone are said to have changed: a save
    // that wrote anything else would show it.
    TSaveSource Contents() {
        TSaveSource contents;
        contents.count = static_cast<int64_t>(kSize);
        contents.whole = reinterpret_cast<const uint8_t*>(allNew.data());
        contents.opened = Opened(target);
        contents.changed = kRanges;
        contents.saved = [this](const FileIdentity& now) { saved = now; };
        return contents;
    }

    void ExpectNothingLeft() {
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"file.bin"});
        EXPECT_EQ(FolderNamesButRollBackNotes(state / "orlimo"), std::vector<std::string>{});
        EXPECT_EQ(FolderNames(cache / "orlimo"), std::vector<std::string>{});
    }

    TempDir dir;
    fs::path folder = fs::path(dir.Path()) / "place";
    fs::path state = fs::path(dir.Path()) / "state";
    fs::path cache = fs::path(dir.Path()) / "cache";
    fs::path target = folder / "file.bin";
    const std::string allNew = std::string(kSize, 'n');
    std::optional<FileIdentity> saved;
};

TEST_F(RangeSave, WritesOnlyTheRangesInTheSameFileWithFewSyncs) {
    fs::create_hard_link(target, folder / "second-name.bin");
    const FileIdentity before = Opened(target);
    EXPECT_EQ(SaveFileSafely(TFilePath::FromNative(target.string()), Contents()), "");

    EXPECT_EQ(Read(target), WithRanges(kOld));
    const FileIdentity after = Opened(target);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(fs::hard_link_count(target), 2u);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, after) << "the next save knows the file as this one left it";
    EXPECT_EQ(seam.fileSyncs, 1);
    EXPECT_LE(seam.otherSyncs, 2) << "the journal, and its record";
    EXPECT_EQ(seam.folderSyncs, 2) << "the journal's name, and its record's";
    fs::remove(folder / "second-name.bin");
    ExpectNothingLeft();
}

// Each of these means the file may not be what the contents were read from, or the ranges are
// too many to hold: the whole contents are written instead.
TEST_F(RangeSave, AnyOtherFileGetsTheWholeContents) {
    const struct {
        const char* name;
        void (*change)(const fs::path& target, TSaveSource& contents);
    } cases[] = {
        {"written since", [](const fs::path& t, TSaveSource&) { Write(t, kOld); }},
        {"replaced",
         [](const fs::path& t, TSaveSource&) {
             fs::remove(t);
             Write(t, kOld);
         }},
        {"no identity", [](const fs::path&, TSaveSource& c) { c.opened = {}; }},
        {"no ranges", [](const fs::path&, TSaveSource& c) { c.changed.reset(); }},
        {"too many bytes changed",
         [](const fs::path&, TSaveSource& c) {
             c.changed = std::vector<TSaveRange>{{0, kMostChangedInPlace + 1}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(target, kOld);
        TSaveSource contents = Contents();
        ::usleep(10'000); // a later change time than the identity's
        c.change(target, contents);
        SaveFileSafely(TFilePath::FromNative(target.string()), contents);
        EXPECT_TRUE(Read(target) == allNew);
    }
}

TEST_F(RangeSave, HandsTheOldBytesOverBeforeWritingThem) {
    const int source = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(source, 0);
    TSaveSource contents = Contents();
    contents.sourceFd = source;
    std::string kept;
    contents.keepOld = [&](int64_t at, const uint8_t* old, int64_t length) {
        std::string bytes(reinterpret_cast<const char*>(old), static_cast<size_t>(length));
        // The file still holds them: nothing has been written yet.
        std::string now(static_cast<size_t>(length), '\0');
        EXPECT_EQ(::pread(source, now.data(), now.size(), at), length);
        EXPECT_EQ(now, bytes);
        kept += bytes;
    };
    SaveFileSafely(TFilePath::FromNative(target.string()), contents);
    ::close(source);
    EXPECT_EQ(kept, std::string(10 + 5000 + 3, 'o'));
    EXPECT_EQ(Read(target), WithRanges(kOld));
}

// A child that saves and is killed, or a save that fails, at one step: the file is old afterwards
// (a killed save is rolled back at the next open, which says so), and nothing is left behind.
struct StepCase {
    const char* step;
    int occurrence;
    bool kill;
};

class RangeSaveSteps : public RangeSave, public testing::WithParamInterface<StepCase> {};

TEST_P(RangeSaveSteps, LeaveTheOldFileWholeAndNothingBehind) {
    seam.step = GetParam().step;
    seam.occurrence = GetParam().occurrence;
    seam.kill = GetParam().kill;
    const TSaveSource contents = Contents();
    const TFilePath path = TFilePath::FromNative(target.string());
    if (GetParam().kill) {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                SaveFileSafely(path, contents);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save did not reach the step";
        const std::vector<std::string> told = RecoverInterruptedSaves(path);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("Its old contents have been put back."), std::string::npos)
            << told[0];
    } else {
        EXPECT_THROW(SaveFileSafely(path, contents), EWriteError);
        EXPECT_TRUE(RecoverInterruptedSaves(path).empty());
        EXPECT_GE(seam.seen, seam.occurrence) << "the step was reached";
    }
    EXPECT_TRUE(Read(target) == kOld);
    ExpectNothingLeft();
}

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << (c.kill ? "killed at " : "failed at ") << c.step << " " << c.occurrence;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RangeSaveSteps,
    testing::Values(StepCase{"sync", 1, false}, // the journal's
                    StepCase{"sync", 2, false}, // its folder's
                    StepCase{"journal-synced", 1, false}, StepCase{"range-written", 2, false},
                    StepCase{"sync", 3, false}, // its record's
                    StepCase{"file-synced", 1, false}, StepCase{"journal-synced", 1, true},
                    StepCase{"range-written", 1, true}, StepCase{"range-written", 2, true},
                    StepCase{"sync", 3, true}, StepCase{"file-synced", 1, true}));

// The save in a child, killed after its first range is written: the file half-saved.
void KillAfterTheFirstRange(const TFilePath& path, const TSaveSource& contents) {
    seam.step = "range-written";
    seam.occurrence = 2;
    seam.kill = true;
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            SaveFileSafely(path, contents);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save did not reach the step";
}

// The only journal in folder.
fs::path JournalIn(const fs::path& folder) {
    for (const std::string& name : FolderNames(folder))
        if (name.ends_with(".bak"))
            return folder / name;
    return {};
}

// A journal damaged after its save was killed part-way: none of its bytes reach the file, nothing
// is deleted, and the user hears that the file may be half-saved, and where the journal is.
TEST_F(RangeSave, ADamagedJournalWritesNothingAndDeletesNothing) {
    const struct {
        const char* name;
        void (*damage)(const fs::path& journal);
    } cases[] = {
        {"a flipped old byte",
         [](const fs::path& j) {
             std::string bytes = Read(j);
             bytes[3] ^= 0x20;
             WriteFileBytes(j, bytes);
         }},
        {"cut short", [](const fs::path& j) { fs::resize_file(j, fs::file_size(j) - 20); }},
        {"a bad trailer",
         [](const fs::path& j) {
             std::string bytes = Read(j);
             const size_t at = bytes.rfind("newsize ");
             ASSERT_NE(at, std::string::npos);
             bytes[at + 8] = bytes[at + 8] == '9' ? '8' : '9';
             WriteFileBytes(j, bytes);
         }},
    };
    const TFilePath path = TFilePath::FromNative(target.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(target, kOld);
        seam = Seam{};
        seam.file = static_cast<ino_t>(Opened(target).inode);
        seam.target = target.string();
        KillAfterTheFirstRange(path, Contents());
        const fs::path journal = JournalIn(folder);
        ASSERT_FALSE(journal.empty());
        c.damage(journal);
        const std::string halfSaved = Read(target);
        const std::string damaged = Read(journal);
        ASSERT_NE(halfSaved, kOld) << "the save had begun writing";

        const std::vector<std::string> told = RecoverInterruptedSaves(path);
        const std::string shown = fs::canonical(target).string();
        EXPECT_EQ(told,
                  std::vector<std::string>{"Orlimo ended while it was saving " + shown +
                                           ", and the journal that holds its old bytes, " +
                                           fs::canonical(journal).string() +
                                           ", is damaged, so they were not "
                                           "put back: " +
                                           shown +
                                           " may be half-saved. The journal was left "
                                           "where it is, and nothing was written into the file."});
        EXPECT_TRUE(Read(target) == halfSaved);
        EXPECT_TRUE(Read(journal) == damaged);
        EXPECT_EQ(FolderNames(state / "orlimo").size(), 1u) << "its record stays";
        fs::remove(journal);
        EXPECT_TRUE(RecoverInterruptedSaves().empty()) << "the record of a journal gone goes";
        EXPECT_EQ(FolderNames(state / "orlimo"), std::vector<std::string>{});
    }
}

// The roll-back gives the file its times from before the save, so that nothing takes it for
// another program's change; and bytes and length are all it gives back.
TEST_F(RangeSave, ARollBackLeavesTheTimesAndTheModeAsTheyWere) {
    const timespec times[2] = {{1'000'000'000, 123}, {1'100'000'000, 456}};
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    const TFilePath path = TFilePath::FromNative(target.string());
    KillAfterTheFirstRange(path, Contents());
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);

    ASSERT_EQ(RecoverInterruptedSaves(path).size(), 1u);
    struct stat info {}; // before a read of the file can move its access time
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_TRUE(Read(target) == kOld);
    EXPECT_EQ(info.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(info.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(info.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(info.st_mode & 07777, 0604u) << "no mode from the journal";
    ExpectNothingLeft();
}

// Without a private state folder no record of a journal can be kept, and a journal without one is
// never used: a save of a few ranges writes a new file instead, and a file that must be written in
// place is not written at all, the user told why.
TEST_F(RangeSave, NoPrivateStateFolderMeansNoInPlaceSave) {
    fs::create_directories(state / "orlimo");
    ::chmod((state / "orlimo").c_str(), 0777);
    SaveFileSafely(TFilePath::FromNative(target.string()), Contents());
    EXPECT_TRUE(Read(target) == allNew);
    EXPECT_NE(Opened(target).inode, seam.file) << "a new file";

    Write(target, kOld);
    fs::create_hard_link(target, folder / "second-name.bin");
    try {
        SaveFileSafely(TFilePath::FromNative(target.string()), Contents());
        ADD_FAILURE() << "saved";
    } catch (const EWriteNoticed& refused) {
        EXPECT_NE(refused.Notice().find("was not saved: it must be written in place"),
                  std::string::npos)
            << refused.Notice();
        EXPECT_NE(refused.Notice().find("Nothing was written."), std::string::npos);
    }
    EXPECT_TRUE(Read(target) == kOld);
    fs::remove(folder / "second-name.bin");
    ExpectNothingLeft();
}

// A save through a new file syncs the folder once the rename is made, so that a power cut cannot
// take back a save that was said to be done.
TEST_F(RangeSave, ARenameIsSyncedInItsFolder) {
    TSaveSource contents = Contents();
    contents.changed.reset();
    SaveFileSafely(TFilePath::FromNative(target.string()), contents);
    EXPECT_NE(Opened(target).inode, seam.file) << "renamed";
    EXPECT_GE(seam.folderSyncsAfterRename, 1);
}

// The new file is given its whole size before a byte is written, so a full disk is found before
// anything else happens; the original stays as it was.
TEST(FullDiskSave, IsFoundBeforeAByteIsWritten) {
    TempDir dir;
    const fs::path mount = fs::path(dir.Path()) / "small";
    fs::create_directory(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const fs::path target = mount / "file.bin";
    const std::string old(100'000, 'o');
    Write(target, old);
    static bool allocated;
    allocated = false;
    SetSaveStepObserver([](const char* step, int) {
        allocated = allocated || std::string(step) == "allocated";
        return true;
    });
    const std::string grown(400'000, 'g');
    TSaveSource contents;
    contents.count = static_cast<int64_t>(grown.size());
    contents.read = [&](int64_t at, uint8_t* into, int64_t length) {
        std::memcpy(into, grown.data() + at, static_cast<size_t>(length));
    };
    EXPECT_THROW(SaveFileSafely(TFilePath::FromNative(target.string()), contents), EWriteError);
    SetSaveStepObserver(nullptr);
    EXPECT_FALSE(allocated);
    EXPECT_TRUE(Read(target) == old);
    EXPECT_EQ(FolderNames(mount), std::vector<std::string>{"file.bin"});
    ::umount2(mount.c_str(), MNT_DETACH);
}

} // namespace

namespace {

// Contents that cannot stand in a new file and are too large to lay out in memory for the
// in-place rewrite are refused, not written in part.
TEST(LaidOutSave, RefusesContentsLargerThanMemoryAllows) {
    TempDir dir;
    const fs::path target = fs::path(dir.Path()) / "file.bin";
    Write(target, kOld);
    fs::create_hard_link(target, fs::path(dir.Path()) / "second-name.bin");
    TSaveSource contents;
    contents.count = int64_t{1} << 46;
    contents.read = [](int64_t, uint8_t*, int64_t) { FAIL() << "nothing is read"; };
    try {
        SaveFileSafely(TFilePath::FromNative(target.string()), contents);
        ADD_FAILURE() << "saved";
    } catch (const ETooLargeToLayOut& refused) {
        EXPECT_NE(refused.Notice().find("Nothing was written."), std::string::npos);
    }
    EXPECT_TRUE(Read(target) == kOld);
    EXPECT_EQ(FolderNames(dir.Path()).size(), 2u);
}

} // namespace

namespace {

// A user who may write the file but not its folder: the journal goes to the state folder, and
// the next open there rolls the killed save back.
TEST_F(RangeSave, AJournalInTheStateFolderIsRolledBackAtTheNextOpen) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the administrator, to act as a second user";
    constexpr uid_t kSaver = 41002;
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    for (const fs::path& own : {state, cache, target})
        ASSERT_EQ(::chown(own.c_str(), kSaver, kSaver), 0);
    ::chmod(state.c_str(), 0700);
    const TSaveSource contents = Contents();
    const TFilePath path = TFilePath::FromNative(target.string());
    seam.step = "range-written";
    seam.occurrence = 2;
    seam.kill = true;
    ASSERT_EQ(AsUser(kSaver, {kSaver},
                     [&] {
                         try {
                             SaveFileSafely(path, contents);
                         } catch (...) {
                         }
                         return 0;
                     }),
              -SIGKILL);
    EXPECT_EQ(FolderNames(state / "orlimo").size(), 2u) << "the journal and its record";
    EXPECT_EQ(AsUser(kSaver, {kSaver},
                     [&] {
                         const std::vector<std::string> told = RecoverInterruptedSaves(path);
                         return told.size() == 1 && told[0].find("put back") != std::string::npos
                                    ? 0
                                    : 1;
                     }),
              0);
    EXPECT_TRUE(Read(target) == kOld);
    ExpectNothingLeft();
}

} // namespace
