// The Compare window as a user drives it: File > Compare With... through the open dialog, the
// list of differences with their kinds in words, F7 and Shift+F7 in both windows, Copy
// Differences, Take This Side as one undo step, the positional check box, and the refusals.
#include "diffview/CompareForm.h"

#include "editor/CompareCommands.h"
#include "editor/SelectionCommands.h"
#include "editor/SideWindowCommands.h"
#include "platform/CheckBox.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/FileBytes.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

// The seed fixes the bytes, so offsets and counts expected below hold from run to run.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// The Compare window attached to the fixture's editor form, with a.bin open as the document and
// b.bin on disk beside it. b is a with one byte put in, 4096 bytes taken out and 16 bytes zeroed,
// one difference of each kind.
class CompareWindow : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        window = std::make_unique<TCompareForm>(nullptr);
        window->Attach(*form);
        a = RandomBytes(100000, 1);
        b = a;
        // The edits go from the back to the front, so the offsets written here are offsets in a.
        // In b they end up at 1000 for the insert, 30001 for the place of the deleted bytes and
        // 60000 + 1 - 4096 = 55905 for the zeros.
        b.replace(60000, 16, std::string(16, '\0'));
        b.erase(30000, 4096);
        b.insert(1000, "X");
        Open(MakeFile("a.bin", a));
        MakeFile("b.bin", b);
    }
    void TearDown() override {
        // The window is attached to the fixture's form, so it goes before the base class tears
        // down.
        window.reset();
        EditorFixture::TearDown();
    }
    // File > Compare With..., the open dialog answered with name, and the comparison's end.
    void CompareWith(const std::string& name) {
        // The reply has to be queued before the click, which runs the open dialog.
        host.openReplies.push_back(dir.File(name));
        CompareWith1()->Click();
        ASSERT_TRUE(Settle());
    }
    // Runs the event loop until neither the window nor the form is at work, for at most 20
    // seconds; false means the time ran out.
    bool Settle() {
        return QTest::qWaitFor([this] { return !window->Comparing() && !form->Busy(); }, 20000);
    }
    // Makes the target's window the active one before the key is sent. The result of the wait is
    // dropped, so the key goes to the widget even where the window did not become active.
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(target->window());
        (void)QTest::qWaitForWindowActive(target->window());
        QTest::keyClick(target, key, modifiers);
    }
    std::string Status() const { return window->Status1->PanelText(0); }
    TMenuItem* CompareWith1() const {
        return dynamic_cast<TMenuItem*>(form->FindComponent("CompareWith1"));
    }

    std::unique_ptr<TCompareForm> window;
    std::string a;
    std::string b;
};

TEST_F(CompareWindow, ListsEachDifferenceWithItsKindInWords) {
    CompareWith("b.bin");
    ASSERT_TRUE(window->Showing());
    EXPECT_EQ(window->Caption(), "Compare");
    EXPECT_EQ(Status(), "3 differences");
    // Offsets are in hex and lengths in decimal. The last atB is 60000 + 1 - 4096 = 55905, which
    // is DA61.
    const struct {
        const char* kind;
        const char* atA;
        const char* lengthA;
        const char* atB;
        const char* lengthB;
    } rows[] = {{"only in b.bin", "3E8", "0", "3E8", "1"},
                {"only in a.bin", "7530", "4096", "7531", "0"},
                {"changed", "EA60", "16", "DA61", "16"}};
    // Row 0 of the list is its heading, so the differences start at row 1.
    for (int row = 1; row <= 3; ++row) {
        const auto& expected = rows[row - 1];
        EXPECT_EQ(window->List1->Cell(0, row), expected.kind);
        EXPECT_EQ(window->List1->Cell(1, row), expected.atA);
        EXPECT_EQ(window->List1->Cell(2, row), expected.lengthA);
        EXPECT_EQ(window->List1->Cell(3, row), expected.atB);
        EXPECT_EQ(window->List1->Cell(4, row), expected.lengthB);
    }
    // A screen reader hears the kinds in the same words.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(WidgetOf(window->List1));
    // The accessible table doesn't count the heading: its row 0 is the list's row 1, and its row 2
    // is the list's row 3.
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_NE(list->tableInterface()
                  ->cellAt(0, 0)
                  ->text(QAccessible::Name)
                  .toStdString()
                  .find("only in b.bin"),
              std::string::npos);
    EXPECT_NE(
        list->tableInterface()->cellAt(2, 0)->text(QAccessible::Name).toStdString().find("changed"),
        std::string::npos);
}

TEST_F(CompareWindow, F7AndShiftF7StepInEitherWindow) {
    CompareWith("b.bin");
    Press(&WindowOf(*window), Qt::Key_F7);
    EXPECT_EQ(Status(), "3 differences; at 1 of 3: 1 byte only in b.bin at 3E8");
    // The key goes to the main window's grid this time and carries on from difference 1, so both
    // windows share one position.
    Press(WidgetOf(form->Grid), Qt::Key_F7);
    EXPECT_EQ(Status(), "3 differences; at 2 of 3: 4096 bytes only in a.bin at 7530");
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{30000, 4096}));
    Press(&WindowOf(*window), Qt::Key_F7);
    // The press before this one reached difference 3, the last; this one stays there and does not
    // wrap round to the first.
    Press(&WindowOf(*window), Qt::Key_F7);
    EXPECT_EQ(Status(), "3 differences; at 3 of 3: 16 bytes changed at EA60");
    Press(WidgetOf(form->Grid), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(Status(), "3 differences; at 2 of 3: 4096 bytes only in a.bin at 7530");
    // The list's current row follows a step made from the main window.
    EXPECT_EQ(window->List1->Row(), 2);
}

// Both files side by side, matching bytes level: b's inserted byte faces a gap in a, and both
// are tinted and named by their kind.
TEST_F(CompareWindow, ShowsBothSidesLevelWithAGapAcrossAnInsert) {
    CompareWith("b.bin");
    Press(&WindowOf(*window), Qt::Key_F7);
    // The insert at 1000 (3E8) is the first place of the view's third row.
    const int row = 3;
    EXPECT_EQ(window->GridA->Cell(0, row), "3E8");
    EXPECT_EQ(window->GridB->Cell(0, row), "3E8");
    // Column 0 holds the offset and column 1 the row's first place. Side a has a gap there, while
    // side b shows the inserted X, 58 in hex.
    EXPECT_EQ(window->GridA->Cell(1, row), "");
    EXPECT_EQ(window->GridB->Cell(1, row), "58");
    EXPECT_EQ(window->GridA->CellTint(1, row), 3);
    EXPECT_EQ(window->GridB->CellTint(1, row), 3);
    char hex[3];
    // Without the cast a byte of 80 or more could be a negative char, print as FFFFFF.. and be cut
    // to FF by the small buffer.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(a[1000]));
    // After the gap the sides are level again: a[1000] and b[1001] are the same byte, both in
    // column 2, and carry no tint.
    EXPECT_EQ(window->GridA->Cell(2, row), hex);
    EXPECT_EQ(window->GridB->Cell(2, row), hex);
    EXPECT_EQ(window->GridB->CellTint(2, row), 0);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(WidgetOf(window->GridB));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    EXPECT_EQ(
        grid->tableInterface()->cellAt(row - 1, 0)->text(QAccessible::Description).toStdString(),
        "only in b.bin");
    // The tints differ from the ground and from each other, on the window's theme.
    EXPECT_NE(WidgetOf(window->GridA)->TintColor(1), WidgetOf(window->GridA)->TintColor(2));
    EXPECT_NE(WidgetOf(window->GridA)->TintColor(2), WidgetOf(window->GridA)->TintColor(3));
}

TEST_F(CompareWindow, ShowsTheBytesInTheMainWindowsView) {
    CompareWith("b.bin");
    Press(&WindowOf(*window), Qt::Key_F7);
    // Ctrl+2 in the main window turns offsets and bytes to decimal: 3E8 becomes 1000 and 58
    // becomes 88. The step back that follows has no earlier difference to go to, so row 3 still
    // holds the insert.
    Press(WidgetOf(form->Grid), Qt::Key_2, Qt::ControlModifier);
    Press(&WindowOf(*window), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(window->GridA->Cell(0, 3), "1000");
    EXPECT_EQ(window->GridB->Cell(1, 3), "88");
}

TEST_F(CompareWindow, CopyDifferencesGivesTheCommandLinesLines) {
    CompareWith("b.bin");
    window->CopyDifferences1->Click();
    // Lets queued events run before the clipboard is read.
    QApplication::processEvents();
    // A line gives the kind, then offset and length in a, then offset and length in b, all in
    // decimal, and ends with a newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "inserted 1000 0 1000 1\ndeleted 30000 4096 30001 0\nchanged 60000 16 55905 16\n");
}

TEST_F(CompareWindow, TakeThisSideIsOneUndoStep) {
    CompareWith("b.bin");
    Press(&WindowOf(*window), Qt::Key_F7);
    // The second step lands on the 4096 bytes that b lacks, so taking b's side deletes them from
    // the document.
    Press(&WindowOf(*window), Qt::Key_F7);
    window->TakeThisSide1->Click();
    ASSERT_TRUE(Settle());
    std::string taken = a;
    taken.erase(30000, 4096);
    EXPECT_EQ(ImageBytes(), taken);
    // The insert and the changed bytes are left, and the new count comes from the differences
    // after the take.
    EXPECT_EQ(Status(), "2 differences");
    // A single undo has to bring back the full 4096 bytes.
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), a);
}

// Differences found before an edit in the main window are not taken: the document is compared
// again first.
TEST_F(CompareWindow, TakeThisSideAfterAnEditComparesAgainInstead) {
    CompareWith("b.bin");
    Press(&WindowOf(*window), Qt::Key_F7);
    // The edit comes after the comparison and before the take. Had the take gone through, the X of
    // the current difference would now stand at 1000.
    form->SideWindows().OverwriteValue(5, {'Z'});
    window->TakeThisSide1->Click();
    ASSERT_TRUE(Settle());
    std::string edited = a;
    edited[5] = 'Z';
    EXPECT_EQ(ImageBytes(), edited);
    // The three known differences and the new one at offset 5.
    EXPECT_EQ(Status(), "4 differences");
}

TEST_F(CompareWindow, ComparesTheDocumentAsItStands) {
    form->SideWindows().OverwriteValue(1000, {'X'});
    CompareWith("b.bin");
    // The unsaved byte stands where b has its insert, so one byte of a is what b lacks there.
    EXPECT_EQ(window->Differences().front(),
              (Difference{DifferenceKind::Inserted, 1001, 0, 1001, 1}));
}

TEST_F(CompareWindow, TheSameFileAndEmptyFiles) {
    CompareWith("a.bin");
    EXPECT_EQ(Status(), "The files are the same.");
    EXPECT_TRUE(window->Differences().empty());
    MakeFile("empty", "");
    CompareWith("empty");
    // Against an empty file the whole document is one deleted range, with a length of 0 on side b.
    EXPECT_EQ(window->Differences(),
              (std::vector<Difference>{{DifferenceKind::Deleted, 0, 100000, 0, 0}}));
    // The empty file becomes the document, so the next comparison has nothing on either side.
    Open(dir.File("empty"));
    MakeFile("also empty", "");
    CompareWith("also empty");
    EXPECT_EQ(Status(), "The files are the same.");
}

TEST_F(CompareWindow, PositionalComparesTheSameOffsets) {
    CompareWith("b.bin");
    // The click falls on the box itself, and the change of state starts a new comparison with the
    // same file.
    QTest::mouseClick(WidgetOf(window->Positional1), Qt::LeftButton, {}, QPoint(8, 10));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(window->Positional1->Checked());
    // Past the inserted byte every offset is shifted, so nearly every byte differs.
    ASSERT_FALSE(window->Differences().empty());
    // Up to offset 1000 both files hold the same bytes, so the first difference can't come sooner.
    EXPECT_EQ(window->Differences().front().atA, 1000);
    EXPECT_GT(window->Differences().size(), 3u);
}

TEST_F(CompareWindow, RefusesWhatTheOpenRefuses) {
    // A folder is given as the reply. The refusal is there as soon as the click returns, so the
    // test has nothing to wait for.
    host.openReplies.push_back(dir.Path());
    CompareWith1()->Click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Cannot open file " + dir.Path());
    EXPECT_EQ(host.reasons[0], "Is a folder");
    EXPECT_FALSE(window->Showing());
}

// Two files differing in every other byte: the window keeps a million differences and stops.
TEST_F(CompareWindow, StopsAtTheMostDifferencesItKeeps) {
    // Every second byte of 2200000 will differ, which gives 1100000 separate differences of one
    // byte, more than the window keeps.
    Open(MakeFile("zeros", std::string(2200000, '\0')));
    std::string alternate(2200000, '\0');
    for (size_t i = 0; i < alternate.size(); i += 2)
        alternate[i] = 1;
    MakeFile("alternate", alternate);
    // Set before the comparison, so that offsets are compared one to one and the differences are
    // not matched away by shifting.
    window->Positional1->SetChecked(true);
    CompareWith("alternate");
    EXPECT_EQ(window->Differences().size(), 1000000u);
    EXPECT_EQ(Status(), "Stopped at 1000000 differences, the most kept");
}

TEST_F(CompareWindow, EscapeStopsTheComparisonBehindTheWindow) {
    // 128 MiB, so that the comparison is still running when Escape arrives.
    const std::string large(size_t{128} << 20, 'x');
    Open(MakeFile("large", large));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Busy(); }, 20000));
    // The one difference is the byte added at the end, so a comparison stopped on the way has
    // found none.
    MakeFile("large copy", large + "y");
    host.openReplies.push_back(dir.File("large copy"));
    // CompareWith would wait for the comparison to end, so the steps are done by hand here.
    CompareWith1()->Click();
    ASSERT_TRUE(window->Comparing());
    EXPECT_TRUE(window->Status1->ProgressShown());
    Press(&WindowOf(*window), Qt::Key_Escape);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Status(), "Stopped: 0 differences found");
    EXPECT_FALSE(window->Status1->ProgressShown());
    // A stop the user asked for is told in the status bar and raises no message.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CompareWindow, AFileChangedOnDiskStopsTheComparison) {
    CompareWith("b.bin");
    // The new contents also change the file's size, from 95905 bytes to 100000. The click on the
    // check box then starts a comparison that has to notice it.
    WriteFileBytes(dir.File("b.bin"), a);
    QTest::mouseClick(WidgetOf(window->Positional1), Qt::LeftButton, {}, QPoint(8, 10));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("has changed on disk"), std::string::npos);
    // rfind from position 0 matches at the very start or not at all, so this tests how the text
    // begins.
    EXPECT_EQ(Status().rfind("Stopped: ", 0), 0u) << Status();
}

} // namespace
