// The standard keys on the designed commands, shown beside their captions, and the keys that
// close the search window and the About box.
#include "editor/Form1.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/Widgets.h"
#include "search/Form2.h"
#include "tests/support/EditingFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

// item is a function because the rows are built before any test has a form; the test calls it with
// its own fixture's form.
struct CommandKey {
    const char* name;
    std::function<TMenuItem*(TForm1&)> item;
    const char* shown; // as the menu shows it beside the caption
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandKey; a failing row is then reported by its name.
void PrintTo(const CommandKey& c, std::ostream* os) {
    *os << c.name;
}

class MenuKey : public EditingFixture, public testing::WithParamInterface<CommandKey> {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        OpenBytes("bytes");
        // What the commands ask is answered by cancelling.
        host.openReplies.push_back(std::nullopt);
        // All three queues are filled for every row, though a row chooses only one command, so the
        // same set-up serves them all.
        host.saveReplies.push_back(std::nullopt);
        host.inputReplies.push_back(std::nullopt);
    }
};

} // namespace

TEST_P(MenuKey, ChoosesItsCommand) {
    const CommandKey& c = GetParam();
    TMenuItem& item = *c.item(*form);
    // The text and the key are checked apart: this is the wording a user reads, the next check the
    // combination itself, such as Ctrl+Shift with S for SaveAs.
    EXPECT_EQ(ItemAction(item).shortcut().toString(QKeySequence::NativeText).toStdString(),
              c.shown);
    EXPECT_EQ(ItemAction(item).shortcut(), QKeySequence(c.key | c.modifiers));
    // The spy has to be connected before the key is sent. The key goes to the grid, not to the
    // menu, so the shortcut must work from there. A count of 0 would also come from two actions
    // sharing the key, since Qt then triggers neither.
    QSignalSpy chosen(&ItemAction(item), &QAction::triggered);
    QTest::keyClick(WidgetOf(form->Grid), c.key, c.modifiers);
    EXPECT_EQ(chosen.count(), 1);
}

// The last argument turns each name into the end of a test's name, as in
// Designed/MenuKey.ChoosesItsCommand/SaveAs, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Designed, MenuKey,
    testing::Values(CommandKey{"Open", [](TForm1& f) { return f.Open1; }, "Ctrl+O", Qt::Key_O,
                               Qt::ControlModifier},
                    CommandKey{"Save", [](TForm1& f) { return f.Sve1; }, "Ctrl+S", Qt::Key_S,
                               Qt::ControlModifier},
                    CommandKey{"SaveAs", [](TForm1& f) { return f.SaveAs1; }, "Ctrl+Shift+S",
                               Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
                    CommandKey{"Exit", [](TForm1& f) { return f.Exit1; }, "Ctrl+Q", Qt::Key_Q,
                               Qt::ControlModifier},
                    CommandKey{"Search", [](TForm1& f) { return f.Search1; }, "Ctrl+F", Qt::Key_F,
                               Qt::ControlModifier},
                    CommandKey{"HelpOrlimo", [](TForm1& f) { return f.HelpOrlimo1; }, "F1",
                               Qt::Key_F1, Qt::NoModifier},
                    CommandKey{"GoToOffset", [](TForm1& f) { return f.GoToOffset1; }, "Ctrl+G",
                               Qt::Key_G, Qt::ControlModifier},
                    CommandKey{"Hex", [](TForm1& f) { return f.Hex1; }, "Ctrl+1", Qt::Key_1,
                               Qt::ControlModifier},
                    CommandKey{"Dec", [](TForm1& f) { return f.Dec1; }, "Ctrl+2", Qt::Key_2,
                               Qt::ControlModifier},
                    CommandKey{"Char", [](TForm1& f) { return f.Char1; }, "Ctrl+3", Qt::Key_3,
                               Qt::ControlModifier}),
    [](const auto& info) { return std::string(info.param.name); });

using CommandKeys = EditingFixture;

// The in-place editor keeps the usual text keys; the cell clipboard stays with Edit's items.
TEST_F(CommandKeys, CopyAndPasteKeepNoKeys) {
    OpenBytes("bytes");
    // shortcuts() is the whole list, so an alternative key would be noticed as well as the main
    // one.
    EXPECT_TRUE(ItemAction(*form->Copy1).shortcuts().isEmpty());
    EXPECT_TRUE(ItemAction(*form->Paste1).shortcuts().isEmpty());
    TypeInto(1, 1, "41");
    QSignalSpy copied(&ItemAction(*form->Copy1), &QAction::triggered);
    // After the typing, the key goes to whichever widget holds the focus, and the menu's Copy must
    // not take it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied.count(), 0);
    // Chosen directly, the same item does fill the cell clipboard, with the 41 just typed.
    form->Copy1->Click();
    EXPECT_EQ(form->State().CellClipboard, "41");
}

namespace {

struct CloseKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closesAbout;
    bool closesSearch; // while Find is enabled
};

void PrintTo(const CloseKey& c, std::ostream* os) {
    *os << c.name;
}

class WindowKey : public EditingFixture, public testing::WithParamInterface<CloseKey> {};

} // namespace

TEST_P(WindowKey, ClosesTheAboutBox) {
    const CloseKey& c = GetParam();
    // Starting from true, a row that expects closing fails if the box is never shown.
    bool visibleAfter = true;
    // The key is sent and the visibility read while the box is up, inside the Click below; the
    // locals captured by reference outlive that call.
    host.onModal = [&](TForm& box) {
        QTest::keyClick(&WindowOf(box), c.key, c.modifiers);
        visibleAfter = WindowOf(box).isVisible();
    };
    form->About1->Click();
    EXPECT_EQ(visibleAfter, !c.closesAbout);
}

TEST_P(WindowKey, ClosesTheSearchWindowOnlyWhileFindIsEnabled) {
    const CloseKey& c = GetParam();
    TForm2 search(nullptr);
    search.Attach(*form);
    // Starting from false, every row fails if the hook never runs, as all of them expect the
    // window to stay open at first.
    bool visibleWhileSearching = false;
    bool visibleAfter = true;
    host.onModal = [&](TForm&) {
        // Each row sends its key twice: with Find disabled nothing may close the window, not even
        // Escape; with Find enabled again only the rows marked closesSearch may. The second key
        // goes to the button itself, so Return and Space are tried where they could press it.
        search.Button1->SetEnabled(false);
        QTest::keyClick(WidgetOf(search.s1), c.key, c.modifiers);
        visibleWhileSearching = WindowOf(search).isVisible();
        search.Button1->SetEnabled(true);
        QTest::keyClick(WidgetOf(search.Button1), c.key, c.modifiers);
        visibleAfter = WindowOf(search).isVisible();
    };
    form->Search1->Click();
    EXPECT_TRUE(visibleWhileSearching);
    EXPECT_EQ(visibleAfter, !c.closesSearch);
}

// Qt reports the keypad's Enter as a key of its own, hence its row beside Return. ShiftEscape
// shows that a modifier makes Escape a different key, which closes neither window.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowKey,
    testing::Values(CloseKey{"Escape", Qt::Key_Escape, Qt::NoModifier, true, true},
                    CloseKey{"Return", Qt::Key_Return, Qt::NoModifier, true, false},
                    CloseKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true, false},
                    CloseKey{"ShiftEscape", Qt::Key_Escape, Qt::ShiftModifier, false, false},
                    CloseKey{"Space", Qt::Key_Space, Qt::NoModifier, false, false}),
    [](const auto& info) { return std::string(info.param.name); });
