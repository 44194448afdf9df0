// The search dialog as a window: its designed look, the kept text, Enter in the edit box, and
// the refusal to close while a search runs.
#include "document/Document.h"
#include "platform/qt/Widgets.h"
#include "tests/search/SearchDialogFixture.h"

#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "tests/support/GatedReader.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <ostream>

namespace {

const std::string needle = "needle";

using Dialog = SearchDialog;

// Everything is read from a dialog that was never shown, so the design has to be in place from
// construction on.
TEST_F(Dialog, HasItsDesignedPlaceSizeAndControls) {
    EXPECT_EQ(dialog->Caption(), "Search");
    EXPECT_EQ(dialog->ClientWidth(), 394);
    EXPECT_EQ(dialog->ClientHeight(), 43);
    EXPECT_EQ(WindowOf(*dialog).pos(), QPoint(319, 242));
    EXPECT_EQ(WindowOf(*dialog).minimumSize(), WindowOf(*dialog).maximumSize()) << "not resizable";
    EXPECT_FALSE(WindowOf(*dialog).windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(WindowOf(*dialog).windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(WindowOf(*dialog).isVisible()) << "created hidden";
    EXPECT_EQ(WidgetOf(dialog->s1)->geometry(), QRect(8, 8, 289, 28));
    EXPECT_EQ(WidgetOf(dialog->s1)->font().pixelSize(), 16) << "the edit box keeps its own font";
    EXPECT_EQ(WindowOf(*dialog).font().pixelSize(), 11);
    EXPECT_EQ(dialog->s1->Text(), "");
    EXPECT_EQ(WidgetOf(dialog->Button1)->geometry(), QRect(312, 11, 75, 25));
    EXPECT_EQ(dialog->Button1->Caption(), "Find");
    // Enter does not rely on a default button; the edit box starts the search itself, as a later
    // test shows.
    EXPECT_FALSE(WidgetOf(dialog->Button1)->isDefault());
    EXPECT_EQ(WidgetOf(dialog->s1)->nextInFocusChain(), WidgetOf(dialog->Button1));
}

TEST_F(Dialog, KeepsTheLastTextBetweenShowings) {
    // A QLineEdit holds 32767 characters unless told otherwise, so 40,000 also shows that the box
    // does not cut long text.
    const std::string longText(40000, 'q');
    WhileShown([&] {
        dialog->s1->SetText(longText);
        // Closing only hides the dialog. The object lives on, and the text with it.
        WindowOf(*dialog).close();
        EXPECT_FALSE(WindowOf(*dialog).isVisible());
    });
    WhileShown([&] { EXPECT_EQ(dialog->s1->Text(), longText); });
}

// Return and the keypad's Enter are different keys in Qt, and both must search. The three presses
// find 300, then 600, then nothing, and the miss leaves position 600 in place.
TEST_F(Dialog, EnterInTheEditBoxFindsAsFindDoes) {
    Open(ImageWith(1000, {{300, needle}, {600, needle}}));
    WhileShown([&] {
        QSignalSpy returns(WidgetOf(dialog->s1), &QLineEdit::returnPressed);
        TypeAndPressEnter(needle);
        EXPECT_EQ(PageStart(), 300);
        // Exactly one signal means that the key is neither swallowed by the search nor handled
        // twice.
        EXPECT_EQ(returns.count(), 1) << "the key still reaches the edit box";
        QTest::keyClick(WidgetOf(dialog->s1), Qt::Key_Enter);
        EXPECT_EQ(PageStart(), 600);
        QTest::keyClick(WidgetOf(dialog->s1), Qt::Key_Return);
        EXPECT_EQ(dialog->s1->Text(), needle);
    });
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_EQ(PositionPanel(), "600");
}

TEST_F(Dialog, TypingOtherKeysDoesNotSearch) {
    Open(ImageWith(1000, {{300, needle}}));
    // The blank after \x08 ends the hex escape and is typed as a key too. The image does hold the
    // word, so a search started too early could have moved the page.
    WhileShown([&] { QTest::keyClicks(WidgetOf(dialog->s1), "needle\x08 x"); });
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(PageStart(), 0);
}

TEST_F(Dialog, RefusesToCloseWhileASearchRuns) {
    Open(ImageWith(1000, {}));
    // Starts as true so that the test fails if the message, and with it the attempt to close,
    // never comes.
    bool closedDuringSearch = true;
    // The image has no match, and the message about it appears while the search still counts as
    // running. That makes the hook a sure moment to try closing the dialog.
    host.onMessage = [&](const std::string&) {
        EXPECT_FALSE(dialog->Button1->Enabled());
        closedDuringSearch = WindowOf(*dialog).close();
        EXPECT_TRUE(WindowOf(*dialog).isVisible());
    };
    WhileShown([&] {
        Find(needle);
        EXPECT_TRUE(WindowOf(*dialog).isVisible());
        host.onMessage = nullptr;
        EXPECT_TRUE(WindowOf(*dialog).close()) << "idle again, the dialog closes";
    });
    EXPECT_FALSE(closedDuringSearch);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
}

// Return is pressed while the first search is still showing its message. A second search would
// miss as well and add a message of its own, so a single one shows that none was started.
TEST_F(Dialog, StartsNoSecondSearchWhileOneRuns) {
    Open(ImageWith(1000, {}));
    host.onMessage = [&](const std::string&) {
        host.onMessage = nullptr;
        dialog->s1->SetText(needle);
        QTest::keyClick(WidgetOf(dialog->s1), Qt::Key_Return);
    };
    WhileShown([&] { Find(needle); });
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_TRUE(dialog->Button1->Enabled());
}

// A hit moves the page without taking the focus out of the grid: what was typed into a cell is
// written back first, and a typo keeps the page where it is.
struct PendingAtHit {
    const char* name;
    // Keys typed into the open cell editor and left there, not confirmed, when the search starts.
    const char* typed;
    int written; // the byte at offset 1 afterwards; it held '.'
    // Where the page starts after the search: at the hit, or still at 0 when the typed text was
    // refused.
    int64_t page;
    std::vector<std::string> messages;
};

// GoogleTest prints a parameter with this function in its reports, in place of a dump of its
// bytes.
void PrintTo(const PendingAtHit& c, std::ostream* os) {
    *os << c.name;
}

class HitAfterTyping : public SearchDialog, public testing::WithParamInterface<PendingAtHit> {};

// The hit at 300 is the same in both cases; only the text left in the cell differs. "41" becomes
// the byte 0x41 before the page moves, while "zz" cannot be written, so the byte, the page and the
// editor's message show the hit was held back.
TEST_P(HitAfterTyping, WritesThePendingEditFirst) {
    const PendingAtHit& c = GetParam();
    Open(ImageWith(1000, {{300, needle}}));
    WindowOf(*editor).show();
    // Without an active window Qt reports no focus widget, and the cell editor could not be picked
    // up below.
    QApplication::setActiveWindow(&WindowOf(*editor));
    WidgetOf(editor->Grid)->setFocus();
    // Column 2 of row 1 is offset 1, the byte checked at the end.
    editor->Grid->SelectCell(2, 1);
    QTest::keyClick(WidgetOf(editor->Grid), Qt::Key_F2);
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    // The editor opens with the byte's present text, which the typed keys have to replace.
    cell->selectAll();
    QTest::keyClicks(cell, c.typed);
    WhileShown([&] { Find(needle); });
    EXPECT_EQ(editor->State().FileImage().ByteAt(1), c.written);
    EXPECT_EQ(PageStart(), c.page);
    EXPECT_EQ(host.messages, c.messages);
}

// The generator turns each name into part of a test name, so names may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Typed, HitAfterTyping,
    testing::Values(PendingAtHit{"AByte", "41", 0x41, 300, {}},
                    PendingAtHit{"ATypo", "zz", '.', 0, {"'zz' is not a valid integer value"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The hit redraws the page under the open editor; leaving it afterwards writes nothing, since
// nothing was typed, and in insert mode puts in no copy of the byte shown.
TEST_F(Dialog, AHitUnderAnUntypedEditorInInsertModeInsertsNothing) {
    const std::string image = ImageWith(1000, {{300, needle}});
    Open(image);
    WindowOf(*editor).show();
    QApplication::setActiveWindow(&WindowOf(*editor));
    WidgetOf(editor->Grid)->setFocus();
    editor->InsertMode1->Click();
    editor->Grid->SelectCell(2, 1);
    QTest::keyClick(WidgetOf(editor->Grid), Qt::Key_F2);
    // Without an open editor the rest would pass while testing nothing.
    ASSERT_TRUE(editor->Grid->EditorOpen());
    WhileShown([&] { Find(needle); });
    ASSERT_EQ(PageStart(), 300);
    // Moving to another cell leaves the edited one, the moment at which a pending edit would be
    // written.
    editor->Grid->SelectCell(5, 3);
    // An inserted copy of the shown byte would make this 1001.
    EXPECT_EQ(editor->Session().Doc().Size(), 1000);
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Dialog, EscapeClosesItAsTheCloseBoxDoes) {
    WhileShown([&] {
        QTest::keyClick(WidgetOf(dialog->s1), Qt::Key_Escape);
        EXPECT_FALSE(WindowOf(*dialog).isVisible());
    });
    EXPECT_TRUE(host.messages.empty());
}

} // namespace

// A large image is searched behind the window, with the same results.
class SearchBehind : public SearchDialog {
protected:
    // The body runs after the members are built, so this setting comes after anything that limits
    // does on construction.
    SearchBehind() { BackgroundLimits().readInOneGo = 1 << 30; } // files open in one go
    // Runs the event loop until the Find button is enabled again, the sign that the search has
    // ended; gives false after ten seconds.
    bool Settle() {
        return QTest::qWaitFor([this] { return dialog->Button1->Enabled(); }, 10000);
    }
    ReaderControl limits; // every search goes behind the window, 7 offsets a step
};

TEST_F(SearchBehind, AHitMovesThePageOnceTheSearchEnds) {
    Open(ImageWith(1000, {{300, needle}, {700, needle}}));
    WhileShown([&] {
        // Find returns at once here, so the checks up to Settle see a search under way, with the
        // page not yet moved.
        Find(needle);
        EXPECT_FALSE(dialog->Button1->Enabled());
        EXPECT_FALSE(WindowOf(*dialog).close());
        EXPECT_TRUE(editor->st1->ProgressShown());
        EXPECT_EQ(PageStart(), 0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(PageStart(), 300);
        EXPECT_EQ(PositionPanel(), "300");
        EXPECT_FALSE(editor->st1->ProgressShown());
    });
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SearchBehind, AMissSaysNotFoundAndKeepsThePage) {
    // The word lies on the page already shown, and Find starts 255 bytes past the page start, so
    // it counts as a miss.
    Open(ImageWith(1000, {{100, needle}}));
    WhileShown([&] {
        Find(needle);
        ASSERT_TRUE(Settle());
    });
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not found."});
    EXPECT_EQ(PageStart(), 0);
    EXPECT_EQ(ImagePosition(), 0);
}

TEST_F(SearchBehind, ClosingTheDialogsDuringASearchEndsIt) {
    // At a few offsets a step, 100,000 bytes keep the search running well past the end of the
    // script.
    Open(ImageWith(100000, {}));
    WhileShown([&] { Find(needle); });
    dialog.reset();
    // Gives any step still queued its chance to run; once the dialog is gone, none may report a
    // miss.
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.messages.empty());
}
