// The file on disk: another program modifies, truncates, replaces or deletes the open file; the
// question comes once, the next time the window is active; Orlimo's own saves give none; Save
// asks before it overwrites a file that changed since it was opened.
#include "document/Document.h"
#include "platform/qt/FormWindow.h"
#include "tests/support/EditingFixture.h"

#include "platform/Menu.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>

namespace {

// Lets another program's writes happen to an open file of 1000 bytes and checks which questions
// the window asks, with what default, and what each answer does to image and disk. Behind takes
// the activation away, runs the writer and lets the notices arrive; Activate gives it back, and
// the pending question comes then. The host answers from questionReplies, so a reply must be
// queued before the Activate, Save or wait that brings up its question.
class FileOnDisk : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        path = MakeFile("data.bin", original);
        Open(path);
    }

    // What another program does happens while Orlimo's window is not the active one.
    void Behind(const std::function<void()>& otherWriter) {
        QApplication::setActiveWindow(nullptr);
        // Counted from here, since a test may call Behind again after earlier questions.
        const size_t asked = host.questions.size();
        otherWriter();
        QTest::qWait(50); // the file system's notices arrive, and ask nothing yet
        EXPECT_EQ(host.questions.size(), asked) << "asked while another window was active";
    }
    void Activate() {
        QApplication::setActiveWindow(&WindowOf(*form));
        QApplication::processEvents();
    }

public:
    // The other writers.
    // A write a second later than Orlimo's read, so that its time differs on any file system.
    void Modify(const std::string& bytes) {
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        dir.Write("data.bin", bytes);
        // Keeps the access time and sets the modification time to the one before the write plus a
        // second, so the result does not depend on how finely the file system keeps time.
        const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Puts a different file under the same path, where Modify rewrites the existing one.
    void ReplaceByRename(const std::string& bytes) {
        dir.Write("data.bin.new", bytes);
        std::filesystem::rename(dir.File("data.bin.new"), path);
    }
    std::string Changed() const { return path + " has changed on disk. Reload it?"; }

    const std::string original = std::string(1000, 'o');
    std::string path;
};

// The writers are lambdas outside the fixture, so what they call on it has to be public. The flag
// deletes picks which of the two questions is expected.
struct OtherWriter {
    const char* name;
    std::function<void(FileOnDisk&)> act;
    bool deletes;
};

void PrintTo(const OtherWriter& c, std::ostream* os) {
    *os << c.name;
}

class EachOtherWriter : public FileOnDisk, public testing::WithParamInterface<OtherWriter> {};

// The second Activate finds the same change already answered and must stay silent; a repeated
// question would make the list longer than one.
TEST_P(EachOtherWriter, GivesItsQuestionOnceWhenTheWindowIsActive) {
    Behind([&] { GetParam().act(*this); });
    host.questionReplies.push_back(TModalResult::mrNo);
    Activate();
    Activate();
    const std::string expected =
        GetParam().deletes ? path + " has been deleted or moved. Keep the image?" : Changed();
    EXPECT_EQ(host.questions, std::vector<std::string>{expected});
}

// "modify" writes 1000 bytes again, so the length gives nothing away and the change has to be
// noticed by other means. "truncate" changes the length and leaves the first 10 bytes as they
// were.
const OtherWriter otherWriters[] = {
    {"modify", [](FileOnDisk& t) { t.Modify(std::string(1000, 'm')); }, false},
    {"truncate", [](FileOnDisk& t) { std::filesystem::resize_file(t.path, 10); }, false},
    {"replace_by_rename", [](FileOnDisk& t) { t.ReplaceByRename("new"); }, false},
    {"delete", [](FileOnDisk& t) { std::filesystem::remove(t.path); }, true},
};

INSTANTIATE_TEST_SUITE_P(FileOnDisk, EachOtherWriter, testing::ValuesIn(otherWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// The page start stays at 500 while the new file reaches that far: 800 bytes give a last offset of
// 799. With 100 bytes the last offset is 99, and the page goes back to 0.
TEST_F(FileOnDisk, YesReloadsKeepingThePageStartWhereItStillFits) {
    form->tr1->SetPosition(500);
    Behind([&] { ReplaceByRename(std::string(800, 'n')); });
    host.questionReplies.push_back(TModalResult::mrYes);
    Activate();
    EXPECT_EQ(host.questionDefaults, std::vector<TModalResult>{TModalResult::mrYes});
    EXPECT_EQ(ImageBytes(), std::string(800, 'n'));
    EXPECT_EQ(form->State().PageStart, 500);
    EXPECT_EQ(form->tr1->Max(), 799);
    EXPECT_FALSE(form->Modified());

    // A second change, after a reload, has to be noticed as well.
    Behind([&] { Modify(std::string(100, 's')); });
    host.questionReplies.push_back(TModalResult::mrYes);
    Activate();
    EXPECT_EQ(ImageBytes(), std::string(100, 's'));
    EXPECT_EQ(form->State().PageStart, 0) << "500 no longer fits";
}

// Reloading would drop the edit, so the default turns from Yes to No, and a hasty Enter keeps the
// image.
TEST_F(FileOnDisk, WithUnsavedChangesTheQuestionSaysSoAndDefaultsToNo) {
    TypeInto(1, 1, "41");
    Select(2, 1);
    Behind([&] { Modify("other"); });
    host.questionReplies.push_back(TModalResult::mrNo);
    Activate();
    EXPECT_EQ(host.questions,
              std::vector<std::string>{path + " has changed on disk. Reload it and lose your "
                                              "changes?"});
    EXPECT_EQ(host.questionDefaults, std::vector<TModalResult>{TModalResult::mrNo});
    EXPECT_EQ(ImageBytes(), "A" + original.substr(1)) << "No keeps the image";
    EXPECT_TRUE(form->Modified());
}

// Declining the reload is no consent to overwrite, so Save asks again. Its No leaves "other" on
// disk, its Yes writes the image, and a third Save is silent: one reload question and two
// overwrite questions make three.
TEST_F(FileOnDisk, NoKeepsTheImageAndSaveAsksBeforeOverwriting) {
    Behind([&] { Modify("other"); });
    host.questionReplies.push_back(TModalResult::mrNo);
    Activate();
    const std::string overwrite = path + " has changed on disk since it was opened. Overwrite it?";
    host.questionReplies.push_back(TModalResult::mrNo);
    form->Sve1->Click();
    EXPECT_EQ(host.questions.back(), overwrite);
    EXPECT_EQ(host.questionDefaults.back(), TModalResult::mrNo);
    EXPECT_EQ(dir.Read("data.bin"), "other") << "No writes nothing";
    host.questionReplies.push_back(TModalResult::mrYes);
    form->Sve1->Click();
    EXPECT_EQ(dir.Read("data.bin"), original);
    form->Sve1->Click();
    EXPECT_EQ(host.questions.size(), 3u) << "the saved file is the image's own again";
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FileOnDisk, AChangeJustBeforeSaveIsAskedAboutBySave) {
    Activate();
    // No events are handled between this write and the click, so Save has to look at the file
    // itself instead of relying on a notice.
    Modify("other");
    host.questionReplies.push_back(TModalResult::mrYes);
    form->Sve1->Click(); // before any notice has been handled
    EXPECT_EQ(host.questions, std::vector<std::string>{path + " has changed on disk since it was "
                                                              "opened. Overwrite it?"});
    // The late notices of both writes arrive here and must not raise a reload question for the
    // file just saved.
    QTest::qWait(50);
    Activate();
    EXPECT_EQ(host.questions.size(), 1u) << "the save took its own file in";
}

// Here Yes means keeping the image, the reverse of the reload question, where Yes replaces it.
// Save then creates the file anew without asking, as there is nothing to overwrite.
TEST_F(FileOnDisk, ADeletedFileKeptIsWrittenBackBySave) {
    Behind([&] { std::filesystem::remove(path); });
    host.questionReplies.push_back(TModalResult::mrYes);
    Activate();
    EXPECT_EQ(host.questionDefaults, std::vector<TModalResult>{TModalResult::mrYes});
    EXPECT_EQ(ImageBytes(), original);
    form->Sve1->Click();
    EXPECT_EQ(dir.Read("data.bin"), original);
    EXPECT_EQ(host.questions.size(), 1u) << "nothing was there to overwrite";
}

// Closing leaves the window as it is before any file: no bytes, no name, nothing to save, and
// panels with their designed texts.
TEST_F(FileOnDisk, ADeletedFileNotKeptClosesTheImage) {
    Behind([&] { std::filesystem::remove(path); });
    host.questionReplies.push_back(TModalResult::mrNo);
    Activate();
    EXPECT_EQ(form->Session().Doc().Size(), 0);
    EXPECT_TRUE(form->Session().Name().Empty());
    EXPECT_FALSE(form->Sve1->Enabled());
    EXPECT_FALSE(form->SaveAs1->Enabled());
    EXPECT_EQ(Panel(0), "File :");
    EXPECT_EQ(Panel(1), "Length :");
    EXPECT_EQ(Cell(1, 1), "");
}

TEST_F(FileOnDisk, OwnSavesGiveNoQuestion) {
    TypeInto(1, 1, "41");
    Select(2, 1);
    form->Sve1->Click();
    host.saveReplies.push_back(dir.File("copy.bin"));
    form->SaveAs1->Click();
    // The writer does nothing; the call is there for its wait and the change of activation, which
    // give the notices of the window's own two saves time to arrive.
    Behind([] {});
    Activate();
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(host.messages.empty());
    // The watch follows Save As to its new path.
    Behind([&] { std::filesystem::remove(dir.File("copy.bin")); });
    host.questionReplies.push_back(TModalResult::mrYes);
    Activate();
    EXPECT_EQ(host.questions,
              std::vector<std::string>{dir.File("copy.bin") +
                                       " has been deleted or moved. Keep the image?"});
}

// A file with a second link is rewritten in place rather than replaced: no question either.
TEST_F(FileOnDisk, AnOwnSaveInPlaceGivesNoQuestion) {
    std::filesystem::create_hard_link(path, dir.File("link.bin"));
    TypeInto(1, 1, "41");
    Select(2, 1);
    form->Sve1->Click();
    // Both names share one file, so the new bytes show under the link too. A save by replacement
    // would leave the old bytes there and this test would prove nothing, hence the ASSERT.
    ASSERT_EQ(dir.Read("link.bin"), "A" + original.substr(1)) << "written in place";
    Behind([] {});
    Activate();
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(host.messages.empty());
}

// Also after a rename over the file, which leaves the file system's watch on the old one.
TEST_F(FileOnDisk, TheWatchAsksAtOnceWhileTheWindowIsActive) {
    Activate();
    // Both replies are queued ahead because the questions come up inside the waits below, while
    // events are being handled.
    host.questionReplies = {TModalResult::mrNo, TModalResult::mrNo};
    ReplaceByRename("new");
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.questions.size() == 1; }, 5000));
    // This writes to the file the rename brought in. A watch still on the old file would miss it,
    // and the wait would run out after five seconds.
    Modify("newer");
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.questions.size() == 2; }, 5000));
    EXPECT_EQ(host.questions, std::vector<std::string>(2, Changed()));
}

} // namespace

// A No that would drop unsaved edits says so in its words.
TEST_F(FileOnDisk, ADeletedFileWithUnsavedChangesSaysNoLosesThem) {
    // The edit makes the difference: without it the question ends at "Keep the image?", as in the
    // delete case above.
    TypeInto(1, 1, "41");
    Select(2, 1);
    Behind([&] { std::filesystem::remove(path); });
    host.questionReplies.push_back(TModalResult::mrYes);
    Activate();
    EXPECT_EQ(host.questions,
              std::vector<std::string>{path + " has been deleted or moved. Keep the "
                                              "image? No closes it and loses your "
                                              "changes."});
    EXPECT_EQ(ImageBytes(), "A" + original.substr(1));
}

// A link put in the file's place would lead the save into another file: Save's question names it.
TEST_F(FileOnDisk, SavesQuestionNamesTheFileALinkInItsPlaceLeadsTo) {
    dir.Write("other.bin", "another file");
    Behind([&] {
        std::filesystem::remove(path);
        std::filesystem::create_symlink("other.bin", path);
    });
    // Two replies for two questions: this one declines the reload, the next declines the
    // overwrite.
    host.questionReplies.push_back(TModalResult::mrNo);
    Activate();
    host.questionReplies.push_back(TModalResult::mrNo);
    form->Sve1->Click();
    // The question names the resolved path, so the expected one is resolved too, in case the
    // temporary folder itself lies behind a link.
    const std::string other = std::filesystem::canonical(dir.File("other.bin")).string();
    EXPECT_EQ(host.questions.back(), path + " has changed on disk since it was opened. Overwrite " +
                                         other + ", which it leads to?");
    EXPECT_EQ(dir.Read("other.bin"), "another file");
}
