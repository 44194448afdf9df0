// A save killed part-way, and what the next open of the file or the next start finds: the old
// file whole, the user told what was done, and nothing left behind.
#include "platform/FileSource.h"
#include "platform/SafeSave.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Large enough that the save makes several large writes, so that it dies after the first.
constexpr size_t kSize = size_t{40} << 20;
const std::string kOld(kSize, 'o');
const std::string kNew(kSize, 'n');
constexpr uid_t kSaver = 41002;

std::string Read(const fs::path& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        bytes.append(buffer.data(), static_cast<size_t>(n));
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

void Write(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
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

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class InterruptedSave : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        fs::create_directory(cache);
        ::chmod(dir.Path().c_str(), 0755);
        ::chmod(cache.c_str(), 0777);
        const char* previous = std::getenv("XDG_CACHE_HOME");
        previousCache = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        Write(target, kOld);
    }
    void TearDown() override {
        if (previousCache)
            ::setenv("XDG_CACHE_HOME", previousCache->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

    // Nothing of the save stays in the folder or in the cache.
    void ExpectNothingLeft(const std::vector<std::string>& files) {
        EXPECT_EQ(Names(folder), files);
        if (fs::exists(cache / "orlimo"))
            EXPECT_EQ(Names(cache / "orlimo"), std::vector<std::string>{});
    }

    TempDir dir;
    fs::path folder = fs::path(dir.Path()) / "place";
    fs::path cache = fs::path(dir.Path()) / "cache";
    fs::path target = folder / "old.bin";
    std::optional<std::string> previousCache;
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

// A folder the saver cannot write: the journal goes to the cache, and the start finds it there.
TEST_F(InterruptedSave, InPlaceWithItsJournalInTheCacheIsRolledBackAtTheNextStart) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the administrator, to act as a second user";
    ::chown(target.c_str(), kSaver, kSaver);
    ASSERT_TRUE(SaveKilledPartWay(target, kSaver));
    ASSERT_NE(Read(target), kOld);
    EXPECT_FALSE(Names(cache / "orlimo").empty()) << "the journal";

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
    EXPECT_EQ(Names(folder).size(), 2u) << "the temporary file";

    EXPECT_TRUE(RecoverInterruptedSaves(TFilePath::FromNative(target.string())).empty());
    (void)OpenFileOnDisk(TFilePath::FromNative(target.string()));
    ExpectNothingLeft({"old.bin"});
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
    for (const std::string& name : Names(folder))
        if (name.ends_with(".old"))
            kept.push_back(Read(folder / name));
    EXPECT_TRUE(kept == std::vector<std::string>{kOld});
    EXPECT_TRUE(RecoverInterruptedSaves(TFilePath::FromNative(target.string())).empty());
}

} // namespace
