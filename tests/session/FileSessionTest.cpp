// The file session on its own, with no window: open, save, close and recover, and their failures.
#include "session/FileSession.h"

#include "document/Document.h"
#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "recovery/JournalFolder.h"
#include "recovery/RecoveryJournal.h"
#include "session/OpenSession.h"
#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"
#include "storage/OpenLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A watch that hears nothing, and says what it was told to watch.
class StillWatch final : public FileWatcher {
public:
    void Start(const TFilePath& path, const FileIdentity& stamp) override {
        path_ = path;
        stamp_ = stamp;
    }
    const TFilePath& Path() const override { return path_; }
    void SetOnNotify(std::function<void()>) override {}
    DiskChange Check() override { return DiskChange::None; }
    void TakeIn() override {}
    bool ReplacedSinceStart() const override { return false; }

    TFilePath path_;
    FileIdentity stamp_;
};

class FileSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* state = std::getenv("XDG_STATE_HOME");
        previousState_ = state ? state : "";
        mkdir(dir.File("state").c_str(), 0700);
        setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
        services.newWatch = [] { return std::make_unique<StillWatch>(); };
        services.runOnUiThread = [this](std::function<void()> call) {
            posted.push_back(std::move(call));
        };
    }
    void TearDown() override {
        SetInMemoryOpenLimit(std::nullopt);
        BackgroundLimits() = {};
        setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    }

    TFilePath Made(const std::string& name, const std::string& bytes) const {
        dir.Write(name, bytes);
        return TFilePath::FromNative(dir.File(name));
    }
    // A session of the file at path, read into memory, as an Open makes it.
    std::unique_ptr<FileSession> OpenInMemory(const TFilePath& path) const {
        const FileIdentity stamp = FileIdentity::AtPath(path.Native());
        const std::string bytes = dir.Read(path.Native().substr(dir.Path().size() + 1));
        auto session = std::make_unique<FileSession>(
            services, std::make_shared<MemorySource>(std::span<const uint8_t>(
                          reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
        session->Opened(path, stamp, FileIdentity::AtPath(path.Native()));
        return session;
    }
    static std::string Bytes(const Document& document) {
        std::string bytes(static_cast<size_t>(document.Size()), '\0');
        document.Read(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
        return bytes;
    }
    static void Put(Document& document, int64_t at, const std::string& bytes) {
        document.Replace({at, static_cast<int64_t>(bytes.size())},
                         {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }
    size_t Journals() const { return AllJournals(JournalFolder()).size(); }

    TempDir dir;
    SessionServices services;
    std::deque<std::function<void()>> posted;

private:
    std::string previousState_;
};

TEST_F(FileSessionTest, AnOpenedFileIsNamedWatchedAndKnownByItsIdentity) {
    const TFilePath path = Made("a.bin", "abcdef");
    const std::unique_ptr<FileSession> session = OpenInMemory(path);
    EXPECT_EQ(session->Name(), path);
    EXPECT_EQ(Bytes(session->Doc()), "abcdef");
    EXPECT_FALSE(session->ReadOnDemand());
    EXPECT_EQ(session->Watch().Path(), path);
    EXPECT_TRUE(session->OpenedFileAt(path).SameContents(FileIdentity::AtPath(path.Native())));
    // Another path is no file this document was read from.
    EXPECT_FALSE(session->OpenedFileAt(Made("b.bin", "abcdef")).Known());
}

// A file that changed between the stamp and the read is not taken for the bytes read: a save
// then rewrites it whole rather than only the ranges changed.
TEST_F(FileSessionTest, AFileChangedSinceItsStampHasNoIdentityToSaveInPlaceOver) {
    const TFilePath path = Made("a.bin", "abcdef");
    FileIdentity stamp = FileIdentity::AtPath(path.Native());
    stamp.modifiedNs -= 1'000'000'000;
    FileSession session(services);
    session.Opened(path, stamp, FileIdentity::AtPath(path.Native()));
    EXPECT_FALSE(session.OpenedFileAt(path).Known());
}

TEST_F(FileSessionTest, SaveWritesTheDocumentAndTakesTheSavedFileIn) {
    const TFilePath path = Made("a.bin", "abcdef");
    const std::unique_ptr<FileSession> session = OpenInMemory(path);
    Put(session->Doc(), 2, "XY");
    ASSERT_TRUE(session->Journal());
    const std::string journal = session->Journal()->Path();

    const SaveOutcome outcome = session->SaveTo(path)({});
    session->Saved(path, outcome.saved);

    EXPECT_EQ(dir.Read("a.bin"), "abXYef");
    EXPECT_TRUE(outcome.notice.empty());
    EXPECT_FALSE(session->Doc().Modified());
    EXPECT_FALSE(session->Journal());
    EXPECT_NE(access(journal.c_str(), F_OK), 0);
    EXPECT_TRUE(session->OpenedFileAt(path) == FileIdentity::AtPath(path.Native()));
}

TEST_F(FileSessionTest, SaveAsNamesTheNewFileOnlyOnceItIsWritten) {
    const TFilePath path = Made("a.bin", "abcdef");
    const std::unique_ptr<FileSession> session = OpenInMemory(path);
    Put(session->Doc(), 0, "Z");
    const TFilePath nowhere = TFilePath::FromNative(dir.File("missing/b.bin"));
    EXPECT_ANY_THROW(session->SaveTo(nowhere)({}));
    EXPECT_EQ(session->Name(), path);
    EXPECT_TRUE(session->Doc().Modified());
    EXPECT_TRUE(session->JournalWhole());

    const TFilePath other = TFilePath::FromNative(dir.File("b.bin"));
    session->Saved(other, session->SaveTo(other)({}).saved);
    EXPECT_EQ(session->Name(), other);
    EXPECT_EQ(session->Watch().Path(), other);
    EXPECT_EQ(dir.Read("b.bin"), "Zbcdef");
    EXPECT_EQ(dir.Read("a.bin"), "abcdef");
}

TEST_F(FileSessionTest, AFileReadOnDemandTellsWhenAnotherProgramWritesToIt) {
    const TFilePath path = Made("a.bin", std::string(200000, 'a'));
    FileSession session(services, std::make_shared<FileBlockSource>(path.Native()));
    session.Opened(path, FileIdentity::AtPath(path.Native()), FileIdentity::AtPath(path.Native()));
    EXPECT_TRUE(session.ReadOnDemand());
    EXPECT_EQ(session.SourceSize(), 200000);
    EXPECT_FALSE(session.SourceChanged());
    std::ofstream(path.Native(), std::ios::binary | std::ios::in) << "other";
    EXPECT_TRUE(session.SourceChanged());
}

// Closing with the changes kept leaves the journal on disk for a later session to recover; a
// session of the same file then makes them again, as unsaved steps, and the old journal goes.
TEST_F(FileSessionTest, ChangesLetGoAreRecoveredByTheNextSessionOfTheFile) {
    const TFilePath path = Made("a.bin", "abcdef");
    std::optional<std::string> kept;
    {
        const std::unique_ptr<FileSession> first = OpenInMemory(path);
        Put(first->Doc(), 1, "12");
        Put(first->Doc(), 4, "9");
        kept = first->Close(true);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(Journals(), 1u);

    const std::unique_ptr<FileSession> second = OpenInMemory(path);
    const RecoverOutcome outcome = second->Recover(*kept);
    EXPECT_TRUE(outcome.read);
    EXPECT_EQ(outcome.applied, 2);
    EXPECT_TRUE(outcome.unrecovered.empty());
    EXPECT_EQ(Bytes(second->Doc()), "a12d9f");
    EXPECT_TRUE(second->Doc().Modified());
    EXPECT_TRUE(second->Doc().CanUndo());
    EXPECT_NE(access(kept->c_str(), F_OK), 0);
    EXPECT_EQ(Journals(), 1u); // the second session's own, holding the changes again
}

// A reload lets the changes go with their journal, opens the file as it now is, and makes them
// again on it; a file gone since keeps the journal for a later Open.
TEST_F(FileSessionTest, AReloadMakesTheChangesAgainOnTheFileAsItNowIs) {
    const TFilePath path = Made("a.bin", std::string(200000, 'a'));
    SetInMemoryOpenLimit(1000);
    OpenedSession first = OpenSession(path, services);
    ASSERT_TRUE(first.session->ReadOnDemand());
    Put(first.session->Doc(), 10, "XYZ");
    std::ofstream(path.Native(), std::ios::binary | std::ios::in) << "bbbb";
    ASSERT_TRUE(first.session->SourceChanged());

    const std::optional<std::string> kept = first.session->Close(true);
    ASSERT_TRUE(kept);
    OpenedSession again = OpenSession(path, services);
    EXPECT_EQ(again.session->Recover(*kept).applied, 1);
    std::string expected(200000, 'a');
    expected.replace(0, 4, "bbbb");
    expected.replace(10, 3, "XYZ");
    EXPECT_EQ(Bytes(again.session->Doc()), expected);
    EXPECT_FALSE(again.session->SourceChanged());

    const std::optional<std::string> keptAgain = again.session->Close(true);
    ASSERT_TRUE(keptAgain);
    unlink(path.Native().c_str());
    EXPECT_THROW(OpenSession(path, services), EFOpenError);
    EXPECT_EQ(access(keptAgain->c_str(), F_OK), 0);
}

TEST_F(FileSessionTest, ADamagedJournalRecoversNothingAndIsKept) {
    const TFilePath path = Made("a.bin", "abcdef");
    const std::string damaged = dir.File("state/damaged.journal");
    std::ofstream(damaged, std::ios::binary) << "not a journal";
    const std::unique_ptr<FileSession> session = OpenInMemory(path);
    const RecoverOutcome outcome = session->Recover(damaged);
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(Bytes(session->Doc()), "abcdef");
    EXPECT_EQ(access(damaged.c_str(), F_OK), 0);
}

TEST_F(FileSessionTest, DroppedChangesLeaveNoJournal) {
    const TFilePath path = Made("a.bin", "abcdef");
    const std::unique_ptr<FileSession> session = OpenInMemory(path);
    Put(session->Doc(), 0, "Q");
    EXPECT_EQ(Journals(), 1u);
    EXPECT_FALSE(session->Close(false));
    EXPECT_EQ(Journals(), 0u);
    EXPECT_FALSE(session->LetJournalGo());
    // The next change begins a new one.
    Put(session->Doc(), 1, "R");
    EXPECT_TRUE(session->JournalWhole());
}

// Bytes typed into a window of no file are kept too, in a journal naming no file.
TEST_F(FileSessionTest, ADocumentOfNoFileIsJournaledAndSavedUnderTheNameGiven) {
    FileSession session(services);
    EXPECT_TRUE(session.Name().Empty());
    const std::string typed = "new";
    session.Doc().Replace({0, 0}, {reinterpret_cast<const uint8_t*>(typed.data()), typed.size()});
    EXPECT_TRUE(session.JournalWhole());
    const TFilePath path = TFilePath::FromNative(dir.File("new.bin"));
    session.Saved(path, session.SaveTo(path)({}).saved);
    EXPECT_EQ(dir.Read("new.bin"), "new");
    EXPECT_EQ(session.Name(), path);
    EXPECT_EQ(Journals(), 0u);
}

// Open holds a file in memory up to the limit, and reads it from disk as needed above it; one
// that takes long to read comes with the reader that goes on filling it.
TEST_F(FileSessionTest, OpenHoldsAFileInMemoryOrReadsItOnDemandByItsSize) {
    const std::string bytes(5000, 'x');
    const TFilePath path = Made("a.bin", bytes);
    struct Case {
        int64_t memoryLimit;
        int64_t readInOneGo;
        bool onDemand;
        bool behind;
    } cases[] = {{1 << 20, 1 << 20, false, false},
                 {1000, 1 << 20, true, false},
                 {1 << 20, 100, false, true}};
    for (const Case& c : cases) {
        SetInMemoryOpenLimit(c.memoryLimit);
        BackgroundLimits().readInOneGo = c.readInOneGo;
        OpenedSession opened = OpenSession(path, services);
        ASSERT_TRUE(opened.session);
        EXPECT_EQ(opened.session->ReadOnDemand(), c.onDemand);
        EXPECT_EQ(opened.readBehind != nullptr, c.behind);
        EXPECT_EQ(opened.session->Name(), path);
        EXPECT_EQ(opened.session->Doc().Size(), 5000);
        if (!c.behind) {
            EXPECT_EQ(Bytes(opened.session->Doc()), bytes);
        }
        EXPECT_TRUE(opened.session->OpenedFileAt(path) == FileIdentity::AtPath(path.Native()));
    }
}

TEST_F(FileSessionTest, OpenRefusesWhatIsNoReadableFile) {
    EXPECT_THROW(OpenSession(TFilePath::FromNative(dir.File("missing.bin")), services),
                 EFOpenError);
    EXPECT_THROW(OpenSession(TFilePath::FromNative(dir.Path()), services), EFOpenError);
}

} // namespace
