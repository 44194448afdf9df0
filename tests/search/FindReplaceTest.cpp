// The Find and Replace window driven by keys and clicks beside the main window: Ctrl+H, each
// kind found with Find Next and gone on with by F3, Find All's list and its rows, Replace and
// Replace All as single steps, the selection as a bound, and bad input said beside its box.
#include "tests/search/FindAgainFixture.h"

#include "editor/FindReplaceCommands.h"
#include "editor/SelectionCommands.h"
#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "platform/ListView.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "search/FindReplaceForm.h"
#include "storage/BackgroundLimits.h"
#include "tests/support/GatedReader.h"

#include <QApplication>
#include <QTest>

namespace {

// Adds the Find and Replace window to the main window of the base fixture. The test owns the
// window, and the main window reaches it only through the callback given to SetShow.
class FindReplace : public FindAgainFixture {
protected:
    // The base comes first because it provides the form that the window is attached to.
    void SetUp() override {
        FindAgainFixture::SetUp();
        window = std::make_unique<TFindReplaceForm>(nullptr);
        window->Attach(*form);
        form->FindReplace().SetShow([this] { window->Show(); });
        WindowOf(*form).show();
        // Qt delivers shortcuts and focus by the active window, so without this Ctrl+H might not
        // reach the main window.
        QApplication::setActiveWindow(&WindowOf(*form));
    }
    // Members are destroyed only after TearDown has run, so without the reset the window would
    // outlive what the base takes down, the form it is attached to among it.
    void TearDown() override {
        window.reset();
        FindAgainFixture::TearDown();
    }

    // A failed ASSERT leaves only this helper; the calling test runs on.
    void OpenWindow() {
        QTest::keyClick(WidgetOf(form->Grid), Qt::Key_H, Qt::ControlModifier);
        ASSERT_TRUE(WindowOf(*window).isVisible());
    }
    // Types text into box in place of what it held.
    static void Type(TEdit* box, const std::string& text) {
        // The old text is deleted with a key of its own, because keyClicks sends nothing for an
        // empty text and the old one would stay.
        WidgetOf(box)->selectAll();
        QTest::keyClick(WidgetOf(box), Qt::Key_Delete);
        QTest::keyClicks(WidgetOf(box), QString::fromUtf8(text.c_str()));
    }
    void Click(TButton* button) { QTest::mouseClick(WidgetOf(button), Qt::LeftButton); }
    void Choose(TComboBox* box, int index) { box->SetItemIndex(index); }

    std::unique_ptr<TFindReplaceForm> window;
};

// Find Next and its three companions depend on the Find box alone: Replace All is enabled while
// the replacement box is still untouched. Clearing the box must disable them again.
TEST_F(FindReplace, CtrlHOpensTheWindowWhoseButtonsWaitForSomethingToFind) {
    OpenBytes("abc abc");
    OpenWindow();
    EXPECT_EQ(window->Caption(), "Find and Replace");
    for (TButton* button :
         {window->FindNext1, window->FindAll1, window->Replace1, window->ReplaceAll1})
        EXPECT_FALSE(button->Enabled()) << button->Caption();
    EXPECT_TRUE(window->Close1->Enabled());
    Type(window->Find1, "b");
    EXPECT_TRUE(window->FindNext1->Enabled());
    EXPECT_TRUE(window->ReplaceAll1->Enabled());
    Type(window->Find1, "");
    EXPECT_FALSE(window->FindAll1->Enabled());
}

TEST_F(FindReplace, EnterFindsNextAndF3GoesOnBothWays) {
    // The first word covers offsets 40 to 45, and forty more dots put the second at 86. Their
    // differing case makes both hits depend on MatchCase1 being off.
    OpenBytes(std::string(40, '.') + "Orlimo" + std::string(40, '.') + "ORLIMO" + "......");
    OpenWindow();
    window->MatchCase1->SetChecked(false);
    Type(window->Find1, "orlimo");
    QTest::keyClick(WidgetOf(window->Find1), Qt::Key_Return);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{40, 6}));
    EXPECT_EQ(PageStart(), 40);
    // The main window gets the keyboard back, so F3 goes on there with a search that was started
    // in the other window.
    QApplication::setActiveWindow(&WindowOf(*form));
    PressF3();
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{86, 6}));
    PressF3(true);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{40, 6}));
    // The selection is at the first hit, with only dots before it, so going back once more has to
    // report a miss.
    PressF3(true);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
}

// One image holds a sample for every kind at an offset of its own, and each row of the table must
// select exactly its sample, length included.
TEST_F(FindReplace, EachKindFindsItsBytes) {
    std::string bytes(64, '\0');
    // 12345 is 0x3039, stored low byte first as 39 30 00 00. The explicit lengths here are needed
    // because a zero byte would otherwise end the literal.
    bytes.replace(10, 4, std::string("\x39\x30\x00\x00", 4)); // 12345 as int32 LE
    // 1.5 is 0x3FC00000 as a 32-bit float, so its two zero bytes come first.
    bytes.replace(20, 4, std::string("\x00\x00\xC0\x3F", 4)); // 1.5 as float32 LE
    bytes.replace(30, 4, std::string("\x00h\x00i", 4));       // "hi" in UTF-16 BE
    bytes.replace(40, 8,
                  "\x7F"
                  "ELF..\x02\x01");
    OpenBytes(bytes);
    OpenWindow();
    const struct {
        int kind;
        const char* find;
        // Kinds 1 and 3 have no such choice; their -1 is never passed to a box.
        int option; // the encoding or the number type
        // The regular expression's hit is 7 bytes long: 7F, E, the four bytes "LF..", then 02,
        // which covers offsets 40 to 46.
        ByteRange hit;
    } rows[] = {
        {2, "12345", 4, {10, 4}},     {2, "1.4999", 8, {20, 4}},           {0, "hi", 3, {30, 4}},
        {1, "7F ?? 4C", -1, {40, 3}}, {3, "\\x7FE.{4}\\x02", -1, {40, 7}},
    };
    // 1.4999 is 0.0001 away from the stored 1.5, so the float row finds its bytes only with a
    // tolerance such as this one.
    window->Tolerance1->SetText("0.001");
    for (const auto& row : rows) {
        Choose(window->Kind1, row.kind);
        if (row.kind == 0)
            Choose(window->Coding1, row.option);
        if (row.kind == 2)
            Choose(window->Number1, row.option);
        Type(window->Find1, row.find);
        // The cursor and the page go back to the start, since the hit of the row before has moved
        // them and a search goes on from there.
        form->Grid->SelectCell(1, 1);
        form->tr1->SetPosition(0);
        Click(window->FindNext1);
        EXPECT_EQ(form->Selections().Selected(), row.hit) << row.find;
    }
    EXPECT_TRUE(host.messages.empty());
}

// Every row clicks Replace All, the command that would do the most harm if bad input got through.
// The last row has a good pattern and a bad replacement: 61 does occur in "abc", so unchanged
// bytes show that the replacement is checked before anything is written.
TEST_F(FindReplace, BadInputIsToldBesideItsBoxAndNothingIsSearched) {
    OpenBytes("abc");
    OpenWindow();
    const struct {
        int kind;
        const char* find;
        const char* replacement;
        std::string findSays;
        std::string replacementSays;
    } rows[] = {
        {1, "61 6", "", "has no partner", ""},
        {2, "300", "", "out of the range of uint8 (0 to 255)", ""},
        {3, "a(b", "", "missing closing parenthesis at position 4", ""},
        {1, "61", "62 6", "", "has no partner"},
    };
    // Chosen once, ahead of the loop, and it matters only to the row of kind 2, where 300 does not
    // fit in one byte.
    Choose(window->Number1, 1); // uint8
    for (const auto& row : rows) {
        Choose(window->Kind1, row.kind);
        Type(window->Find1, row.find);
        Type(window->ReplaceWith1, row.replacement);
        Click(window->ReplaceAll1);
        EXPECT_NE(window->FindProblem1->Caption().find(row.findSays), std::string::npos)
            << window->FindProblem1->Caption();
        if (!row.replacementSays.empty()) {
            EXPECT_NE(window->ReplaceProblem1->Caption().find(row.replacementSays),
                      std::string::npos)
                << window->ReplaceProblem1->Caption();
        }
        EXPECT_EQ(ImageBytes(), "abc");
    }
    // Problems belong in the labels beside the boxes, so no message box may have come up.
    EXPECT_TRUE(host.messages.empty());
}

// The image repeats a group of five bytes, so hit n, counted from 0, starts at 5n + 2: the third
// row is offset 12, the next 17, the one after that 22.
TEST_F(FindReplace, FindAllListsTheHitsAndARowSelectsItsHit) {
    std::string bytes;
    for (int i = 0; i < 50; ++i)
        bytes += "..key";
    OpenBytes(bytes);
    OpenWindow();
    Type(window->Find1, "key");
    Click(window->FindAll1);
    EXPECT_EQ(window->Count1->Caption(), "50 hits");
    ASSERT_EQ(window->Hits1->ItemCount(), 50);
    // Model indexes count from 0, so this is the third row, in the column that shows the found
    // bytes; 6B 65 79 is "key".
    const QModelIndex third = WidgetOf(window->Hits1)->model()->index(2, 2);
    EXPECT_EQ(WidgetOf(window->Hits1)->model()->data(third).toString().toStdString(), "6B 65 79");
    // An item view takes its mouse input through its viewport, and visualRect is given in the same
    // coordinates.
    QTest::mouseClick(WidgetOf(window->Hits1)->viewport(), Qt::LeftButton, {},
                      WidgetOf(window->Hits1)->visualRect(third).center());
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{12, 3}));
    // Down moves to the next row of the list, and Return then selects that row's hit in the main
    // window.
    QTest::keyClick(WidgetOf(window->Hits1), Qt::Key_Down);
    QTest::keyClick(WidgetOf(window->Hits1), Qt::Key_Return);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{17, 3}));
    Click(window->FindNext1);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{22, 3}))
        << "Find Next goes on from the row's hit";
}

TEST_F(FindReplace, ReplaceAllIsOneStepAndTheLengthFollows) {
    OpenBytes("a-b-c-d");
    OpenWindow();
    Type(window->Find1, "-");
    Type(window->ReplaceWith1, "::");
    Click(window->ReplaceAll1);
    EXPECT_EQ(window->Count1->Caption(), "Replaced 3 hits.");
    EXPECT_EQ(ImageBytes(), "a::b::c::d");
    // Three hits each grow from one byte to two, so 7 becomes 10.
    EXPECT_EQ(Panel(1), "Length : 10");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), "a-b-c-d") << "one step";
    EXPECT_EQ(Panel(1), "Length : 7");
    form->Redo1->Click();
    EXPECT_EQ(ImageBytes(), "a::b::c::d");
}

TEST_F(FindReplace, HexWildcardsInTheReplacementKeepTheFoundBytes) {
    OpenBytes("xA1yA2z");
    OpenWindow();
    Choose(window->Kind1, 1);
    Type(window->Find1, "41 ??");
    Type(window->ReplaceWith1, "?? ?? 21");
    Click(window->ReplaceAll1);
    EXPECT_EQ(ImageBytes(), "xA1!yA2!z");
}

TEST_F(FindReplace, ReplaceInASelectionStaysInsideIt) {
    OpenBytes("aaaaaaaaaa");
    OpenWindow();
    // Offset 2 and length 4 bound the search to offsets 2 to 5.
    form->Selections().ShowSelected({2, 4});
    Choose(window->Where1, 1);
    Type(window->Find1, "a");
    Type(window->ReplaceWith1, "b");
    Click(window->FindNext1);
    // Finding a hit changes the selection to that one byte, yet the bound must stay the four bytes
    // selected before, as the steps below show.
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{2, 1}));
    Click(window->Replace1);
    EXPECT_EQ(ImageBytes(), "aabaaaaaaa");
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{3, 1}))
        << "the next hit, in the selection still";
    Click(window->ReplaceAll1);
    EXPECT_EQ(ImageBytes(), "aabbbbaaaa");
    // Offset 2 was replaced singly before, which leaves 3, 4 and 5 for Replace All.
    EXPECT_EQ(window->Count1->Caption(), "Replaced 3 hits.");
}

// The test looks at the window twice: just after the click, with the search still to run, and
// again once the event loop has let it finish.
TEST_F(FindReplace, FindAllRunsBehindTheWindowAndCountsAsItGoes) {
    ReaderControl limits; // searches behind the window, a few bytes a step
    BackgroundLimits().readInOneGo = int64_t{1} << 30; // the file opens in one go
    OpenBytes(std::string(4000, 'z'));
    // With the opening done, a busy form further down can only be due to the search.
    ASSERT_FALSE(form->Busy());
    OpenWindow();
    Type(window->Find1, "zz");
    Click(window->FindAll1);
    EXPECT_TRUE(form->Busy());
    EXPECT_FALSE(window->FindAll1->Enabled());
    EXPECT_FALSE(WindowOf(*window).close()) << "stays up while it searches";
    EXPECT_TRUE(form->st1->ProgressShown());
    EXPECT_EQ(window->Count1->Caption(), "Searching... 0 hits so far");
    // qWaitFor runs the event loop, which the search needs to go on, and gives false if 20 seconds
    // pass first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }, 20000));
    // Hits do not overlap: 4000 bytes hold 2000 pairs, where overlapping ones would make 3999.
    EXPECT_EQ(window->Count1->Caption(), "2,000 hits");
    EXPECT_EQ(window->Hits1->ItemCount(), 2000);
    EXPECT_TRUE(window->FindAll1->Enabled());
}

} // namespace

// Escape in the main window stops the search behind it: the hits found so far stay listed, and
// nothing is said to be missing.
TEST_F(FindReplace, EscapeStopsFindAllBehindTheWindow) {
    ReaderControl limits;
    BackgroundLimits().readInOneGo = int64_t{1} << 30;
    // Eight MiB searched a few bytes at a time leaves the search far from done when Escape
    // arrives.
    OpenBytes(std::string(size_t{8} << 20, 'z'));
    ASSERT_FALSE(form->Busy());
    OpenWindow();
    Type(window->Find1, "zz");
    Click(window->FindAll1);
    ASSERT_TRUE(form->Busy());
    QApplication::setActiveWindow(&WindowOf(*form));
    WidgetOf(form->Grid)->setFocus();
    // The key goes to whichever widget has the focus, which is why the main window is made active
    // and its grid focused first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }, 20000));
    const std::string count = window->Count1->Caption();
    EXPECT_NE(count.find("(stopped)"), std::string::npos) << count;
    EXPECT_TRUE(window->FindAll1->Enabled());
    // The streamed text is evaluated only when the check fails, and then there is a first message
    // to show.
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

// Many hits are replaced a slice at a time between the window's events, the main window closed
// to input until the one step is whole.
TEST_F(FindReplace, ReplaceAllOfManyHitsLetsTheWindowRunAndIsStillOneStep) {
    const std::string before(40000, 'a');
    OpenBytes(before);
    OpenWindow();
    Type(window->Find1, "a");
    Type(window->ReplaceWith1, "bc");
    Click(window->ReplaceAll1);
    // Click returns with the work unfinished. Until the last slice the main window must take no
    // input, since an edit in between could shift the hits still to be replaced.
    EXPECT_FALSE(WindowOf(*form).isEnabled())
        << "the first slice is made, the rest wait for their turns";
    EXPECT_FALSE(window->ReplaceAll1->Enabled());
    // The button comes back only at the end, so it serves as the sign that all slices are done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->ReplaceAll1->Enabled(); }, 20000));
    EXPECT_TRUE(WindowOf(*form).isEnabled());
    EXPECT_EQ(window->Count1->Caption(), "Replaced 40,000 hits.");
    std::string after;
    for (int i = 0; i < 40000; ++i)
        after += "bc";
    EXPECT_EQ(ImageBytes(), after);
    EXPECT_EQ(Panel(1), "Length : 80000");
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), before);
    // A single undo restored all 40,000 places and must leave nothing more to undo, however many
    // slices made the change.
    EXPECT_FALSE(form->Undo1->Enabled()) << "one step";
}

TEST_F(FindReplace, FromTheCursorLooksOnlyAtWhatFollowsIt) {
    OpenBytes("ab..ab..ab..ab");
    OpenWindow();
    // The hits are at 0, 4, 8 and 12. The cursor stands inside the second one, which starts before
    // it and so does not count; 8 and 12 remain.
    Select(6, 1); // offset 5
    Choose(window->Where1, 2);
    Type(window->Find1, "ab");
    Type(window->ReplaceWith1, "AB");
    Click(window->FindAll1);
    EXPECT_EQ(window->Count1->Caption(), "2 hits");
    Click(window->ReplaceAll1);
    EXPECT_EQ(ImageBytes(), "ab..ab..AB..AB");
}
