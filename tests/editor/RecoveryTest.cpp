// The recovery journal in the window: begun at a file's first change and gone once it is saved or
// given up; the changes an ended process left offered at Open and at start, and made again as
// unsaved, undoable steps; a file another running Orlimo has changed opened only when wanted.
#include "document/ContiguousDocument.h"
#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "recovery/RecoveryJournal.h"
#include "tests/support/EditingFixture.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "storage/BackgroundLimits.h"
#include "storage/SafeSave.h"

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

const char* killedAt = nullptr;

bool KillAtItsStep(const char* step, int) {
    if (std::strcmp(step, killedAt) == 0)
        ::raise(SIGKILL);
    return true;
}

// The exit status of child, or -signal when a signal ended it.
int Ended(pid_t child) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Gives each test a state folder of its own inside its temporary folder, so the journals it finds
// are those it made. LeaveJournal plays the ended process, Write makes a change through the grid,
// and Journals shows what is on disk at that moment.
class Recovery : public EditingFixture {
protected:
    std::string state;

    void SetUp() override {
        // The variable is set before the base fixture sets up, so that nothing done there can look
        // into the user's own state folder.
        state = dir.File("state");
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        EditingFixture::SetUp();
    }
    void TearDown() override {
        // The base fixture is taken down first, while the variable still names the test's folder;
        // the other way round, anything written on closing could land in the user's.
        EditingFixture::TearDown();
        setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    }

    std::vector<FoundJournal> Journals() const { return AllJournals(JournalFolder()); }

    // Types the text and then leaves the cell, which is what writes the edit into the document.
    // The cell moved to differs from the edited one in both column and row: from (1, 1) it is (19,
    // 15), and from (19, 15) it is (1, 1).
    void Write(int col, int row, const std::string& text) {
        TypeInto(col, row, text);
        Select(col == 19 ? 1 : 19, row == 15 ? 1 : 15);
    }

    // A journal as a process that has ended left it for the file at path: the bytes were
    // original when it began, and edit made on them.
    std::string LeaveJournal(const std::string& path, const std::string& original,
                             const std::function<void(Document&)>& edit, int64_t cut = 0) {
        // The identity is taken from the file as it is now, so a test that wants the file changed
        // since must write to it after this call. A path with no identity, such as the empty one
        // of a document of no file, gets a default one.
        JournalHeader header =
            HeaderForThisProcess(path, IdentityOf(path).value_or(FileIdentity{}));
        // The header carries the test's own process id, which is in use. Only the shifted start
        // time makes the journal that of another process, one that has ended.
        header.processStart += 1; // a process given this id before
        const std::string journalPath = NewJournalPath(JournalFolder());
        {
            // The inner block ends the journal before its length is taken below, so that the cut
            // is made on the finished file.
            ContiguousDocument document(Bytes(original));
            RecoveryJournal journal(journalPath, header);
            // The document reports its changes and the edges of its groups, and the journal
            // records them as they come. Both callbacks must be in place before edit runs, or its
            // first steps would be missing.
            document.SetOnChange([&](const DocumentChange& change, ChangeKind kind) {
                journal.Record(document, change, kind);
            });
            document.SetOnGroup([&](GroupEdge edge) { journal.RecordGroup(edge); });
            edit(document);
        }
        // Opened at its end, the stream's position is the file's length; the cut takes that many
        // bytes off the end, as a write that stopped short would.
        if (cut > 0)
            truncate(journalPath.c_str(),
                     static_cast<off_t>(std::ifstream(journalPath, std::ios::ate).tellg()) - cut);
        return journalPath;
    }

    // One single step and one group of two. On abcdef, the byte at 1 becomes X (aXcdef), ++ goes
    // in at 3 (aXc++def) and > goes in at 0 (>aXc++def). The pair in braces is the offset and the
    // number of bytes replaced, so a 0 there inserts. The tests below count on both this result
    // and the two undo steps.
    static void Overwrite(Document& document) {
        document.Replace({1, 1}, Bytes("X"));
        document.BeginGroup();
        document.Replace({3, 0}, Bytes("++"));
        document.Replace({0, 0}, Bytes(">"));
        document.EndGroup();
    }

private:
    std::string previousState_ = std::getenv("XDG_STATE_HOME");
};

} // namespace

TEST_F(Recovery, AJournalBeginsAtTheFirstChangeAndGoesWithTheSave) {
    const std::string path = MakeFile("data.bin", "abcdef");
    Open(path);
    EXPECT_TRUE(Journals().empty()) << "no journal for an unchanged file";
    Write(1, 1, "7A");
    const std::vector<FoundJournal> journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].header.path, path);
    EXPECT_EQ(journals[0].header.pid, getpid());
    // The identity on disk is still the one the journal began with, as the change has not been
    // saved.
    EXPECT_EQ(journals[0].header.file, IdentityOf(path));
    EXPECT_EQ(ReadJournalFile(journals[0].path).steps.size(), 1u);
    form->Sve1->Click();
    EXPECT_TRUE(Journals().empty());
    Write(2, 1, "7A");
    ASSERT_EQ(Journals().size(), 1u) << "the next change begins a new one";
    // Saving gives the file a new identity. A journal that still named the old one would make the
    // file look changed by someone else when its changes are recovered.
    EXPECT_EQ(Journals()[0].header.file, IdentityOf(path)) << "naming the file as saved";
}

TEST_F(Recovery, AJournalGoesWhenTheUserGivesTheChangesUp) {
    const std::string other = MakeFile("other.bin", "xyz");
    Open(MakeFile("data.bin", "abcdef"));
    Write(1, 1, "7A");
    // Replies are set before the action that asks, since the question is answered while Open or
    // Close is still running.
    host.questionReplies = {TModalResult::mrNo}; // Save changes? No
    Open(other);
    EXPECT_TRUE(Journals().empty());
    // This change belongs to other.bin and begins a journal of its own, which the cancelled close
    // must leave alone.
    Write(1, 1, "7A");
    host.questionReplies = {TModalResult::mrCancel};
    form->Close();
    EXPECT_EQ(Journals().size(), 1u) << "a cancelled close keeps it";
    host.questionReplies = {TModalResult::mrNo};
    form->Close();
    EXPECT_TRUE(Journals().empty());
}

// Yes makes the steps again, as unsaved changes that Undo takes back one by one.
TEST_F(Recovery, OpenOffersTheChangesAnEndedProcessLeftAndMakesThemAgain) {
    const std::string path = MakeFile("data.bin", "abcdef");
    const std::string left = LeaveJournal(path, "abcdef", Overwrite);
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    ASSERT_EQ(host.questions.size(), 1u);
    // The text is checked on both sides of the date, which differs from run to run.
    EXPECT_NE(host.questions[0].find("Orlimo ended without saving your changes to " + path +
                                     ", last made on "),
              std::string::npos)
        << host.questions[0];
    EXPECT_NE(host.questions[0].find("Recover them?"), std::string::npos);
    EXPECT_EQ(ImageBytes(), ">aXc++def");
    EXPECT_EQ(Panel(1), "Length : 9");
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(host.messages.empty());
    // The old journal went once this process's own held the steps.
    const std::vector<FoundJournal> journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    // The left journal has this process's id too, so the id alone would not tell the two apart;
    // the path does.
    EXPECT_NE(journals[0].path, left);
    EXPECT_EQ(journals[0].header.pid, getpid());
    // The first Undo takes back the group, both > and ++, and the second the single X. Recovery
    // therefore has to bring back the group's edges as well as the bytes.
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "aXcdef");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abcdef");
    EXPECT_FALSE(form->Undo1->Enabled());
}

// keep is the answer to the second question, and kept says whether the journal's file is still
// there afterwards.
struct DeclineCase {
    const char* name;
    TModalResult keep;
    bool kept;
};

class RecoveryDeclined : public Recovery, public testing::WithParamInterface<DeclineCase> {};

TEST_P(RecoveryDeclined, AsksWhetherToKeepTheJournalForLater) {
    const std::string path = MakeFile("data.bin", "abcdef");
    const std::string left = LeaveJournal(path, "abcdef", Overwrite);
    // The first No turns the recovery down, and the next reply decides what becomes of the
    // journal. The file opens with its own bytes either way.
    host.questionReplies = {TModalResult::mrNo, GetParam().keep};
    Open(path);
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[1],
              "Keep the unsaved changes to " + path + " to recover them later? No discards them.");
    EXPECT_EQ(ImageBytes(), "abcdef");
    EXPECT_EQ(access(left.c_str(), F_OK) == 0, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Answers, RecoveryDeclined,
                         testing::Values(DeclineCase{"Keep", TModalResult::mrYes, true},
                                         DeclineCase{"Discard", TModalResult::mrNo, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recovery, ChangesOntoAFileChangedSinceGoOntoItAsItIsOnlyAtTheSameLength) {
    const std::string path = MakeFile("data.bin", "abcdef");
    LeaveJournal(path, "abcdef", Overwrite);
    // The new bytes have the same length as the old, so the pause sets the rewrite apart in time
    // from the identity that the journal holds.
    usleep(10'000);
    dir.Write("data.bin", "ABCDEF");
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].find("The file has changed on disk since. Recover the changes "
                                     "onto the file as it now is?"),
              std::string::npos);
    // The steps go by offset and not by the bytes they once replaced: X lands on B, ++ goes in
    // before D, and > goes in front.
    EXPECT_EQ(ImageBytes(), ">AXC++DEF");
    EXPECT_EQ(Panel(0), "File : " + path);
}

TEST_F(Recovery, ChangesOntoAFileOfAnotherLengthAreSavedUnderANewName) {
    const std::string path = MakeFile("data.bin", "abcdef");
    LeaveJournal(path, "abcdef", Overwrite);
    // Eight bytes in place of six: the length alone shows the change, so no pause is needed here.
    dir.Write("data.bin", "ABCDEFGH");
    const std::string elsewhere = dir.File("recovered.bin");
    host.questionReplies = {TModalResult::mrYes};
    host.saveReplies = {elsewhere};
    Open(path);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].find("its length is no longer the one they were made to. "
                                     "Recover them and save the result under a new name?"),
              std::string::npos);
    // The steps are made on the eight bytes now on disk, so GH stays at the end. The result goes
    // to the new name only, and data.bin keeps its bytes.
    EXPECT_EQ(dir.Read("recovered.bin"), ">AXC++DEFGH");
    EXPECT_EQ(dir.Read("data.bin"), "ABCDEFGH");
    EXPECT_EQ(Panel(0), "File : " + elsewhere);
    EXPECT_FALSE(form->Modified());
    // The recovered changes are saved, so neither the left journal nor one of this process has
    // anything more to keep.
    EXPECT_TRUE(Journals().empty());
}

TEST_F(Recovery, AJournalCutShortGivesWhatIsWholeAndSaysHowMuchIsLost) {
    const std::string path = MakeFile("data.bin", "abcdef");
    // The 12 bytes cut off the end take away the record of >, the group's second replacement,
    // while those of X and ++ can still be read.
    LeaveJournal(path, "abcdef", Overwrite, 12);
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    EXPECT_EQ(ImageBytes(), "aXc++def") << "the group's last step was cut; the rest is whole";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Recovered 3 steps of the unsaved changes; 1 step could not be "
                                "read or no longer fit the file (the record of them was cut "
                                "short or damaged).");
}

TEST_F(Recovery, AtStartTheChangesOfEveryEndedProcessAreOfferedUntilOneIsRecovered) {
    const std::string first = MakeFile("first.bin", "abcdef");
    const std::string second = MakeFile("second.bin", "abcdef");
    LeaveJournal(first, "abcdef", Overwrite);
    // The pause makes the second journal clearly the newer one, since the order of the offers
    // depends on it.
    usleep(20'000);
    LeaveJournal(second, "abcdef", [](Document& d) { d.Replace({0, 1}, Bytes("Z")); });
    // The newest first: declined and kept; then the other, recovered.
    host.questionReplies = {TModalResult::mrNo, TModalResult::mrYes, TModalResult::mrYes};
    form->OfferRecoveryAtStart();
    // The three questions are the offer for second.bin, whether to keep its changes, and the offer
    // for first.bin; that is why the file names are looked for in questions 0 and 2.
    ASSERT_EQ(host.questions.size(), 3u);
    EXPECT_NE(host.questions[0].find(second), std::string::npos);
    EXPECT_NE(host.questions[2].find(first), std::string::npos);
    EXPECT_EQ(Panel(0), "File : " + first);
    EXPECT_EQ(ImageBytes(), ">aXc++def");
}

// Bytes typed into a window of no file are journaled too, until Save As names them.
TEST_F(Recovery, TheBytesOfADocumentOfNoFileAreJournaledUntilSaved) {
    Write(1, 1, "41");
    const std::vector<FoundJournal> journals = Journals();
    ASSERT_EQ(journals.size(), 1u) << "typing into an empty window begins one";
    // An empty path in the header marks the document of no file.
    EXPECT_EQ(journals[0].header.path, "");
    EXPECT_EQ(ReadJournalFile(journals[0].path).steps.size(), 1u);
    host.saveReplies = {dir.File("typed.bin")};
    form->SaveAs1->Click();
    EXPECT_EQ(dir.Read("typed.bin"), "A");
    EXPECT_TRUE(Journals().empty());
}

// A large Insert Bytes is filled behind the window and handed to the document, which the journal
// shares it with; its redo is journaled as the redo it is, without its bytes.
TEST_F(Recovery, ALargeInsertOfBytesIsMadeBehindTheWindowAndJournaled) {
    BackgroundLimits().copyInOneGo = 8;
    struct Restored {
        ~Restored() { BackgroundLimits() = {}; }
    } restored;
    const std::string path = MakeFile("data.bin", "abcdef");
    Open(path);
    Select(3, 1);
    host.inputReplies = {std::string("0x50000"), std::string("5A")}; // 327680 bytes
    form->InsertBytes1->Click();
    EXPECT_TRUE(form->Busy());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Busy(); }, 10000));
    const std::string inserted = "ab" + std::string(327680, 'Z') + "cdef";
    EXPECT_EQ(ImageBytes(), inserted);
    EXPECT_EQ(Panel(1), "Length : 327686");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "abcdef") << "one step";
    form->Redo1->Click();
    form->Session().FlushJournal();
    const std::vector<FoundJournal> journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    const JournalContents contents = ReadJournalFile(journals[0].path);
    ContiguousDocument recovered(Bytes("abcdef"));
    EXPECT_EQ(ReplayJournal(recovered, contents.steps).refused, 0);
    std::vector<uint8_t> replayed(static_cast<size_t>(recovered.Size()));
    recovered.Read(0, replayed);
    EXPECT_EQ(std::string(replayed.begin(), replayed.end()), inserted);
    EXPECT_EQ(contents.steps.back().kind, journal::RecordKind::RedoOwn);
}

// They come back at the next start as a document of no file, unsaved and undoable.
TEST_F(Recovery, TheBytesOfADocumentOfNoFileAreOfferedAtStart) {
    const std::string left = LeaveJournal("", "", [](Document& document) {
        document.Replace({0, 0}, Bytes("typed"));
        document.Replace({1, 1}, Bytes("Y"));
    });
    host.questionReplies = {TModalResult::mrYes};
    form->OfferRecoveryAtStart();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].find("Orlimo ended without saving your changes to a new document "
                                     "of no file, last made on "),
              std::string::npos)
        << host.questions[0];
    EXPECT_NE(host.questions[0].find("Recover them?"), std::string::npos);
    EXPECT_EQ(ImageBytes(), "tYped");
    EXPECT_TRUE(form->Session().Name().Empty());
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(form->SaveAs1->Enabled());
    EXPECT_TRUE(host.messages.empty());
    const std::vector<FoundJournal> journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_NE(journals[0].path, left) << "this process's own holds the steps now";
    EXPECT_EQ(journals[0].header.path, "");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "typed");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "");
}

// Process 1 runs for as long as the test does; a journal naming it is that of a running Orlimo.
TEST_F(Recovery, AFileThatARunningOrlimoHasChangedOpensOnlyWhenWanted) {
    const std::string path = MakeFile("data.bin", "abcdef");
    const std::string other = MakeFile("other.bin", "xyz");
    JournalHeader header = HeaderForThisProcess(path, *IdentityOf(path));
    header.pid = 1;
    // The id and start time both belong to process 1 as it runs now, so unlike in LeaveJournal the
    // journal's owner counts as running. The journal object stays alive to the end of the test.
    header.processStart = ProcessStart(1).value_or(0);
    RecoveryJournal running(NewJournalPath(JournalFolder()), header);
    // With another file open first, the panel can show that No left the window as it was.
    Open(other);
    host.questionReplies = {TModalResult::mrNo};
    Open(path);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], path + " is open with unsaved changes in another Orlimo "
                                        "(process 1). Open it anyway?");
    EXPECT_EQ(host.questionDefaults[0], TModalResult::mrNo);
    EXPECT_EQ(Panel(0), "File : " + other);
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    EXPECT_EQ(Panel(0), "File : " + path);
    Write(1, 1, "7A");
    // One is the journal made above for process 1, and the other begins with this window's change.
    EXPECT_EQ(Journals().size(), 2u) << "each process keeps a journal of its own";
}

TEST_F(Recovery, AStateFolderOthersMayEnterKeepsNoJournalAndSaysSoOnce) {
    mkdir(state.c_str(), 0700);
    mkdir((state + "/orlimo").c_str(), 0700);
    // The mode given to mkdir is narrowed by the process's umask, while chmod sets exactly 0755,
    // which lets others enter.
    chmod((state + "/orlimo").c_str(), 0755);
    const std::string path = MakeFile("data.bin", "abcdef");
    Open(path);
    Write(1, 1, "7A");
    // A second change meets the same folder but must bring no second message.
    Write(2, 1, "7A");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Unsaved changes to " + path +
                                    " cannot be kept for recovery after a crash: the folder for "
                                    "them is missing, or is not a private folder of yours.");
    // Both edits are made all the same: 7A is z, so a and b have become zz.
    EXPECT_EQ(ImageBytes(), "zzcdef");
    struct stat info {};
    EXPECT_EQ(stat((state + "/orlimo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u) << "the folder is left as it was";
}

struct KilledSaveCase {
    const char* name;
    bool insert;      // the change inserts a byte (else it overwrites one)
    const char* step; // where the save is killed
    const char* left; // the file as the kill left it
    bool offered;     // whether the next Open offers the changes
};

void PrintTo(const KilledSaveCase& killed, std::ostream* out) {
    *out << killed.name;
}

class RecoveryAfterAKilledSave : public Recovery,
                                 public testing::WithParamInterface<KilledSaveCase> {};

// A process changes a byte and saves, and is killed: the changes are offered again unless the
// file holds them. A save that changes the length is killed before the new file has the name, or
// after; one in place is killed before its end, and the next Open puts the old bytes back first.
TEST_P(RecoveryAfterAKilledSave, OffersOnlyChangesTheFileDoesNotHold) {
    const std::string path = MakeFile("data.bin", "abcdef");
    const std::string changed = GetParam().insert ? "Aabcdef" : "Abcdef";
    const pid_t child = ::fork();
    if (child == 0) {
        Open(path);
        if (GetParam().insert)
            form->InsertMode1->Click();
        Write(1, 1, "41");
        killedAt = GetParam().step;
        SetSaveStepObserver(KillAtItsStep);
        form->Sve1->Click();
        ::_exit(0);
    }
    ASSERT_EQ(Ended(child), -SIGKILL) << "the save was not killed at its step";
    EXPECT_EQ(dir.Read("data.bin"), GetParam().left);
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    EXPECT_EQ(host.questions.size(), GetParam().offered ? 1u : 0u);
    EXPECT_EQ(ImageBytes(), changed) << "the change made once";
    EXPECT_EQ(form->Modified(), GetParam().offered);
    if (!GetParam().offered) {
        EXPECT_TRUE(Journals().empty()) << "the journal of the saved changes is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kills, RecoveryAfterAKilledSave,
    testing::Values(KilledSaveCase{"BeforeTheRename", true, "sync", "abcdef", true},
                    KilledSaveCase{"AfterTheRename", true, "renamed", "Aabcdef", false},
                    KilledSaveCase{"InPlaceBeforeItsEnd", false, "file-synced", "Abcdef", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits until a write would give the file at path a status change time after the one it has, which
// the system's clock moves on only at its ticks.
void PassTheChangeTime(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    timespec now{};
    do {
        usleep(1000);
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < info.st_ctim.tv_sec ||
             (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec <= info.st_ctim.tv_nsec));
}

// The roll-back of a save killed in place gives the file back its bytes, length and times, but
// its own writes move the status change time: the file is still the one the changes were made
// to, until another program changes it, even at the same length and modification time.
TEST_F(Recovery, AFileRolledBackIsTheOneTheChangesWereMadeToUntilAnotherProgramChangesIt) {
    const std::string path = MakeFile("data.bin", "abcdef");
    const std::string other = MakeFile("other.bin", "xyz");
    const pid_t child = ::fork();
    if (child == 0) {
        Open(path);
        Write(1, 1, "41");
        killedAt = "file-synced";
        SetSaveStepObserver(KillAtItsStep);
        form->Sve1->Click();
        ::_exit(0);
    }
    ASSERT_EQ(Ended(child), -SIGKILL) << "the save was not killed at its step";
    PassTheChangeTime(path);
    const std::string unchanged = "Orlimo ended without saving your changes to " + path;
    const auto offeredUnchanged = [&](const std::function<void()>& offer) {
        host.questions.clear();
        host.questionReplies = {TModalResult::mrNo, TModalResult::mrYes}; // kept for later
        offer();
        EXPECT_EQ(host.questions.size(), 2u);
        EXPECT_EQ(dir.Read("data.bin"), "abcdef");
        const std::string question = host.questions.empty() ? "" : host.questions[0];
        EXPECT_TRUE(question.starts_with(unchanged) && question.ends_with(". Recover them?"))
            << question;
    };
    offeredUnchanged([&] { Open(path); });
    Open(other);
    offeredUnchanged([&] { form->OfferRecoveryAtStart(); });

    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    PassTheChangeTime(path);
    dir.Write("data.bin", "abcdeZ");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    host.questions.clear();
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].find("The file has changed on disk since. Recover the changes "
                                     "onto the file as it now is?"),
              std::string::npos)
        << host.questions[0];
    EXPECT_EQ(ImageBytes(), "AbcdeZ");
}

bool FailAtItsStep(const char* step, int) {
    return std::strcmp(step, killedAt) != 0;
}

// A save in place that fails puts the old bytes back at once; when the program is killed later,
// the file is still the one its unsaved changes were made to.
TEST_F(Recovery, AFilePutBackAfterAFailedSaveIsTheOneTheChangesWereMadeTo) {
    const std::string path = MakeFile("data.bin", "abcdef");
    const pid_t child = ::fork();
    if (child == 0) {
        Open(path);
        Write(1, 1, "41");
        PassTheChangeTime(path);
        killedAt = "range-written";
        SetSaveStepObserver(FailAtItsStep);
        form->Sve1->Click();
        ::raise(SIGKILL);
    }
    ASSERT_EQ(Ended(child), -SIGKILL);
    ASSERT_EQ(dir.Read("data.bin"), "abcdef") << "the failed save put the old bytes back";
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(host.questions[0].ends_with(". Recover them?")) << host.questions[0];
    EXPECT_EQ(ImageBytes(), "Abcdef");
}

// A large paste is one step: a journal cut inside its records gives none of it, and says so.
TEST_F(Recovery, ALargeChangeCutShortIsNotRecoveredInPartAndSaidSo) {
    const std::string path = MakeFile("data.bin", "abcdef");
    const std::string large(3 << 20, 'p');
    LeaveJournal(
        path, "abcdef",
        [&](Document& document) {
            document.Replace({1, 1}, Bytes("X"));
            document.Replace({0, 0}, Bytes(large));
        },
        100);
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    EXPECT_EQ(ImageBytes(), "aXcdef");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Recovered 1 step of the unsaved changes; the last change, of "
                                "3 MiB, could not be recovered: the record of it was cut short.");
}

// A disk full after the first change: the journal cannot grow for a large insert written behind
// the window, and the window says so at once, once, and marks the mode panel.
TEST_F(Recovery, AJournalThatCannotGrowSaysSoAtOnceAndMarksTheStatusBar) {
    mkdir(state.c_str(), 0700);
    if (::mount("orlimo-test", state.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{state};
    BackgroundLimits().copyInOneGo = 8;
    struct Restored {
        ~Restored() { BackgroundLimits() = {}; }
    } restored;
    const std::string path = MakeFile("data.bin", "abcdef");
    Open(path);
    Write(1, 1, "7A");
    ASSERT_EQ(Journals().size(), 1u);
    {
        std::ofstream filler(state + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    EXPECT_EQ(form->st1->PanelToolTip(4).find("not kept"), std::string::npos);
    Select(3, 1);
    host.inputReplies = {std::string("0x50000"), std::string("5A")}; // 327680 bytes
    form->InsertBytes1->Click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Busy() && !host.messages.empty(); }, 10000));
    QTest::qWait(50);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("Unsaved changes to " + path +
                                    " cannot be kept for recovery after a crash: writing "),
              std::string::npos)
        << host.messages[0];
    EXPECT_NE(host.messages[0].find("No space left on device"), std::string::npos);
    EXPECT_NE(form->st1->PanelToolTip(4).find("OVR not kept"), std::string::npos);
    Write(2, 1, "7A");
    EXPECT_EQ(host.messages.size(), 1u) << "said once";
    // Room again: a change made a moment later begins a journal holding the whole document.
    std::remove((state + "/filler").c_str());
    QTest::qWait(1100);
    Write(2, 1, "7B");
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1], "Unsaved changes to " + path + " are kept for recovery again.");
    EXPECT_EQ(form->st1->PanelToolTip(4).find("not kept"), std::string::npos);
    form->Session().FlushJournal();
    const std::vector<FoundJournal> journals = Journals();
    ASSERT_EQ(journals.size(), 1u) << "the journal that missed a change went";
    ContiguousDocument recovered(Bytes(dir.Read("data.bin")));
    EXPECT_EQ(ReplayJournal(recovered, ReadJournalFile(journals[0].path).steps).refused, 0);
    std::vector<uint8_t> replayed(static_cast<size_t>(recovered.Size()));
    recovered.Read(0, replayed);
    EXPECT_EQ(std::string(replayed.begin(), replayed.end()), ImageBytes());
}

// Under a small limit on file sizes (ulimit -f 10) the journal grows a page at a time: the first
// changes are kept without a word, and only one it cannot hold is told, once.
TEST_F(Recovery, AJournalUnderAFileSizeLimitGrowsWithinIt) {
    const std::string path = MakeFile("data.bin", std::string(64, 'a'));
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // as the program's start-up leaves it
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 10 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        Open(path);
        Write(1, 1, "7A");
        Write(2, 1, "7B");
        const bool quiet = host.messages.empty() && Journals().size() == 1 &&
                           ReadJournalFile(Journals()[0].path).steps.size() == 2;
        Select(3, 1);
        host.inputReplies = {std::string("0x3000"), std::string("5A")}; // 12 KiB
        form->InsertBytes1->Click();
        QTest::qWait(50);
        const bool told = host.messages.size() == 1 &&
                          host.messages[0].find("File too large") != std::string::npos;
        ::_exit(quiet ? (told ? 0 : 2) : 1);
    }
    const int status = Ended(child);
    EXPECT_NE(status, 1) << "the first changes were not kept, or were told";
    EXPECT_NE(status, 2) << "a change past the limit was not told";
    EXPECT_EQ(status, 0);
}

// A journal whose header is damaged cannot say which file its changes belong to: the start tells
// of it, with its place, and sets it aside once, deleting nothing.
TEST_F(Recovery, AJournalWithADamagedHeaderIsToldOfAtStartAndSetAside) {
    const std::string path = MakeFile("data.bin", "abcdef");
    // Named for a process that no longer runs (above the system's largest process id).
    const std::string left = JournalFolder() + "/4194305-1.journal";
    rename(LeaveJournal(path, "abcdef", Overwrite).c_str(), left.c_str());
    {
        std::fstream journal(left, std::ios::in | std::ios::out | std::ios::binary);
        journal.seekp(30);
        journal.put('\x7f');
    }
    form->OfferRecoveryAtStart();
    EXPECT_TRUE(host.questions.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Unsaved changes kept in " + left +
                                    " cannot be recovered: the start of the record is damaged, "
                                    "so the file they were made to is not known. It is kept as " +
                                    left + ".damaged.");
    EXPECT_EQ(access((left + ".damaged").c_str(), F_OK), 0);
    form->OfferRecoveryAtStart();
    EXPECT_EQ(host.messages.size(), 1u) << "told once";
}
