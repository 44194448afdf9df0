// The store in the state folder: kept lists read back, a save killed at any of its steps leaves
// the old list or the new one whole, and a damaged, foreign or planted list is set aside and told
// of, never read.
#include "bookmarks/BookmarkStore.h"
#include "storage/SafeSave.h"
#include "tests/support/AsUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<Bookmark> Marks(std::initializer_list<int64_t> offsets) {
    std::vector<Bookmark> marks;
    for (const int64_t offset : offsets) {
        Bookmark mark;
        mark.offset = offset;
        mark.name = "at " + std::to_string(offset);
        marks.push_back(mark);
    }
    return marks;
}

std::vector<int64_t> OffsetsOf(const std::vector<Bookmark>& marks) {
    std::vector<int64_t> offsets;
    for (const Bookmark& mark : marks)
        offsets.push_back(mark.offset);
    return offsets;
}

// A file that cannot be opened reads as empty text, which fails the comparisons below, as each
// expects some text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Store : public testing::Test {
protected:
    void SetUp() override {
        // Set outright rather than left to how the folder was made: the store refuses a folder
        // that is open to others, as the last test shows.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);
        file.path = dir.File("edited.bin");
        file.identity = {1, 2, 100, 5, 6, 1};
    }
    TempDir dir;
    // Has to stay below dir, whose path it takes: members are built in the order they are
    // declared, and both before SetUp runs.
    BookmarkStore store{dir.Path()};
    BookmarkedFile file;
};

TEST_F(Store, KeepsAListPerFileOwnerOnlyAndForgetsAnEmptyOne) {
    store.Keep(file, Marks({1, 20}));
    // The identity stays the same and only the path differs, so the two lists are kept apart by
    // path alone.
    BookmarkedFile other = file;
    other.path = dir.File("other.bin");
    store.Keep(other, Marks({7}));

    const BookmarkStore::Kept kept = store.Load(file.path);
    ASSERT_TRUE(kept.contents) << kept.problem;
    EXPECT_EQ(OffsetsOf(kept.contents->marks), (std::vector<int64_t>{1, 20}));
    EXPECT_TRUE(kept.contents->file->identity.SameContents(file.identity));
    EXPECT_EQ(OffsetsOf(store.Load(other.path).contents->marks), (std::vector<int64_t>{7}));
    struct stat info {};
    ASSERT_EQ(::stat(store.PlaceFor(file.path).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Keeping an empty list removes the file rather than writing a list with nothing in it.
    store.Keep(file, {});
    EXPECT_FALSE(store.Load(file.path).contents);
    EXPECT_FALSE(fs::exists(store.PlaceFor(file.path)));
}

// The child keeps the new list and is killed at the save's step; the parent finds the old list or
// the new one, whole.
std::string gKillStep;
int gKillCount = 0; // the how-manyth time of the step
bool KillAtStep(const char* step, int) {
    // The count goes down only when the step's name matches. For "sync" with 2, the first sync
    // leaves 1 and the second reaches 0 and kills. SIGKILL cannot be caught, so no cleanup runs,
    // as in a real crash.
    if (gKillStep == step && --gKillCount == 0)
        ::raise(SIGKILL);
    return true;
}

TEST_F(Store, ASaveKilledAtAnyStepLeavesTheOldListOrTheNewOneWhole) {
    // "sync" comes twice in a save, so the count tells the two apart.
    for (const auto& [step, count] : {std::pair{"allocated", 1}, std::pair{"sync", 1},
                                      std::pair{"renamed", 1}, std::pair{"sync", 2}}) {
        // Written again each time, because the round before may have left the new list in place.
        store.Keep(file, Marks({1, 2, 3}));
        const pid_t child = ::fork();
        // The step, the count and the observer are set in the child's own copy of the process, so
        // the parent's saves are never killed.
        if (child == 0) {
            gKillStep = step;
            gKillCount = count;
            SetSaveStepObserver(KillAtStep);
            // Should the step never come, the _exit after this ends the child without running
            // destructors or the rest of the tests.
            store.Keep(file, Marks({4, 5, 6, 7}));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the step was really reached: a child that got through the save would have
        // exited with 0.
        EXPECT_TRUE(WIFSIGNALED(status)) << step;
        const BookmarkStore::Kept kept = store.Load(file.path);
        ASSERT_TRUE(kept.contents) << step << ": " << kept.problem;
        const std::vector<int64_t> offsets = OffsetsOf(kept.contents->marks);
        EXPECT_TRUE(offsets == (std::vector<int64_t>{1, 2, 3}) ||
                    offsets == (std::vector<int64_t>{4, 5, 6, 7}))
            << step;
    }
}

TEST_F(Store, ADamagedListIsSetAsideAndToldOfNamingIt) {
    store.Keep(file, Marks({1}));
    const std::string place = store.PlaceFor(file.path);
    std::ofstream(place, std::ios::binary | std::ios::trunc) << R"({"format": "orlimo-bookm)";
    const BookmarkStore::Kept kept = store.Load(file.path);
    EXPECT_FALSE(kept.contents);
    EXPECT_NE(kept.problem.find(place), std::string::npos) << kept.problem;
    EXPECT_NE(kept.problem.find(".damaged"), std::string::npos) << kept.problem;
    EXPECT_FALSE(fs::exists(place));
    // Set aside byte for byte, so that whatever can still be rescued from it is there.
    EXPECT_EQ(ReadText(place + ".damaged"), R"({"format": "orlimo-bookm)");
    // Nothing is kept for the file now, and a new list is kept as ever.
    EXPECT_TRUE(store.Load(file.path).problem.empty());
    store.Keep(file, Marks({2}));
    EXPECT_TRUE(store.Load(file.path).contents);
}

TEST_F(Store, AListKeptForAnotherPathIsNotTaken) {
    BookmarkedFile other = file;
    other.path = dir.File("other.bin");
    store.Keep(other, Marks({1}));
    // The list is whole and valid but now lies where the other file's list is looked for, so only
    // the path written inside it gives it away.
    fs::rename(store.PlaceFor(other.path), store.PlaceFor(file.path));
    const BookmarkStore::Kept kept = store.Load(file.path);
    EXPECT_FALSE(kept.contents);
    EXPECT_NE(kept.problem.find("another file"), std::string::npos) << kept.problem;
}

TEST_F(Store, ALinkInPlaceOfAListIsSetAsideAndItsTargetLeftAlone) {
    const std::string target = dir.File("target.json");
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, store.PlaceFor(file.path));
    const BookmarkStore::Kept kept = store.Load(file.path);
    EXPECT_FALSE(kept.contents);
    EXPECT_NE(kept.problem.find("symbolic link"), std::string::npos) << kept.problem;
    EXPECT_EQ(ReadText(target), "keep me");
    // is_symlink looks at the link itself: the link was moved, not a copy of what it points to.
    EXPECT_TRUE(fs::is_symlink(store.PlaceFor(file.path) + ".damaged"));
}

constexpr uid_t kVictim = 41012;
constexpr uid_t kAttacker = 41014;

// Another user plants a list where the victim's would be, and a state folder the victim would
// use: the victim reads neither, and writes nothing into the planted folder.
TEST(PlantedStore, AnotherUsersListOrFolderIsNeverRead) {
    // Giving files to other users and acting as them takes root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the administrator, to act as two other users";
    TempDir dir;
    // Both users have to be able to pass through this folder to reach what lies in it.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const fs::path victimState = fs::path(dir.Path()) / "victim";
    fs::create_directory(victimState);
    ASSERT_EQ(::chown(victimState.c_str(), kVictim, kVictim), 0);
    ASSERT_EQ(::chmod(victimState.c_str(), 0700), 0);
    const std::string file = dir.File("victim.bin");
    const BookmarkedFile victimFile{file, {}, false};
    // A well-formed list that names the victim's own path, so nothing in its contents can be the
    // reason for refusing it.
    const std::string planted = WriteBookmarkFile(Marks({666}), &victimFile);
    const std::string place = BookmarkStore(victimState.string()).PlaceFor(file);
    std::ofstream(place) << planted;
    ASSERT_EQ(::chown(place.c_str(), kAttacker, kAttacker), 0);
    // Readable by everyone, so the refusal cannot come from a mere failure to open it.
    ASSERT_EQ(::chmod(place.c_str(), 0644), 0);

    // 0 is the wanted end, 1 means that the planted list was taken, and 2 that it was refused for
    // another reason.
    EXPECT_EQ(AsUser(kVictim, {},
                     [&] {
                         const BookmarkStore::Kept kept = BookmarkStore(victimState).Load(file);
                         return kept.contents ? 1
                                : kept.problem.find("not a private file of yours") ==
                                        std::string::npos
                                    ? 2
                                    : 0;
                     }),
              0);
    // The victim can move away a file it does not own, because renaming takes rights on the
    // folder, and the folder is its own.
    EXPECT_FALSE(fs::exists(place));
    EXPECT_TRUE(fs::exists(place + ".damaged"));

    // A folder the attacker made and opened to all is no store.
    const fs::path shared = fs::path(dir.Path()) / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), kAttacker, kAttacker), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const fs::path open = shared / "orlimo";
    fs::create_directory(open);
    ASSERT_EQ(::chown(open.c_str(), kAttacker, kAttacker), 0);
    // Open to all, so the victim could write here: if nothing is written, it is the store that
    // held back.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string inShared = BookmarkStore(open.string()).PlaceFor(file);
    std::ofstream(inShared) << planted;
    EXPECT_EQ(AsUser(kVictim, {},
                     [&] {
                         ::setenv("XDG_STATE_HOME", shared.c_str(), 1);
                         const BookmarkStore store(StateFolderForBookmarks());
                         if (store.Usable())
                             return 1;
                         // Keep on a store that is not usable has to do nothing; the last check
                         // compares the planted list to see that it did.
                         store.Keep({file, {}, false}, Marks({1}));
                         return store.Load(file).contents ? 2 : 0;
                     }),
              0);
    EXPECT_EQ(ReadText(inShared), planted);
}

} // namespace
