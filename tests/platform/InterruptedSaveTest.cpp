// A save killed part-way, and what the next open of the file or the next start finds: the old
// file whole, the user told what was done, and nothing left behind.
#include "storage/RandomAccessFile.h"
#include "storage/SafeSave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Large enough that the save makes several large writes, so that it dies after the first.
constexpr size_t kSize = size_t{40} << 20;
const std::string kOld(kSize, 'o');
const std::string kNew(kSize, 'n');
constexpr uid_t kSaver = 41002;

std::string Read(const fs::path& path) {
    return ReadFileBytes(path);
}

void Write(const fs::path& path, const std::string& bytes) {
    WriteFileBytes(path, bytes);
}

// Runs act in a child process, as user when given; its exit status, or -signal when killed.
int InChild(std::optional<uid_t> user, const std::function<int()>& act) {
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {user.value_or(0)};
        if (user && (::setgroups(1, groups) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
            ::_exit(100);
        ::_exit(act());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return 101;
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// The save killed right after its first large write.
bool SaveKilledPartWay(const fs::path& path, std::optional<uid_t> user = std::nullopt) {
    return InChild(user, [&] {
               try {
                   SaveFileSafely(TFilePath::FromNative(path.string()),
                                  reinterpret_cast<const uint8_t*>(kNew.data()),
                                  static_cast<int64_t>(kNew.size()),
                                  [](int64_t) { ::raise(SIGKILL); });
               } catch (...) {
               }
               return 0;
           }) == -SIGKILL;
}

class InterruptedSave : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        fs::create_directory(cache);
        fs::create_directory(state);
        ::chmod(dir.Path().c_str(), 0755);
        ::chmod(folder.c_str(), 0755); // the sweep of leftovers passes by a folder others write
        ::chmod(state.c_str(), 0700);
        for (const char* name : {"XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const char* previous = std::getenv(name);
            previousFolders.emplace_back(name, previous ? std::optional<std::string>(previous)
                                                        : std::nullopt);
        }
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        Write(target, kOld);
    }
    void TearDown() override {
        for (const auto& [name, previous] : previousFolders) {
            if (previous)
                ::setenv(name, previous->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

    // The saver's own state folder, for a save as the second user.
    void GiveStateFolderTo(uid_t user) { ASSERT_EQ(::chown(state.c_str(), user, user), 0); }

    // Nothing of the save stays in the folder, in the state folder or in the cache, but the note
    // of a roll-back, which goes with the unsaved changes it is kept for.
    void ExpectNothingLeft(const std::vector<std::string>& files) {
        EXPECT_EQ(FolderNames(folder), files);
        for (const fs::path& own : {cache / "orlimo", state / "orlimo"}) {
            if (fs::exists(own)) {
                EXPECT_EQ(FolderNamesButRollBackNotes(own), std::vector<std::string>{}) << own;
            }
        }
    }

    TempDir dir;
    fs::path folder = fs::path(dir.Path()) / "place";
    fs::path cache = fs::path(dir.Path()) / "cache";
    fs::path state = fs::path(dir.Path()) / "state";
    fs::path target = folder / "old.bin";
    std::vector<std::pair<const char*, std::optional<std::string>>> previousFolders;
};

const std::string kPutBack = "Orlimo ended while it was saving ";

// A file with a second name is written in place, its journal beside it.
TEST_F(InterruptedSave, InPlaceIsRolledBackAtTheFilesNextOpen) {
    fs::create_hard_link(target, folder / "other-name.bin");
    ASSERT_TRUE(SaveKilledPartWay(target));
    ASSERT_NE(Read(target), kOld) << "the kill came after the file was touched";

    const std::vector<std::string> told =
        RecoverInterruptedSaves(TFilePath::FromNative(target.string()));
    EXPECT_EQ(told, std::vector<std::string>{kPutBack + fs::canonical(target).string() +
                                             ". Its old contents have been put back."});
    EXPECT_TRUE(Read(target) == kOld);
    ExpectNothingLeft({"old.bin", "other-name.bin"});
    EXPECT_TRUE(RecoverInterruptedSaves().empty()) << "told once";
}

TEST_F(InterruptedSave, InPlaceIsRolledBackAtTheNextStart) {
    fs::create_hard_link(target, folder / "other-name.bin");
    ASSERT_TRUE(SaveKilledPartWay(target));

    EXPECT_EQ(RecoverInterruptedSaves().size(), 1u);
    EXPECT_TRUE(Read(target) == kOld);
    ExpectNothingLeft({"old.bin", "other-name.bin"});
}

FileIdentity Identity(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return FileIdentity::Of(info);
}

// Waits until a write would give the file at path a status change time after the one it has.
void PassTheChangeTime(const fs::path& path) {
    const FileIdentity file = Identity(path);
    timespec now{};
    do {
        ::usleep(1000);
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec <= file.changedNs);
}

// The roll-back cannot give the file back its status change time: it notes the file it left, in
// the state folder only, for as long as nothing changes it, and for the file before that save
// only.
TEST_F(InterruptedSave, ARollBackIsToldForTheFileItLeftUntilItChanges) {
    fs::create_hard_link(target, folder / "other-name.bin");
    const FileIdentity before = Identity(target);
    ASSERT_TRUE(SaveKilledPartWay(target));
    PassTheChangeTime(target);
    ASSERT_EQ(RecoverInterruptedSaves(TFilePath::FromNative(target.string())).size(), 1u);
    const FileIdentity after = Identity(target);
    ASSERT_NE(after.changedNs, before.changedNs);
    EXPECT_TRUE(RolledBackTo(before, after));

    FileIdentity otherBefore = before;
    otherBefore.changedNs -= 1;
    EXPECT_FALSE(RolledBackTo(otherBefore, after)) << "the file had changed before the save";
    ::chmod((state / "orlimo").c_str(), 0755);
    EXPECT_FALSE(RolledBackTo(before, after)) << "a state folder others may enter is not believed";
    ::chmod((state / "orlimo").c_str(), 0700);
    if (::geteuid() == 0) { // a second user's note, as none but the administrator could place it
        const fs::path note = state / "orlimo" / FolderNames(state / "orlimo").at(0);
        ASSERT_TRUE(IsRollBackNote(note.filename().string()));
        ASSERT_EQ(::chown(note.c_str(), kSaver, kSaver), 0);
        EXPECT_FALSE(RolledBackTo(before, after)) << "another user's note is not believed";
        ASSERT_EQ(::chown(note.c_str(), 0, 0), 0);
    }
    ForgetRollBacksBut({after});
    EXPECT_TRUE(RolledBackTo(before, after)) << "kept for the unsaved changes made to the file";

    PassTheChangeTime(target);
    const int fd = ::open(target.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "o", 1, 1000), 1) << "the same byte, and the times put back";
    const timespec times[2] = {
        {before.modifiedNs / 1'000'000'000, before.modifiedNs % 1'000'000'000},
        {before.modifiedNs / 1'000'000'000, before.modifiedNs % 1'000'000'000}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    EXPECT_FALSE(RolledBackTo(before, Identity(target)));
    EXPECT_FALSE(RolledBackTo(before, after)) << "the note went once the file changed";
}

TEST_F(InterruptedSave, ARollBackIsForgottenWhenNoUnsavedChangesAreKeptForTheFile) {
    fs::create_hard_link(target, folder / "other-name.bin");
    const FileIdentity before = Identity(target);
    ASSERT_TRUE(SaveKilledPartWay(target));
    ASSERT_EQ(RecoverInterruptedSaves().size(), 1u);
    ASSERT_EQ(FolderNames(state / "orlimo").size(), 1u) << "the note of the roll-back";
    ForgetRollBacksBut({Identity(dir.Path())});
    EXPECT_TRUE(FolderNames(state / "orlimo").empty());
    EXPECT_FALSE(RolledBackTo(before, Identity(target)));
}

// A folder the saver cannot write: the journal goes to the state folder, and the start finds it
// there.
TEST_F(InterruptedSave, InPlaceWithItsJournalInTheStateFolderIsRolledBackAtTheNextStart) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the administrator, to act as a second user";
    ::chown(target.c_str(), kSaver, kSaver);
    GiveStateFolderTo(kSaver);
    ASSERT_TRUE(SaveKilledPartWay(target, kSaver));
    ASSERT_NE(Read(target), kOld);
    EXPECT_EQ(FolderNames(state / "orlimo").size(), 2u) << "the journal and its record";

    EXPECT_TRUE(RecoverInterruptedSaves().empty()) << "another user's journal is not touched";
    EXPECT_EQ(InChild(kSaver, [] { return static_cast<int>(RecoverInterruptedSaves().size()); }),
              1);
    EXPECT_TRUE(Read(target) == kOld);
    ExpectNothingLeft({"old.bin"});
}

// The ordinary save never touches the file before its rename: only its temporary file is left,
// and it goes at the next open of a file of the folder.
TEST_F(InterruptedSave, RenameLeavesTheFileWholeAndItsTemporaryGoesAtTheNextOpen) {
    ASSERT_TRUE(SaveKilledPartWay(target));
    EXPECT_TRUE(Read(target) == kOld);
    EXPECT_EQ(FolderNames(folder).size(), 2u) << "the temporary file";

    EXPECT_TRUE(RecoverInterruptedSaves(TFilePath::FromNative(target.string())).empty());
    (void)OpenFileOnDisk(TFilePath::FromNative(target.string()));
    ExpectNothingLeft({"old.bin"});
}

// Another program's write to the file after the kill is not undone by a roll-back.
TEST_F(InterruptedSave, AFileAnotherProgramChangedSinceIsLeftAsItIs) {
    fs::create_hard_link(target, folder / "other-name.bin");
    ASSERT_TRUE(SaveKilledPartWay(target));
    const int fd = ::open(target.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "other program", 13, 1000), 13);
    ::close(fd);
    const std::string changed = Read(target);

    const std::vector<std::string> told =
        RecoverInterruptedSaves(TFilePath::FromNative(target.string()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("which another program has changed since"), std::string::npos)
        << told[0];
    EXPECT_TRUE(Read(target) == changed);
    EXPECT_TRUE(RecoverInterruptedSaves(TFilePath::FromNative(target.string())).empty());
}

// A journal whose file is no longer the one it was written for is not rolled back over it.
TEST_F(InterruptedSave, AFileReplacedMeanwhileKeepsTheOldContentsAside) {
    fs::create_hard_link(target, folder / "other-name.bin");
    ASSERT_TRUE(SaveKilledPartWay(target));
    fs::remove(target);
    Write(target, "a new file under the old name");

    const std::vector<std::string> told =
        RecoverInterruptedSaves(TFilePath::FromNative(target.string()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("no longer the file it was"), std::string::npos) << told[0];
    EXPECT_EQ(Read(target), "a new file under the old name");
    std::vector<std::string> kept;
    for (const std::string& name : FolderNames(folder))
        if (name.ends_with(".old"))
            kept.push_back(Read(folder / name));
    EXPECT_TRUE(kept == std::vector<std::string>{kOld});
    EXPECT_TRUE(RecoverInterruptedSaves(TFilePath::FromNative(target.string())).empty());
}

// The kill points: the save in a child, traced by strace from its first system call on, killed
// at each one in turn; afterwards what the next open and start do leaves the file whole, old or
// new, and nothing of the save behind.
class EachKillPoint : public InterruptedSave {
protected:
    static constexpr size_t kLarge = (size_t{16} << 20) + 4096; // two large writes
    const std::string old = std::string(kLarge, 'o');
    std::string written = std::string(kLarge, 'n');
    // For a save of only these ranges over the file as it stands when the save starts.
    std::optional<std::vector<TSaveRange>> ranges;

    static bool HaveStrace() { return ::access(kStrace, X_OK) == 0; }
    ino_t Inode() const {
        struct stat info {};
        (void)::stat(target.c_str(), &info);
        return info.st_ino;
    }

    // Starts the save in a child stopped at its start, as user when given, and strace on it with
    // options; the child's end: its exit status, or -signal.
    int TracedSave(const std::vector<std::string>& options, std::optional<uid_t> user) {
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {user.value_or(0)};
            if (user &&
                (::setgroups(1, groups) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
                ::_exit(100);
            ::raise(SIGSTOP);
            try {
                TSaveSource contents;
                contents.count = static_cast<int64_t>(written.size());
                contents.whole = reinterpret_cast<const uint8_t*>(written.data());
                struct stat info {};
                if (ranges && ::stat(target.c_str(), &info) == 0) {
                    contents.opened = FileIdentity::Of(info);
                    contents.changed = ranges;
                }
                SaveFileSafely(TFilePath::FromNative(target.string()), contents);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        (void)::waitpid(child, &status, WUNTRACED);
        std::vector<std::string> words = {kStrace, "-qq", "-p", std::to_string(child)};
        words.insert(words.end(), options.begin(), options.end());
        const pid_t tracer = ::fork();
        if (tracer == 0) {
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execv(kStrace, argv.data());
            ::_exit(127);
        }
        for (int wait = 0; wait < 5000 && !Traced(child); ++wait)
            ::usleep(1000);
        ::kill(child, SIGCONT);
        (void)::waitpid(child, &status, 0);
        int traced = 0;
        (void)::waitpid(tracer, &traced, 0);
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    }

    static bool Traced(pid_t pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("TracerPid:"))
                return std::stoi(line.substr(10)) != 0;
        return false;
    }

    // The save's system calls, in order.
    std::vector<std::string> Calls(std::optional<uid_t> user) {
        const std::string log = dir.File("calls.log");
        EXPECT_EQ(TracedSave({"-o", log}, user), 0);
        std::vector<std::string> calls;
        std::ifstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            const size_t open = line.find('(');
            if (open != std::string::npos && open > 0 && std::islower(line[0]))
                calls.push_back(line.substr(0, open));
        }
        fs::remove(log);
        return calls;
    }

    // Kills the save at each of its system calls in turn, after arrange has made the file anew.
    void KillAtEachCall(const std::function<void()>& arrange, const std::vector<std::string>& names,
                        std::optional<uid_t> user = std::nullopt) {
        arrange();
        const std::vector<std::string> calls = Calls(user);
        ASSERT_GT(calls.size(), 10u);
        std::map<std::string, int> seen;
        int killed = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            const int nth = ++seen[calls[i]];
            arrange();
            const int end =
                TracedSave({"-o", "/dev/null", "-e",
                            "inject=" + calls[i] + ":signal=KILL:when=" + std::to_string(nth)},
                           user);
            killed += end == -SIGKILL;
            // The next open of the file, as the next start would.
            const auto recover = [&] {
                const int told = static_cast<int>(
                    RecoverInterruptedSaves(TFilePath::FromNative(target.string())).size());
                RemoveLeftoverSaveFiles(TFilePath::FromNative(target.string()));
                return told;
            };
            const int told = user ? InChild(user, recover) : recover();
            const std::string now = Read(target);
            const bool whole = now == old || now == written;
            EXPECT_TRUE(whole) << "killed at " << calls[i] << " #" << nth;
            EXPECT_LE(told, 1) << "killed at " << calls[i] << " #" << nth;
            EXPECT_TRUE(told == 0 || now == old) << "told of a roll-back that did not happen";
            EXPECT_EQ(FolderNames(folder), names) << "killed at " << calls[i] << " #" << nth;
            for (const fs::path& own : {cache / "orlimo", state / "orlimo"}) {
                if (fs::exists(own)) {
                    EXPECT_EQ(FolderNamesButRollBackNotes(own), std::vector<std::string>{})
                        << own << " killed at " << calls[i] << " #" << nth;
                }
            }
            if (!whole || HasFailure())
                return;
        }
        EXPECT_GT(killed, static_cast<int>(calls.size()) / 2);
    }

    static constexpr const char* kStrace = "/usr/bin/strace";
};

TEST_F(EachKillPoint, RenameLeavesTheFileWholeAndNothingBehind) {
    if (!HaveStrace())
        GTEST_SKIP() << "needs strace";
    KillAtEachCall([&] { Write(target, old); }, {"old.bin"});
}

TEST_F(EachKillPoint, InPlaceIsWholeAfterTheNextOpenAndLeavesNothingBehind) {
    if (!HaveStrace())
        GTEST_SKIP() << "needs strace";
    KillAtEachCall(
        [&] {
            fs::remove(folder / "other-name.bin");
            Write(target, old);
            fs::create_hard_link(target, folder / "other-name.bin");
        },
        {"old.bin", "other-name.bin"});
}

// A few edits, and a shorter end: only the stretches they change are journaled and written.
TEST_F(EachKillPoint, InPlaceWithAFewEditsIsWholeAfterTheNextOpen) {
    if (!HaveStrace())
        GTEST_SKIP() << "needs strace";
    written = old.substr(0, old.size() - 100000);
    for (const size_t at : {size_t{10}, size_t{5} << 20, (size_t{16} << 20) - 200000})
        written[at] = 'e';
    KillAtEachCall(
        [&] {
            fs::remove(folder / "other-name.bin");
            Write(target, old);
            fs::create_hard_link(target, folder / "other-name.bin");
        },
        {"old.bin", "other-name.bin"});
}

// Only the changed ranges, written in place over the file as it was read.
TEST_F(EachKillPoint, RangesInPlaceAreWholeAfterTheNextOpen) {
    if (!HaveStrace())
        GTEST_SKIP() << "needs strace";
    written = old;
    ranges = {{10, 1}, {int64_t{5} << 20, 3}, {(int64_t{16} << 20) - 200000, 70000}};
    for (const TSaveRange& range : *ranges)
        written.replace(static_cast<size_t>(range.at), static_cast<size_t>(range.length),
                        static_cast<size_t>(range.length), 'e');
    KillAtEachCall([&] { Write(target, old); }, {"old.bin"});
    Write(target, old);
    const ino_t inode = Inode();
    ASSERT_EQ(TracedSave({"-o", "/dev/null"}, std::nullopt), 0);
    EXPECT_EQ(Inode(), inode) << "written in place";
    EXPECT_TRUE(Read(target) == written);
}

// A folder the saver cannot write: the journal in the saver's cache.
TEST_F(EachKillPoint, InPlaceAsAnotherUserIsWholeAfterTheNextOpen) {
    if (!HaveStrace() || ::geteuid() != 0)
        GTEST_SKIP() << "needs strace and the administrator";
    GiveStateFolderTo(kSaver);
    KillAtEachCall(
        [&] {
            Write(target, old);
            ::chown(target.c_str(), kSaver, kSaver);
        },
        {"old.bin"}, kSaver);
}

} // namespace
