// Unsaved changes are never dropped without a question.
#include "platform/qt/FormWindow.h"
#include "tests/support/EditingFixture.h"

#include "platform/Menu.h"
#include "platform/StringGrid.h"

#include <filesystem>

// Changes a small document, closes the window or opens another file, and checks the question put,
// the effect of the reply, and the bytes left on disk and in the image. Replies are queued in
// host.questionReplies before the command that asks, while host.questions and host.messages record
// what was shown. Most tests start with OpenAndChange, after which the file still holds "abc" and
// the image "zbc", so either side shows whether a save took place.
class UnsavedChanges : public EditingFixture {
protected:
    // Opens "abc" and changes its first byte to "z" through the grid.
    void OpenAndChange() {
        OpenBytes("abc");
        TypeInto(1, 1, "7A");
        // Moving to another cell ends the edit, so the byte is in the image and no longer just
        // text in the editor.
        Select(2, 1);
    }
};

namespace {
bool CloseWindow(TForm1& form) {
    bool closed = false;
    // Counts a Closed signal that arrives while Click runs, so a close that was refused gives
    // false.
    QObject::connect(&WindowOf(form), &FormWindow::Closed, [&] { closed = true; });
    form.Exit1->Click();
    return closed;
}
} // namespace

TEST_F(UnsavedChanges, NoChangeNoQuestion) {
    OpenBytes("abc");
    TypeInto(1, 1, "61"); // the byte already there
    Select(2, 1);
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(CloseWindow(*form));
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(UnsavedChanges, ChangingAByteBackIsNoChange) {
    OpenAndChange();
    EXPECT_TRUE(form->Modified());
    // 61 is the value the file holds here: the document is compared with what was opened, and two
    // edits that cancel out leave it unmodified.
    TypeInto(1, 1, "61");
    Select(2, 1);
    EXPECT_FALSE(form->Modified());
}

TEST_F(UnsavedChanges, YesSavesAndCloses) {
    OpenAndChange();
    host.questionReplies.push_back(TModalResult::mrYes);
    EXPECT_TRUE(CloseWindow(*form));
    EXPECT_EQ(host.questions,
              std::vector<std::string>{"Save changes to " + dir.File("data.bin") + "?"});
    EXPECT_EQ(dir.Read("data.bin"), "zbc");
}

TEST_F(UnsavedChanges, NoClosesWithoutSaving) {
    OpenAndChange();
    host.questionReplies.push_back(TModalResult::mrNo);
    EXPECT_TRUE(CloseWindow(*form));
    EXPECT_EQ(dir.Read("data.bin"), "abc");
}

TEST_F(UnsavedChanges, CancelKeepsTheWindow) {
    OpenAndChange();
    host.questionReplies.push_back(TModalResult::mrCancel);
    EXPECT_FALSE(CloseWindow(*form));
    EXPECT_TRUE(WindowOf(*form).isVisible());
    EXPECT_EQ(ImageBytes(), "zbc");
}

TEST_F(UnsavedChanges, AFailedSaveKeepsTheWindowAndTheImage) {
    OpenAndChange();
    std::filesystem::remove(dir.File("data.bin"));
    std::filesystem::create_directory(dir.File("data.bin")); // a target that fails for root too
    host.questionReplies.push_back(TModalResult::mrYes);
    EXPECT_FALSE(CloseWindow(*form));
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Eroare scriere. Probabil fisierul este deja deschis !"});
    EXPECT_EQ(ImageBytes(), "zbc");
    EXPECT_TRUE(form->Modified());
}

TEST_F(UnsavedChanges, APendingEditThatWouldChangeAByteCounts) {
    OpenBytes("abc");
    TypeInto(1, 1, "7A"); // still in the editor
    EXPECT_TRUE(form->Modified());
    host.questionReplies.push_back(TModalResult::mrYes);
    EXPECT_TRUE(CloseWindow(*form));
    EXPECT_EQ(dir.Read("data.bin"), "zbc");
}

TEST_F(UnsavedChanges, OpenAsksFirstAndCancelKeepsTheImage) {
    OpenAndChange();
    host.questionReplies.push_back(TModalResult::mrCancel);
    form->Open1->Click();
    // The streamed front() is evaluated when the expectation fails, and then the list has an
    // entry, so an empty list is never read.
    EXPECT_TRUE(host.messages.empty()) << host.messages.front(); // no open dialog was shown
    EXPECT_EQ(ImageBytes(), "zbc");
    // The Cancel reply was used up by the first question; this one answers the question raised by
    // the second open.
    host.questionReplies.push_back(TModalResult::mrNo);
    Open(MakeFile("other.bin", "xyz"));
    EXPECT_EQ(ImageBytes(), "xyz");
    EXPECT_EQ(dir.Read("data.bin"), "abc");
    EXPECT_FALSE(form->Modified());
}

TEST_F(UnsavedChanges, WithoutAFileTheQuestionNamesNoneAndYesAsksForAPath) {
    // No file is opened first, so the document starts empty and the typed 41 becomes its single
    // byte, "A".
    TypeInto(1, 1, "41");
    Select(2, 1);
    host.questionReplies.push_back(TModalResult::mrYes);
    // Answers the request for a path that follows the Yes, since there is no file name to save
    // under.
    host.saveReplies.push_back(dir.File("new.bin"));
    EXPECT_TRUE(CloseWindow(*form));
    EXPECT_EQ(host.questions, std::vector<std::string>{"Save changes?"});
    EXPECT_EQ(dir.Read("new.bin"), "A");
}
