// The journal written as a document changes, read back whole, cut short and damaged, and its
// steps made again on the file's bytes.
#include "document/ContiguousDocument.h"
#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "recovery/JournalRecords.h"
#include "recovery/RecoveryJournal.h"
#include "recovery/SavedFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using journal::RecordKind;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> Contents(const Document& document) {
    std::vector<uint8_t> bytes(static_cast<size_t>(document.Size()));
    document.Read(0, bytes);
    return bytes;
}

void Listen(Document& document, RecoveryJournal& journal) {
    document.SetOnChange([&](const DocumentChange& change, ChangeKind kind) {
        journal.Record(document, change, kind);
    });
    document.SetOnGroup([&](GroupEdge edge) { journal.RecordGroup(edge); });
}

// Every kind of step: overwrite, insert, delete, a group, undo of it and of a single step, redo.
void Edit(Document& document) {
    const auto x = Bytes("X");
    document.Replace({1, 1}, x);
    document.Replace({3, 0}, Bytes("inserted"));
    document.BeginGroup();
    document.Replace({0, 2}, {});
    document.BeginGroup();
    document.Replace({document.Size(), 0}, Bytes("tail"));
    document.EndGroup();
    document.EndGroup();
    document.Undo();
    document.Undo();
    document.Redo();
    document.Replace({2, 3}, Bytes("yz"));
    document.Undo();
}

JournalStep Step(RecordKind kind, int64_t at, int64_t removed, std::vector<uint8_t> inserted,
                 int64_t insertedSize = 0) {
    JournalStep step;
    step.kind = kind;
    step.at = at;
    step.removed = removed;
    step.inserted = std::move(inserted);
    step.insertedSize = insertedSize;
    return step;
}

JournalHeader Header() {
    JournalHeader header;
    header.path = "/some/where/fi\xe9le";
    header.file = {1, 2, 10, 3000000007, 4000000009};
    header.pid = 4242;
    header.processStart = 987654;
    header.createdNs = 1700000000123456789;
    return header;
}

const std::string kOriginal = "0123456789";

class Journal : public testing::Test {
protected:
    TempDir folder;
    std::string path = folder.File("edits.journal");

    std::vector<uint8_t> WriteJournal(std::vector<uint8_t>* edited = nullptr) {
        ContiguousDocument document(Bytes(kOriginal));
        {
            RecoveryJournal journal(path, Header());
            Listen(document, journal);
            Edit(document);
        }
        if (edited)
            *edited = Contents(document);
        const std::string text = folder.Read("edits.journal");
        return Bytes(text);
    }
};

TEST_F(Journal, GivesBackTheHeaderAndEveryStepMakingTheSameDocument) {
    std::vector<uint8_t> edited;
    WriteJournal(&edited);
    const JournalContents contents = ReadJournalFile(path);
    ASSERT_TRUE(contents.headerRead);
    EXPECT_EQ(contents.header, Header());
    EXPECT_EQ(contents.steps.size(), 11u);
    EXPECT_EQ(contents.unreadBytes, 0);
    EXPECT_EQ(contents.unreadSteps, 0);

    ContiguousDocument recovered(Bytes(kOriginal));
    const ReplayOutcome outcome = ReplayJournal(recovered, contents.steps);
    EXPECT_EQ(outcome.applied, 11);
    EXPECT_EQ(outcome.refused, 0);
    EXPECT_EQ(Contents(recovered), edited);
    EXPECT_TRUE(recovered.Modified());
    // The history came back as it was made: the same steps to take back and do again.
    ContiguousDocument reference(Bytes(kOriginal));
    Edit(reference);
    ASSERT_TRUE(recovered.CanRedo());
    EXPECT_EQ(recovered.Redo(), reference.Redo());
    int undone = 0;
    while (recovered.CanUndo()) {
        ASSERT_TRUE(reference.CanUndo());
        EXPECT_EQ(recovered.Undo(), reference.Undo());
        ++undone;
    }
    EXPECT_FALSE(reference.CanUndo());
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(Contents(recovered), Bytes(kOriginal));
}

// The power went during a write: every whole record before the cut is read, none after.
TEST_F(Journal, CutShortAtEveryByteGivesTheWholeRecordsBeforeTheCut) {
    const std::vector<uint8_t> whole = WriteJournal();
    const JournalContents all = ReadJournal(whole);
    // Where each record ends, the preamble's first.
    std::vector<size_t> ends{journal::EncodePreamble(Header()).size()};
    for (const JournalStep& step : all.steps)
        ends.push_back(ends.back() + journal::EncodeRecord(step).size());
    ASSERT_EQ(ends.back(), whole.size());
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const JournalContents contents = ReadJournal(std::span(whole).first(cut));
        if (cut < ends.front()) {
            EXPECT_FALSE(contents.headerRead) << cut;
            EXPECT_TRUE(contents.steps.empty());
            continue;
        }
        ASSERT_TRUE(contents.headerRead) << cut;
        const size_t whole_records =
            static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin()) - 1;
        ASSERT_EQ(contents.steps.size(), whole_records) << cut;
        for (size_t i = 0; i < whole_records; ++i)
            EXPECT_EQ(contents.steps[i].inserted, all.steps[i].inserted);
        EXPECT_EQ(contents.unreadBytes, static_cast<int64_t>(cut - ends[whole_records])) << cut;
        EXPECT_EQ(contents.unreadSteps, contents.unreadBytes > 0 ? 1 : 0) << cut;
    }
}

// The zeros a killed writer leaves after its last record are the room it had set aside, not
// damage; too few to be that room, or followed by anything else, they are a record cut short.
TEST_F(Journal, TakesTheZerosAfterTheLastRecordForRoomSetAside) {
    const std::vector<uint8_t> whole = WriteJournal();
    const size_t steps = ReadJournal(whole).steps.size();
    struct Tail {
        size_t zeros;
        bool thenAByte;
        int64_t unreadSteps;
    };
    for (const Tail& tail : {Tail{8, false, 0}, Tail{70000, false, 0}, Tail{3, false, 1},
                             Tail{7, false, 1}, Tail{100, true, 1}}) {
        std::vector<uint8_t> left = whole;
        left.resize(left.size() + tail.zeros);
        if (tail.thenAByte)
            left.push_back(1);
        const JournalContents contents = ReadJournal(left);
        EXPECT_EQ(contents.steps.size(), steps) << tail.zeros;
        EXPECT_EQ(contents.unreadSteps, tail.unreadSteps) << tail.zeros;
        EXPECT_EQ(contents.unreadBytes, tail.unreadSteps ? int64_t(left.size() - whole.size()) : 0)
            << tail.zeros;
    }
}

// A damaged byte anywhere in a step's record ends the reading there; the records after it are
// counted as not read.
TEST_F(Journal, ADamagedByteEndsTheReadingAtItsRecord) {
    const std::vector<uint8_t> whole = WriteJournal();
    const size_t preamble = journal::EncodePreamble(Header()).size();
    const JournalContents all = ReadJournal(whole);
    size_t recordStart = preamble;
    for (size_t index = 0; index < all.steps.size(); ++index) {
        const JournalStep& step = all.steps[index];
        const size_t size = journal::EncodeRecord(step).size();
        for (size_t at = recordStart; at < recordStart + size; ++at) {
            std::vector<uint8_t> damaged = whole;
            damaged[at] ^= 0x5a;
            const JournalContents contents = ReadJournal(damaged);
            ASSERT_EQ(contents.steps.size(), index) << at;
            EXPECT_EQ(contents.unreadBytes, static_cast<int64_t>(whole.size() - recordStart));
            // A damaged length may frame the rest differently; an intact one frames it all.
            if (at >= recordStart + 4) {
                EXPECT_EQ(contents.unreadSteps, static_cast<int64_t>(all.steps.size() - index));
            } else {
                EXPECT_GE(contents.unreadSteps, 1);
            }
        }
        recordStart += size;
    }
    for (size_t at = 0; at < preamble; ++at) {
        std::vector<uint8_t> damaged = whole;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(ReadJournal(damaged).headerRead) << at;
    }
}

// A journal begun after a save holds undos of steps made before it: they are made again as the
// replaces they record, and a step that does not fit the document stops the replay.
TEST(JournalReplay, AppliesWhatItCannotUndoAsAReplaceAndStopsAtAStepThatDoesNotFit) {
    ContiguousDocument document(Bytes("abcdef"));
    const std::vector<JournalStep> steps{
        Step(RecordKind::Undo, 1, 1, Bytes("XY")),
        Step(RecordKind::Redo, 0, 2, Bytes("")),
        Step(RecordKind::Replace, 20, 0, Bytes("far")),
        Step(RecordKind::Replace, 0, 0, Bytes("never")),
    };
    const ReplayOutcome outcome = ReplayJournal(document, steps);
    EXPECT_EQ(outcome.applied, 2);
    EXPECT_EQ(outcome.refused, 2);
    EXPECT_EQ(Contents(document), Bytes("Ycdef"));
    EXPECT_TRUE(document.CanUndo());
}

TEST(JournalWriter, MakesEveryStepDurableWithoutBeingAsked) {
    TempDir folder;
    ContiguousDocument document(Bytes(kOriginal));
    RecoveryJournal journal(folder.File("j.journal"), Header());
    Listen(document, journal);
    document.Replace({0, 1}, Bytes("a"));
    document.Replace({1, 1}, Bytes("b"));
    for (int wait = 0; wait < 500 && journal.SyncedRecords() < 3; ++wait)
        usleep(10'000);
    EXPECT_EQ(journal.SyncedRecords(), 3u);
    EXPECT_THROW(RecoveryJournal(folder.File("j.journal"), Header()), JournalError)
        << "a journal is never written over";
    journal.Remove();
    EXPECT_NE(access(folder.File("j.journal").c_str(), F_OK), 0);
}

// What a killed writer leaves: the file as it stands while the journal is open holds every step
// made, with no call to the system asked of them; closed, it ends at its last record.
TEST(JournalWriter, LeavesEveryStepReadableWhileOpenAndNoRoomOnceClosed) {
    TempDir folder;
    const std::string path = folder.File("j.journal");
    ContiguousDocument document(Bytes(kOriginal));
    const std::string large(100000, 'e');
    {
        RecoveryJournal journal(path, Header());
        Listen(document, journal);
        Edit(document);
        // Past the room first set aside, so that the journal grows while written.
        document.Replace({0, 0}, Bytes(large));
        const JournalContents open = ReadJournalFile(path);
        EXPECT_EQ(open.unreadSteps, 0);
        ContiguousDocument recovered(Bytes(kOriginal));
        ReplayJournal(recovered, open.steps);
        EXPECT_EQ(Contents(recovered), Contents(document));
    }
    const std::string closed = folder.Read("j.journal");
    ContiguousDocument recovered(Bytes(kOriginal));
    ReplayJournal(recovered, ReadJournal(Bytes(closed)).steps);
    EXPECT_EQ(Contents(recovered), Contents(document));
    EXPECT_NE(closed.back(), '\0') << "no room left over";
}

// Whether its bytes are read from the document or shared with it, as a paste hands them over.
TEST(JournalWriter, WritesAChangeTooLargeForOneRecordAsOneGroupOfReplaces) {
    std::vector<uint8_t> large(journal::kLargestStepBytes * 5 / 2);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7);
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "read");
        TempDir folder;
        ContiguousDocument document(Bytes("ab"));
        {
            RecoveryJournal journal(folder.File("j.journal"), Header());
            Listen(document, journal);
            if (shared)
                document.ReplaceAdopting({1, 1},
                                         std::make_shared<const std::vector<uint8_t>>(large));
            else
                document.Replace({1, 1}, large);
        }
        const JournalContents contents = ReadJournalFile(folder.File("j.journal"));
        std::vector<RecordKind> kinds;
        for (const JournalStep& step : contents.steps)
            kinds.push_back(step.kind);
        EXPECT_EQ(kinds,
                  (std::vector{RecordKind::StepBegin, RecordKind::Replace, RecordKind::Replace,
                               RecordKind::Replace, RecordKind::StepEnd}));
        EXPECT_EQ(contents.unreadSteps, 0);
        ContiguousDocument recovered(Bytes("ab"));
        ReplayJournal(recovered, contents.steps);
        EXPECT_EQ(Contents(recovered), Contents(document));
        recovered.Undo();
        EXPECT_EQ(Contents(recovered), Bytes("ab")) << "one step, as it was made";
    }
}

// A large change is written by the worker; the small ones made right after it wait their turn, so
// the journal holds them in the order they were made.
TEST(JournalWriter, KeepsTheOrderOfSmallStepsMadeWhileALargeOneIsWritten) {
    TempDir folder;
    std::vector<uint8_t> large(journal::kLargestStepBytes / 2);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 13);
    ContiguousDocument document(Bytes("abcd"));
    {
        RecoveryJournal journal(folder.File("j.journal"), Header());
        Listen(document, journal);
        document.Replace({1, 1}, large);
        document.Replace({0, 1}, Bytes("x"));
        document.Undo();
        document.Replace({2, 0}, Bytes("yz"));
        journal.Flush();
        EXPECT_EQ(journal.SyncedRecords(), journal.WrittenRecords());
    }
    const JournalContents contents = ReadJournalFile(folder.File("j.journal"));
    std::vector<RecordKind> kinds;
    for (const JournalStep& step : contents.steps)
        kinds.push_back(step.kind);
    EXPECT_EQ(kinds, (std::vector{RecordKind::Replace, RecordKind::Replace, RecordKind::Undo,
                                  RecordKind::Replace}));
    ContiguousDocument recovered(Bytes("abcd"));
    ReplayJournal(recovered, contents.steps);
    EXPECT_EQ(Contents(recovered), Contents(document));
}

std::vector<uint8_t> Pattern(size_t size, int step) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * step);
    return bytes;
}

std::vector<RecordKind> Kinds(const JournalContents& contents) {
    std::vector<RecordKind> kinds;
    for (const JournalStep& step : contents.steps)
        kinds.push_back(step.kind);
    return kinds;
}

// The bytes an undo or a redo of a step the journal holds puts back are in the replayed document
// already: a large one is written without them, and made again as the undo or redo it is.
TEST(JournalWriter, WritesALargeUndoOrRedoOfItsOwnStepWithoutItsBytes) {
    const size_t large = journal::kLargestStepBytes * 2;
    TempDir folder;
    const std::vector<uint8_t> original = Pattern(large + 2, 7);
    ContiguousDocument document(original);
    {
        RecoveryJournal journal(folder.File("j.journal"), Header());
        Listen(document, journal);
        document.Replace({1, static_cast<int64_t>(large)}, {}); // the undo puts large back
        document.Undo();
        document.Redo();
        document.Undo();
        document.Replace({0, 0}, Pattern(large, 3)); // the redo puts large back
        document.Undo();
        document.Redo();
    }
    EXPECT_LT(std::ifstream(folder.File("j.journal"), std::ios::ate).tellg(),
              static_cast<std::streamoff>(large + large / 2))
        << "the bytes put back are written once, with the insert that made them";
    const JournalContents contents = ReadJournalFile(folder.File("j.journal"));
    EXPECT_EQ(Kinds(contents),
              (std::vector{RecordKind::Replace, RecordKind::UndoOwn, RecordKind::Redo,
                           RecordKind::UndoOwn, RecordKind::StepBegin, RecordKind::Replace,
                           RecordKind::Replace, RecordKind::StepEnd, RecordKind::Undo,
                           RecordKind::RedoOwn}));
    ContiguousDocument recovered(original);
    const ReplayOutcome outcome = ReplayJournal(recovered, contents.steps);
    EXPECT_EQ(outcome.refused, 0);
    EXPECT_EQ(Contents(recovered), Contents(document));
    recovered.Undo();
    EXPECT_EQ(Contents(recovered), original) << "the history comes back as it was made";
    EXPECT_FALSE(recovered.CanUndo());
}

// A journal begun after a save holds undos and redos of steps made before it, one of them too
// large for a record: each is made as a replace, and is no step of the replay to take back.
TEST(JournalWriter, UndoesAndRedoesStepsMadeBeforeItAsReplaces) {
    const size_t large = journal::kLargestStepBytes * 3 / 2;
    TempDir folder;
    ContiguousDocument document(Pattern(large + 8, 5));
    document.Replace({2, 2}, Bytes("AB"));
    document.Replace({1, static_cast<int64_t>(large)}, Bytes("c"));
    const std::vector<uint8_t> begun = Contents(document);
    {
        RecoveryJournal journal(folder.File("j.journal"), Header());
        Listen(document, journal);
        document.Undo(); // puts large back
        document.Undo();
        document.Redo();
        document.Redo();
        document.Undo();
        document.Replace({0, 1}, Bytes("d"));
        document.Undo();
        document.Undo();
    }
    const JournalContents contents = ReadJournalFile(folder.File("j.journal"));
    ContiguousDocument recovered(begun);
    const ReplayOutcome outcome = ReplayJournal(recovered, contents.steps);
    EXPECT_EQ(outcome.refused, 0);
    EXPECT_EQ(Contents(recovered), Contents(document));
}

struct ForgedOwnCase {
    const char* name;
    std::vector<JournalStep> steps;
    int64_t applied;
};

// An undo or redo without its bytes that does not fit the replay's history stops the replay:
// the bytes it stands for are nowhere else.
TEST(JournalReplay, RefusesAnUndoOrRedoWithoutItsBytesThatTheHistoryDoesNotMake) {
    const std::vector<ForgedOwnCase> cases{
        {"nothing to undo", {Step(RecordKind::UndoOwn, 0, 0, {}, 2)}, 0},
        {"nothing to redo",
         {Step(RecordKind::Replace, 0, 0, Bytes("xy")), Step(RecordKind::RedoOwn, 0, 0, {}, 2)},
         1},
        {"another change",
         {Step(RecordKind::Replace, 0, 1, Bytes("xy")), Step(RecordKind::UndoOwn, 0, 2, {}, 2)},
         1},
        {"an undo made as a replace",
         {Step(RecordKind::Undo, 0, 1, Bytes("Q")), Step(RecordKind::UndoOwn, 0, 1, {}, 1)},
         1},
        {"within a group",
         {Step(RecordKind::Replace, 0, 1, Bytes("xy")), Step(RecordKind::GroupBegin, 0, 0, {}),
          Step(RecordKind::UndoOwn, 0, 2, {}, 1)},
         2},
    };
    for (const ForgedOwnCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContiguousDocument document(Bytes("abc"));
        const ReplayOutcome outcome = ReplayJournal(document, c.steps);
        EXPECT_EQ(outcome.applied, c.applied);
        EXPECT_EQ(outcome.refused, static_cast<int64_t>(c.steps.size()) - c.applied);
    }
}

class StateFolder : public testing::Test {
protected:
    TempDir home;
    void SetUp() override { setenv("XDG_STATE_HOME", home.File("state").c_str(), 1); }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }
};

TEST_F(StateFolder, IsMadeForTheOwnerAloneAndRefusedWhenOthersCouldReachIt) {
    const std::string made = JournalFolder();
    ASSERT_EQ(made, home.File("state") + "/orlimo");
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    chmod(made.c_str(), 0755);
    EXPECT_EQ(JournalFolder(), "");
    rmdir(made.c_str());
    mkdir(home.File("elsewhere").c_str(), 0700);
    ASSERT_EQ(symlink(home.File("elsewhere").c_str(), made.c_str()), 0);
    EXPECT_EQ(JournalFolder(), "");
    unlink(made.c_str());
    if (geteuid() == 0) {
        mkdir(made.c_str(), 0700);
        ASSERT_EQ(chown(made.c_str(), 65534, 65534), 0);
        EXPECT_EQ(JournalFolder(), "") << "another user's folder";
    }
}

TEST_F(StateFolder, FindsTheJournalsOfAFileAndTellsWhetherTheirWriterRuns) {
    const std::string folder = JournalFolder();
    JournalHeader mine = HeaderForThisProcess("/a/file", {});
    JournalHeader gone = mine;
    gone.processStart += 1; // the same id, given to a process that started later
    JournalHeader other = mine;
    other.path = "/another/file";
    RecoveryJournal a(NewJournalPath(folder), mine);
    RecoveryJournal b(NewJournalPath(folder), gone);
    RecoveryJournal c(NewJournalPath(folder), other);
    const std::vector<FoundJournal> found = JournalsFor(folder, "/a/file");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(AllJournals(folder).size(), 3u);
    int running = 0;
    for (const FoundJournal& journal : found)
        running += WriterRuns(journal.header);
    EXPECT_EQ(running, 1);
}

} // namespace

// A change too large for one record is read only whole: cut anywhere in its records, at a
// record's end too (the writer killed between two of them), none of it is given, and the reader
// tells how large it was; an end whose checksum does not match its bytes is no end.
TEST(JournalReader, GivesALargeChangeOnlyWhole) {
    TempDir folder;
    const std::vector<uint8_t> large = Pattern(journal::kLargestStepBytes * 2 + 10, 5);
    ContiguousDocument document(Bytes("ab"));
    {
        RecoveryJournal journal(folder.File("j.journal"), Header());
        Listen(document, journal);
        document.Replace({0, 1}, Bytes("c"));
        document.Replace({1, 0}, large);
    }
    const std::vector<uint8_t> whole = Bytes(folder.Read("j.journal"));
    const JournalContents all = ReadJournal(whole);
    ASSERT_EQ(Kinds(all),
              (std::vector{RecordKind::Replace, RecordKind::StepBegin, RecordKind::Replace,
                           RecordKind::Replace, RecordKind::Replace, RecordKind::StepEnd}));
    EXPECT_EQ(all.cutChangeSize, -1);
    const size_t begin =
        journal::EncodePreamble(Header()).size() + journal::EncodeRecord(all.steps[0]).size();
    const size_t end = whole.size() - journal::EncodeRecord(all.steps.back()).size();
    for (const size_t cut : {begin + journal::EncodeRecord(all.steps[1]).size(), begin + 70000, end,
                             whole.size() - 1}) {
        const JournalContents contents = ReadJournal(std::span(whole).first(cut));
        EXPECT_EQ(contents.steps.size(), 1u) << cut;
        EXPECT_EQ(contents.cutChangeSize, static_cast<int64_t>(large.size())) << cut;
        EXPECT_EQ(contents.unreadSteps, 1) << cut;
        EXPECT_EQ(contents.unreadBytes, static_cast<int64_t>(cut - begin)) << cut;
    }
    std::vector<uint8_t> forged(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(end));
    JournalStep wrongEnd = all.steps.back();
    wrongEnd.checksum ^= 1;
    const std::vector<uint8_t> record = journal::EncodeRecord(wrongEnd);
    forged.insert(forged.end(), record.begin(), record.end());
    EXPECT_EQ(ReadJournal(forged).cutChangeSize, static_cast<int64_t>(large.size()));
    EXPECT_EQ(ReadJournal(forged).steps.size(), 1u);
}

// A save records the file it makes before that file replaces the old one: the steps before the
// record are saved while the file at its path is that very file with those bytes, and only then.
TEST(SavedSteps, AreThoseTheFileAtThePathStillHolds) {
    TempDir folder;
    const std::string path = folder.File("saved.bin");
    const std::string bytes = "saved bytes, all of them";
    folder.Write("saved.bin", bytes);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    SavedFile saved{path,
                    static_cast<uint64_t>(info.st_dev),
                    static_cast<uint64_t>(info.st_ino),
                    static_cast<int64_t>(bytes.size()),
                    0,
                    FingerprintWindows(static_cast<int64_t>(bytes.size()), {})};
    saved.fingerprint = *Fingerprint(saved.windows, [&](int64_t at, std::span<uint8_t> into) {
        std::copy_n(bytes.begin() + at, into.size(), into.begin());
        return true;
    });
    JournalStep record;
    record.kind = RecordKind::Saved;
    record.saved = saved;
    const std::vector<JournalStep> steps{Step(RecordKind::Replace, 0, 1, Bytes("s")), record,
                                         Step(RecordKind::Replace, 0, 1, Bytes("S"))};
    EXPECT_EQ(SavedSteps(steps), 2u);
    const auto rewrite = [&](const std::string& with) {
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_EQ(pwrite(fd, with.data(), with.size(), 6), static_cast<ssize_t>(with.size()));
        close(fd);
    };
    rewrite("BYTES");
    EXPECT_EQ(SavedSteps(steps), 0u) << "the old bytes put back in place";
    rewrite("bytes");
    EXPECT_EQ(SavedSteps(steps), 2u);
    folder.Write("other.bin", bytes);
    std::rename(folder.File("other.bin").c_str(), path.c_str());
    EXPECT_EQ(SavedSteps(steps), 0u) << "another file of the same bytes";
}
