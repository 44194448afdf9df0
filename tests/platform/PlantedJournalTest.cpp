// Journals that the user did not write: another user's plants beside the user's files, and the
// cache folder of earlier versions. None of them ever writes a byte or a mode into a file.
#include "storage/SafeSave.h"
#include "tests/support/AsUser.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KilledSave.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kVictim = 41002;
constexpr uid_t kAttacker = 41004;
constexpr gid_t kShared = 41003;
const std::string kSecret = "the victim's own bytes";
const std::string kPlanted = "#!/bin/sh\necho the attacker runs as you\n";

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

const std::string kNotUsed = "A journal of an interrupted save was found at ";

class PlantedJournal : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs the administrator, to act as two other users";
        ::chmod(dir.Path().c_str(), 0755);
        fs::create_directory(victimState);
        ASSERT_EQ(::chown(victimState.c_str(), kVictim, kVictim), 0);
        ::chmod(victimState.c_str(), 0700);
    }

    // A file of the victim's, with mode and group.
    void VictimFile(const fs::path& path, const std::string& bytes, mode_t mode, gid_t group) {
        WriteFileBytes(path, bytes);
        ASSERT_EQ(::chown(path.c_str(), kVictim, group), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // The victim opens a file of folder: what the recovery tells, as "exit code 0" when it is
    // exactly expected.
    int VictimOpensAFileIn(const fs::path& folder, const std::string& expected) {
        return AsUser(kVictim, {kShared}, [&] {
            ::setenv("XDG_STATE_HOME", victimState.c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (victimState / "no-cache").c_str(), 1);
            const std::vector<std::string> told =
                RecoverInterruptedSaves(TFilePath::FromNative((folder / "any.bin").string()));
            for (const std::string& notice : told)
                std::fprintf(stderr, "told: %s\n", notice.c_str());
            return told == std::vector<std::string>{expected} ? 0 : 1;
        });
    }

    TempDir dir;
    fs::path victimState = fs::path(dir.Path()) / "victim-state";
};

// Writes bytes over what file holds, as the attacker may over a file open to them.
bool WriteOver(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    const bool whole =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return whole;
}

// A folder the group writes: the attacker renames a group-writable file of the victim's to a
// journal's name and writes a trailer naming the victim's private file.
TEST_F(PlantedJournal, ARenamedFileInAGroupFolderIsNotUsed) {
    const fs::path folder = fs::path(dir.Path()) / "group";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), kVictim, kShared), 0);
    ::chmod(folder.c_str(), 0770);
    const fs::path secret = folder / "secret.bin";
    VictimFile(secret, kSecret, 0600, kVictim);
    VictimFile(folder / "notes.txt", "shared notes", 0660, kShared);
    const fs::path planted = folder / ".secret.bin.0badf00d.bak";
    const std::string journal = ForgedJournal(secret, kPlanted);
    ASSERT_EQ(AsUser(kAttacker, {kShared},
                     [&] {
                         if (::rename((folder / "notes.txt").c_str(), planted.c_str()) != 0)
                             return 1;
                         return WriteOver(planted, journal) ? 0 : 2;
                     }),
              0);

    EXPECT_EQ(VictimOpensAFileIn(folder,
                                 kNotUsed + (fs::canonical(folder) / planted.filename()).string() +
                                     " and not used, since Orlimo has no record of writing it. It "
                                     "was left as it is, and no file was changed from it."),
              0);
    EXPECT_EQ(ReadFileBytes(secret), kSecret);
    EXPECT_EQ(ModeOf(secret), 0600u);
    EXPECT_EQ(ReadFileBytes(planted), journal) << "left where it is";
}

// The sweep of the temporary files that killed saves left behind takes nothing from a folder
// others may write: there a file of the victim's may stand under such a name.
TEST_F(PlantedJournal, ARenamedFileIsNotSweptAsALeftoverTemporary) {
    const fs::path folder = fs::path(dir.Path()) / "group";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), kVictim, kShared), 0);
    ::chmod(folder.c_str(), 0770);
    VictimFile(folder / "notes.txt", kSecret, 0660, kShared);
    const fs::path planted = folder / ".notes.txt.0badf00d.tmp";
    ASSERT_EQ(AsUser(kAttacker, {kShared},
                     [&] { return ::rename((folder / "notes.txt").c_str(), planted.c_str()); }),
              0);

    EXPECT_EQ(AsUser(kVictim, {kShared},
                     [&] {
                         RemoveLeftoverSaveFiles(
                             TFilePath::FromNative((folder / "any.bin").string()));
                         return 0;
                     }),
              0);
    EXPECT_EQ(ReadFileBytes(planted), kSecret);
}

// A shared sticky folder: the attacker hard-links a file of the victim's that everyone may write
// under a journal's name.
TEST_F(PlantedJournal, AHardLinkInAStickyFolderIsNotUsed) {
    const fs::path folder = fs::path(dir.Path()) / "sticky";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 01777);
    const fs::path secret = folder / "secret.bin";
    VictimFile(secret, kSecret, 0600, kVictim);
    VictimFile(folder / "open.txt", "anyone's to write", 0666, kVictim);
    const fs::path planted = folder / ".secret.bin.0badf00d.bak";
    const std::string journal = ForgedJournal(secret, kPlanted);
    ASSERT_EQ(AsUser(kAttacker, {kShared},
                     [&] {
                         if (::link((folder / "open.txt").c_str(), planted.c_str()) != 0)
                             return 1;
                         return WriteOver(planted, journal) ? 0 : 2;
                     }),
              0);

    EXPECT_EQ(VictimOpensAFileIn(folder,
                                 kNotUsed + (fs::canonical(folder) / planted.filename()).string() +
                                     " and not used, since it has more than one name. It was left "
                                     "as it is, and no file was changed from it."),
              0);
    EXPECT_EQ(ReadFileBytes(secret), kSecret);
    EXPECT_EQ(ModeOf(secret), 0600u);
    EXPECT_EQ(ReadFileBytes(planted), journal);
}

// The cache folder where earlier versions kept journals is read only while it is the user's own
// and shut to others; even then a journal there, which no record names, is told of, not used.
TEST(LegacyCacheJournal, IsNeverUsedAndOnlyToldOfFromAPrivateCache) {
    TempDir dir;
    const fs::path cache = fs::path(dir.Path()) / "cache";
    fs::create_directories(cache / "orlimo");
    const fs::path file = fs::path(dir.Path()) / "file.bin";
    WriteFileBytes(file, kSecret);
    const fs::path journal = cache / "orlimo" / ".file.bin.12345678.bak";
    WriteFileBytes(journal, ForgedJournal(file, kPlanted));
    const char* previous = std::getenv("XDG_CACHE_HOME");
    const std::string kept = previous ? previous : "";
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    ::chmod((cache / "orlimo").c_str(), 0777);
    EXPECT_EQ(RecoverInterruptedSaves(), std::vector<std::string>{}) << "open to others";
    ::chmod((cache / "orlimo").c_str(), 0700);
    EXPECT_EQ(RecoverInterruptedSaves(),
              std::vector<std::string>{kNotUsed + fs::canonical(journal).string() +
                                       " and not used, since Orlimo has no record of writing it. "
                                       "It was left as it is, and no file was changed from it."});
    if (previous)
        ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(ReadFileBytes(file), kSecret);
    EXPECT_TRUE(fs::exists(journal));
}

} // namespace
