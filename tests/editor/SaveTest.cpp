// Save and Save As: what lands on disk, the write-error message, and what a failure keeps.
#include "tests/support/EditingFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KilledSave.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {
const std::string kWriteError = "Eroare scriere. Probabil fisierul este deja deschis !";
}

using Saving = EditingFixture;

TEST_F(Saving, SaveRightAfterOpenWritesTheFileBackByteForByte) {
    const std::string bytes = Counting(1000);
    OpenBytes(bytes);
    form->tr1->SetPosition(400);
    form->Sve1->Click();
    EXPECT_EQ(dir.Read("data.bin"), bytes);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(form->State().PageStart, 400); // drawn again at the same place
    EXPECT_EQ(Panel(0), "File : " + dir.File("data.bin"));
}

TEST_F(Saving, AnEmptyImageLeavesAnEmptyFile) {
    OpenBytes("");
    form->Sve1->Click();
    EXPECT_TRUE(std::filesystem::exists(dir.File("data.bin")));
    EXPECT_EQ(std::filesystem::file_size(dir.File("data.bin")), 0u);
}

TEST_F(Saving, TheLongerImageIsWritten) {
    OpenBytes("abc");
    TypeInto(6, 1, "21");
    Select(1, 2);
    form->Sve1->Click();
    EXPECT_EQ(dir.Read("data.bin"), std::string("abc\0\0!", 6));
    EXPECT_FALSE(form->Modified());
}

TEST_F(Saving, SaveAsThenSaveWritesTheNewPath) {
    OpenBytes("abc");
    host.saveReplies.push_back(dir.File("copy.bin"));
    form->SaveAs1->Click();
    EXPECT_EQ(dir.Read("copy.bin"), "abc");
    EXPECT_EQ(Panel(0), "File : " + dir.File("copy.bin"));
    TypeInto(1, 1, "7A");
    Select(2, 1);
    form->Sve1->Click();
    EXPECT_EQ(dir.Read("copy.bin"), "zbc");
    EXPECT_EQ(dir.Read("data.bin"), "abc");
}

TEST_F(Saving, SaveAsReplacesAnExistingFileAndOffersTheLastPath) {
    OpenBytes("new");
    dir.Write("old.bin", "old content");
    host.saveReplies.push_back(dir.File("old.bin"));
    form->SaveAs1->Click();
    EXPECT_EQ(dir.Read("old.bin"), "new");
    EXPECT_EQ(host.lastSaveInitial, "");
    host.saveReplies.push_back(std::nullopt);
    form->SaveAs1->Click();
    EXPECT_EQ(host.lastSaveInitial, dir.File("old.bin"));
}

TEST_F(Saving, CancelledSaveAsChangesNothing) {
    OpenBytes("abc");
    host.saveReplies.push_back(std::nullopt);
    form->SaveAs1->Click();
    EXPECT_EQ(form->Session().Name().Native(), dir.File("data.bin"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path())->path(), dir.File("data.bin"));
}

// The file name follows a Save As only once the image is written there, so a later Save writes
// the file that the window names.
TEST_F(Saving, FailedSaveAsChangesNothing) {
    OpenBytes("abc");
    TypeInto(1, 1, "7A");
    Select(2, 1);
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0); // never replaced, never waited on
    // The designed text first, and below it why, which the designed text cannot know.
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("no/such/folder/x.bin"), "No such file or directory"},
        {dir.Path(), "Is a folder"},
        {dir.File("pipe"), "Is a FIFO (a named pipe), not a file"}};
    for (const auto& [target, reason] : cases) {
        host.messages.clear();
        host.reasons.clear();
        host.saveReplies.push_back(target);
        form->SaveAs1->Click();
        EXPECT_EQ(host.messages, std::vector<std::string>{kWriteError});
        EXPECT_EQ(host.reasons, std::vector<std::string>{reason});
        EXPECT_EQ(form->Session().Name().Native(), dir.File("data.bin"));
        EXPECT_EQ(Panel(0), "File : " + dir.File("data.bin"));
        EXPECT_EQ(ImageBytes(), "zbc");
        EXPECT_TRUE(form->Modified());
    }
    host.messages.clear();
    form->Sve1->Click();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(dir.Read("data.bin"), "zbc");
    EXPECT_FALSE(form->Modified());
}

TEST_F(Saving, SaveKeepsTheTargetsPermissions) {
    OpenBytes("abc");
    ASSERT_EQ(chmod(dir.File("data.bin").c_str(), 0640), 0);
    form->Sve1->Click();
    struct stat info {};
    ASSERT_EQ(stat(dir.File("data.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(Saving, ASaveThatFailsPartWayLeavesThePreviousFileWhole) {
    OpenBytes(std::string(1 << 20, 'n'));
    dir.Write("data.bin", "previous");
    host.questionReplies.push_back(TModalResult::mrYes); // overwrite the file changed on disk
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t{64} * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    form->Sve1->Click();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(host.messages, std::vector<std::string>{kWriteError});
    EXPECT_EQ(dir.Read("data.bin"), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    EXPECT_EQ(ImageBytes(), std::string(1 << 20, 'n'));
}

TEST_F(Saving, SaveWritesThePendingEditFirst) {
    OpenBytes("abc");
    TypeInto(2, 1, "5A");
    form->Sve1->Click(); // the editor is still open
    EXPECT_EQ(dir.Read("data.bin"), "aZc");
    EXPECT_EQ(form->Grid->EditorText(), "5A");
    EXPECT_FALSE(form->Modified());
    TypeInto(2, 1, "5B"); // the edit stays live after the save
    Select(1, 2);
    EXPECT_EQ(ImageBytes(), "a[c");
}

TEST_F(Saving, ARefusedPendingEditSavesNothing) {
    OpenBytes("abc");
    TypeInto(2, 1, "1FF");
    form->Sve1->Click();
    EXPECT_EQ(host.messages, std::vector<std::string>{"0..255"});
    EXPECT_EQ(dir.Read("data.bin"), "abc");
    host.messages.clear();
    TypeInto(2, 1, "FFFFFFFF");
    host.saveReplies.push_back(dir.File("other.bin"));
    form->SaveAs1->Click();
    EXPECT_EQ(host.messages, std::vector<std::string>{"'4294967295' is not a valid integer value"});
    EXPECT_FALSE(std::filesystem::exists(dir.File("other.bin")));
    EXPECT_EQ(host.saveReplies.size(), 1u); // not even asked for a path
}

// A save of the file that ended part-way (the program killed) is rolled back when the file is next
// opened, and the user is told so.
TEST_F(Saving, OpeningAFileWhoseSaveEndedPartWayPutsItBackAndSaysSo) {
    const CacheFolderForTest cache(dir.File("cache"));
    const std::string path = MakeFile("other.bin", "old");
    std::filesystem::create_hard_link(path, dir.File("link.bin")); // saved in place
    ASSERT_TRUE(SaveKilledPartWay(path, "new"));
    Open(path);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Orlimo ended while it was saving " + path +
                                                      ". Its old contents have been put back."});
    EXPECT_EQ(ImageBytes(), "old");
}

// A journal beside the file that Orlimo has no record of writing (planted, or another program's)
// is told of when the file is opened, and never used.
TEST_F(Saving, OpeningAFileBesideAJournalOfNoRecordSaysItIsNotUsed) {
    const std::string path = MakeFile("other.bin", "old");
    const std::string journal = dir.File(".other.bin.0badf00d.bak");
    WriteFileBytes(journal, ForgedJournal(path, "planted"));
    Open(path);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"A journal of an interrupted save was found at " + journal +
                                       " and not used, since Orlimo has no record of writing it. "
                                       "It was left as it is, and no file was changed from it."});
    EXPECT_EQ(ImageBytes(), "old");
    EXPECT_EQ(dir.Read("other.bin"), "old");
}

// An edit of the same length is written in place over the file as it was opened, and so is the
// next one, over the file as the first save left it: the same file both times.
TEST_F(Saving, SameLengthEditsAreWrittenInPlaceSaveAfterSave) {
    OpenBytes(Counting(1000));
    struct stat before {};
    ASSERT_EQ(::stat(dir.File("data.bin").c_str(), &before), 0);
    std::string expected = Counting(1000);
    for (const char* typed : {"7A", "7B"}) {
        TypeInto(1, 1, typed);
        Select(2, 1);
        form->Sve1->Click();
        expected[0] = static_cast<char>(std::stoi(typed, nullptr, 16));
        EXPECT_EQ(dir.Read("data.bin"), expected);
        struct stat after {};
        ASSERT_EQ(::stat(dir.File("data.bin").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << typed;
    }
    EXPECT_TRUE(host.messages.empty());
}
