// Saving a large image behind the window: the designed steps after it, the write-error message,
// and the image unchanged while it is written, edits and closing waiting for the end.
#include "platform/qt/FormWindow.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/GatedReader.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QTest>

#include <filesystem>

namespace {
// Compared with the shown message as a whole, so it must match to the letter. A missing folder and
// a directory in the file's place both give this same text.
const std::string kWriteError = "Eroare scriere. Probabil fisierul este deja deschis !";

// Clicks Exit and tells whether the window closed within the click. The flag belongs to the caller
// because the connection stays after the return: a close that waits for a save sets it later.
bool CloseWindow(TForm1& form, bool& closed) {
    QObject::connect(&WindowOf(form), &FormWindow::Closed, [&] { closed = true; });
    form.Exit1->Click();
    return closed;
}
} // namespace

// Starts each test with a 1000-byte file that has one unsaved edit on the page at offset 400. The
// tests start a save, look at the window or act on it before the event loop runs again, then call
// Settle and compare the file on disk with changed.
class BackgroundSave : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // Lets the 1000 bytes open at once, so that the page and the edit below find them there.
        BackgroundLimits().readInOneGo = 1 << 20;
        OpenBytes(Counting(1000));
        form->tr1->SetPosition(400);
        TypeInto(1, 1, "7A");
        // Moving to the next cell writes the typed value into the image.
        Select(2, 1);
        changed = Counting(1000);
        // The page starts at 400, so the first cell is byte 400, and 0x7A is the letter z.
        changed[400] = 'z';
    }

    // The end of a save and the steps after it reach the window through the event loop, which this
    // runs for up to ten seconds.
    bool Settle() {
        return QTest::qWaitFor([this] { return !form->Busy(); }, 10000);
    }

    ReaderControl limits; // every save goes behind the window
    std::string changed;
};

TEST_F(BackgroundSave, WritesBehindTheWindowAndThenDrawsThePageAgain) {
    form->Sve1->Click();
    EXPECT_TRUE(form->Busy());
    EXPECT_TRUE(form->st1->ProgressShown());
    // The event loop has not run since the click, so no progress has been reported to the window
    // yet.
    EXPECT_EQ(form->st1->ProgressText(), "Writing 0%");
    form->Grid->SetCell(1, 1, "stale"); // what the designed steps after the save draw over
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dir.Read("data.bin"), changed);
    EXPECT_EQ(Cell(1, 1), "7A");
    EXPECT_EQ(form->State().PageStart, 400);
    EXPECT_EQ(Panel(0), "File : " + dir.File("data.bin"));
    EXPECT_FALSE(form->st1->ProgressShown());
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(BackgroundSave, AFailureShowsTheWriteErrorAndKeepsTheImage) {
    // The folder does not exist, so the file cannot be created there.
    host.saveReplies.push_back(dir.Path() + "/missing/copy.bin");
    form->SaveAs1->Click();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(host.messages, std::vector<std::string>{kWriteError});
    EXPECT_EQ(ImageBytes(), changed);
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(Panel(0), "File : " + dir.File("data.bin"));
    EXPECT_EQ(form->Session().Name().Native(), dir.File("data.bin"));
    form->Sve1->Click(); // Save writes the file the window names
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dir.Read("data.bin"), changed);
}

TEST_F(BackgroundSave, SaveAsTakesTheNewNameOnceWritten) {
    host.saveReplies.push_back(dir.File("copy.bin"));
    form->SaveAs1->Click();
    // The new name is taken only after a good write, so a failed one leaves no name to put back.
    EXPECT_EQ(form->Session().Name().Native(), dir.File("data.bin"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dir.Read("copy.bin"), changed);
    EXPECT_EQ(form->Session().Name().Native(), dir.File("copy.bin"));
    EXPECT_EQ(Panel(0), "File : " + dir.File("copy.bin"));
}

TEST_F(BackgroundSave, AnEditWhileWritingLandsAfterTheSaveAndNotInTheFile) {
    form->Sve1->Click();
    TypeInto(2, 1, "7B");
    Select(3, 1);
    // Column 2 of the page at 400 is byte 401. It keeps its old value while the image is being
    // written.
    EXPECT_EQ(Byte(401), static_cast<uint8_t>(Counting(1000)[401]));
    EXPECT_EQ(WindowOf(*form).cursor().shape(), Qt::BusyCursor);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dir.Read("data.bin"), changed);
    EXPECT_EQ(Byte(401), 0x7B);
    EXPECT_EQ(Cell(2, 1), "7B");
    // The file was written without the 7B, so the image differs from it again.
    EXPECT_TRUE(form->Modified());
}

TEST_F(BackgroundSave, OpenAndSearchWaitForTheSave) {
    const std::string other = MakeFile("other.bin", "other");
    form->Sve1->Click();
    host.openReplies.push_back(other);
    form->Open1->Click();
    // An unused reply means that the open dialog has not come up yet.
    EXPECT_EQ(host.openReplies.size(), 1u);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dir.Read("data.bin"), changed);
    EXPECT_EQ(form->Session().Name().Native(), other);
    EXPECT_TRUE(host.questions.empty()); // the save left nothing unsaved
}

TEST_F(BackgroundSave, ClosingWaitsForTheSaveAndThenCloses) {
    form->Sve1->Click();
    bool closed = false;
    EXPECT_FALSE(CloseWindow(*form, closed));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(dir.Read("data.bin"), changed);
}

TEST_F(BackgroundSave, DestroyingTheWindowFinishesTheSave) {
    form->Sve1->Click();
    // Unlike a load, which is given up, a save has to be complete when the window is gone: the
    // file is checked with no Settle.
    form.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(dir.Read("data.bin"), changed);
}

TEST_F(BackgroundSave, YesToTheQuestionSavesBehindAndThenOpens) {
    const std::string other = MakeFile("other.bin", "other");
    host.questionReplies.push_back(TModalResult::mrYes);
    host.openReplies.push_back(other);
    form->Open1->Click();
    EXPECT_EQ(host.openReplies.size(), 1u); // the open dialog follows the save
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dir.Read("data.bin"), changed);
    EXPECT_EQ(form->Session().Name().Native(), other);
    // After the save nothing is unsaved, so the open that follows must not ask a second time.
    EXPECT_EQ(host.questions.size(), 1u);
}

TEST_F(BackgroundSave, AFailedSaveAfterYesStopsTheOpen) {
    std::filesystem::remove(dir.File("data.bin"));
    std::filesystem::create_directory(dir.File("data.bin")); // fails for root too
    host.questionReplies.push_back(TModalResult::mrYes);
    host.questionReplies.push_back(TModalResult::mrYes); // keep the image whose file is gone
    host.openReplies.push_back(MakeFile("other.bin", "other"));
    form->Open1->Click();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(host.messages, std::vector<std::string>{kWriteError});
    // The open dialog never came up: going on after the failed write would have replaced the only
    // copy of the edit.
    EXPECT_EQ(host.openReplies.size(), 1u);
    EXPECT_EQ(ImageBytes(), changed);
}
