// The main window as a fresh start shows it, read from the real widgets.
#include "document/Document.h"
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditorFixture.h"

#include "appinfo/AppInfo.h"
#include "platform/Button.h"
#include "platform/Menu.h"
#include "platform/Panel.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

using Startup = EditorFixture;

// The four strips fill the client area from top to bottom without a gap: 411 + 24 + 25 + 32 = 492.
// A change to one height has to be made up in another, and the tops below it move too.
TEST_F(Startup, WindowHasItsDesignedShape) {
    EXPECT_EQ(form->Caption(), "Orlimo");
    EXPECT_EQ(form->ClientWidth(), 985);
    EXPECT_EQ(form->ClientHeight(), 492);
    // The designed limits measure the window with its frame, while the widget's limits leave the
    // frame out, so the frame's size is added before comparing.
    EXPECT_EQ(WindowOf(*form).maximumWidth() + TForm::kFrameWidth, 993);
    EXPECT_EQ(WindowOf(*form).maximumHeight() + TForm::kFrameHeight, 573);
    EXPECT_EQ(WindowOf(*form).minimumWidth() + TForm::kFrameWidth, 544);
    EXPECT_EQ(WindowOf(*form).minimumHeight() + TForm::kFrameHeight, 250);
    EXPECT_EQ(WidgetOf(form->Grid)->geometry(), QRect(0, 0, 985, 411));
    EXPECT_EQ(WidgetOf(form->tr1)->geometry(), QRect(0, 411, 985, 24));
    EXPECT_EQ(WidgetOf(form->st1)->geometry(), QRect(0, 435, 985, 25));
    EXPECT_EQ(WidgetOf(form->Panel1)->geometry(), QRect(0, 460, 985, 32));
    // The buttons and the step box are placed relative to Panel1, not to the window, which is why
    // their tops are so small.
    EXPECT_EQ(WidgetOf(form->b2)->geometry(), QRect(448, 9, 75, 17));
    EXPECT_EQ(WidgetOf(form->b1)->geometry(), QRect(368, 9, 75, 17));
    EXPECT_EQ(WidgetOf(form->step1)->geometry(), QRect(48, 3, 57, 22));
    EXPECT_EQ(form->b2->Caption(), " >> ");
    EXPECT_EQ(form->b1->Caption(), " << ");
}

// The 21 columns are the position, 19 bytes and the text; the 16 rows are the heading and 15 rows
// of data. Byte headings count from 0, so column c is headed c - 1.
TEST_F(Startup, GridShowsHeadersAndEmptyCells) {
    EXPECT_EQ(form->Grid->ColCount(), 21);
    EXPECT_EQ(form->Grid->RowCount(), 16);
    EXPECT_EQ(Cell(0, 0), "Position");
    for (int c = 1; c <= 19; ++c)
        EXPECT_EQ(Cell(c, 0), std::to_string(c - 1));
    EXPECT_EQ(Cell(20, 0), "        String");
    for (int r = 1; r <= 15; ++r)
        for (int c = 0; c <= 20; ++c)
            EXPECT_EQ(Cell(c, r), "") << c << "," << r;
    EXPECT_EQ(form->Grid->ColWidth(0), 130);
    for (int c = 1; c <= 19; ++c)
        EXPECT_EQ(form->Grid->ColWidth(c), 30);
    EXPECT_EQ(form->Grid->ColWidth(20), 260);
    for (int r = 0; r <= 15; ++r)
        EXPECT_EQ(form->Grid->RowHeight(r), 24);
    // This is the size before a view has been chosen from the menu; afterwards it is 12, as
    // ViewItemsFormOneRadioGroup checks.
    EXPECT_EQ(form->Grid->FontSize(), 10);
    EXPECT_TRUE(WidgetOf(form->Grid)->font().bold());
}

// With no file open the panels show their labels without values and both save commands are
// disabled. The slider still has a range of 0 to 10, and the step is 19, one full row.
TEST_F(Startup, PanelsMenusAndSliderStartAsDesigned) {
    EXPECT_EQ(Panel(0), "File :");
    EXPECT_EQ(Panel(1), "Length :");
    EXPECT_EQ(Panel(2), "Position :");
    EXPECT_EQ(form->st1->PanelWidth(0), 500);
    EXPECT_EQ(form->st1->PanelWidth(1), 200);
    EXPECT_EQ(form->st1->PanelWidth(2), 200);
    EXPECT_FALSE(form->Sve1->Enabled());
    EXPECT_FALSE(form->SaveAs1->Enabled());
    EXPECT_TRUE(form->Open1->Enabled());
    EXPECT_TRUE(form->Hex1->Checked());
    EXPECT_FALSE(form->Dec1->Checked());
    EXPECT_FALSE(form->Char1->Checked());
    EXPECT_EQ(form->tr1->Min(), 0);
    EXPECT_EQ(form->tr1->Max(), 10);
    EXPECT_EQ(form->tr1->Position(), 0);
    EXPECT_EQ(form->step1->Value(), 19);
    EXPECT_TRUE(form->Session().Name().Empty());
    EXPECT_EQ(form->Session().Doc().Size(), 0);
    EXPECT_FALSE(form->State().EditPending);
}

// The captions' words as a screen reader reads them, which is what the window shows: the "&" that
// marks a mnemonic letter is drawn as that letter underlined, never as itself.
TEST_F(Startup, MenuBarHoldsTheDesignedCommands) {
    QStringList captions;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&MenuBar(*form->MyMenu));
    // The query gives null for an object without an accessible interface, and the loop below would
    // dereference it.
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* top = bar->child(i);
        captions << top->text(QAccessible::Name) + ":";
        // A bar entry may hold its menu as a single child, with the items one level further down,
        // or hold the items directly. Both shapes are accepted.
        QAccessibleInterface* menu = top->childCount() == 1 ? top->child(0) : top;
        for (int j = 0; j < menu->childCount(); ++j) {
            QAccessibleInterface* item = menu->child(j);
            // A separator is recognised by its role and written as "-", so that its place in the
            // order is checked too. The loop does not go into submenus; an item that has one
            // appears by its own caption alone.
            captions << (item->role() == QAccessible::Separator ? QString("-")
                                                                : item->text(QAccessible::Name));
        }
    }
    // The order counts as well as the words: adding, moving or renaming a menu item means changing
    // this text. A colon marks the captions of the bar itself.
    EXPECT_EQ(captions.join("|").toStdString(),
              "File:|Open|Open Recent|Save|Save As|Compare With...|-|Export Bookmarks...|Import "
              "Bookmarks...|-|Exit|"
              "Edit:|Undo|Redo|-|Copy|Paste|Copy As|Paste Bytes|"
              "Select All|Checksums of Selection|Statistics of Selection|-|"
              "Insert Mode|Insert Bytes...|"
              "Delete|-|Search|"
              "Find Bytes...|Find and Replace...|Find Next|Find Previous|-|"
              "Go to Offset...|-|Add Bookmark...|Next Bookmark|Previous Bookmark|"
              "View:|Hex|Dec|Char|-|Bytes per Row|Group Bytes|Text "
              "Encoding|-|Inspector|Bookmarks|Overview|Strings...|"
              "Next Difference|Previous Difference|"
              "Help:|Help Orlimo|-|About");
}

// Each menu and each item has a letter of its own, which Alt with it (or, in an open menu, the
// letter alone) chooses.
TEST_F(Startup, MenusAndItemsCarryMnemonicsOfTheirOwn) {
    QStringList keys;
    // Gives the shortcut that Qt derives from the letter after "&", such as Alt+F. An action
    // without a marked letter gives an empty string, which the check further down looks for;
    // separators are left out because they have no text.
    auto mnemonics = [](const QList<QAction*>& actions) {
        QStringList letters;
        for (QAction* action : actions)
            if (!action->isSeparator())
                letters << QKeySequence::mnemonic(action->text()).toString();
        return letters;
    };
    const QList<QAction*> tops = MenuBar(*form->MyMenu).actions();
    EXPECT_EQ(mnemonics(tops).join(" ").toStdString(), "Alt+F Alt+E Alt+V Alt+H");
    for (QAction* top : tops) {
        const QStringList letters = mnemonics(top->menu()->actions());
        EXPECT_FALSE(letters.contains(QString())) << top->text().toStdString();
        // The set drops duplicates, so it has the list's size only if no letter occurs twice. Each
        // menu is checked by itself: the same letter may be used again in another menu.
        EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
            << top->text().toStdString();
    }
}

// The "-" stays readable as the item's caption, while the action behind it becomes a true
// separator with no text. An ordinary caption keeps its "&".
TEST_F(Startup, SeparatorsKeepTheirCaptionButShowOnlyALine) {
    EXPECT_EQ(form->N1->Caption(), "-");
    EXPECT_TRUE(ItemAction(*form->N1).isSeparator());
    EXPECT_TRUE(ItemAction(*form->N1).text().isEmpty());
    EXPECT_EQ(form->Open1->Caption(), "&Open");
}

TEST_F(Startup, StatusPanelsKeepTheirWidthsInANarrowWindow) {
    // The minimum width is below the 900 pixels that the three panels need, so a layout free to
    // squeeze them would do so here.
    WindowOf(*form).resize(WindowOf(*form).minimumWidth(), WindowOf(*form).height());
    // Lets the layout take in the new size before the geometry is read.
    QApplication::processEvents();
    const auto panels = WidgetOf(form->st1)->Panels();
    ASSERT_EQ(panels.size(), 5); // the designed three, the cursor's place and the typing mode
    EXPECT_EQ(panels[0]->geometry().width(), 500);
    // QRect's right() is the last pixel inside the rectangle, so adding 3 means a gap of two
    // pixels between the panels.
    EXPECT_EQ(panels[1]->geometry().left(), panels[0]->geometry().right() + 3);
    EXPECT_EQ(panels[1]->geometry().width(), 200);
    EXPECT_EQ(panels[2]->geometry().width(), 200);
}

TEST_F(Startup, ControlsCarryTheirDesignedNames) {
    for (const char* name : {"Grid", "tr1", "st1", "Panel1", "b1", "b2", "step1"}) {
        // The search goes through all descendants, so b1, b2 and step1 are found inside Panel1 as
        // well.
        auto* widget = WindowOf(*form).findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->objectName().toStdString(), name);
    }
}

// Choosing one view must clear the other, in both directions.
TEST_F(Startup, ViewItemsFormOneRadioGroup) {
    form->Dec1->Click();
    EXPECT_TRUE(form->Dec1->Checked());
    EXPECT_FALSE(form->Hex1->Checked());
    form->Hex1->Click();
    EXPECT_TRUE(form->Hex1->Checked());
    EXPECT_FALSE(form->Dec1->Checked());
    EXPECT_EQ(form->Grid->FontSize(), 12);
}

TEST_F(Startup, HelpAnswersWithItsMessage) {
    form->HelpOrlimo1->Click();
    // Stops the test here if there is no message, as the next line reads the first element.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "No help now, please try again later.");
    EXPECT_EQ(host.lastCaption, "Orlimo");
}

// Nothing was opened or edited, so there is nothing to ask about. The flag is read straight after
// the click, so Closed has to be emitted during it.
TEST_F(Startup, ExitClosesWithoutAQuestion) {
    bool closed = false;
    QObject::connect(&WindowOf(*form), &FormWindow::Closed, [&] { closed = true; });
    form->Exit1->Click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(WindowOf(*form).isVisible());
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(Startup, StepPanelGroundIsSeeThroughOnNewerSystems) {
    // The see-through ground depends on the system's major version being above 4; the checks below
    // mean nothing otherwise.
    ASSERT_GT(form->About->OSVersionInfo.dwMajorVersion, 4u);
    EXPECT_TRUE(form->TransparentColor());
    // A window's mask is the part of it that exists on screen: points outside it are neither drawn
    // nor clickable. The mask is in window coordinates, so each point is mapped from its widget
    // first.
    const QRegion shape = WindowOf(*form).mask();
    const QPoint panel = WidgetOf(form->Panel1)->mapTo(&WindowOf(*form), QPoint(0, 0));
    EXPECT_FALSE(shape.contains(panel + QPoint(5, 5))); // the panel's ground
    // Between the step box, which ends at 105, and the " << " button, which starts at 368, there
    // is only ground.
    EXPECT_FALSE(shape.contains(panel + QPoint(300, 20)));
    EXPECT_TRUE(shape.contains(panel + QPoint(450, 12))); // the " >> " button
    EXPECT_TRUE(shape.contains(panel + QPoint(60, 10)));  // the spin edit
    EXPECT_TRUE(shape.contains(WidgetOf(form->Grid)->mapTo(&WindowOf(*form), QPoint(10, 10))));
    EXPECT_TRUE(shape.contains(WidgetOf(form->st1)->mapTo(&WindowOf(*form), QPoint(10, 10))));
}

TEST_F(Startup, OlderSystemsPaintThePanel) {
    // The fixture has already created the form with transparency on. It is turned off before
    // FormCreate runs again, so the check shows that version 4 does not turn it back on.
    form->SetTransparentColor(false);
    form->About->OSVersionInfo.dwMajorVersion = 4;
    form->FormCreate(form.get());
    EXPECT_FALSE(form->TransparentColor());
    // An empty mask is how Qt reports a window without one, which is shown whole.
    EXPECT_TRUE(WindowOf(*form).mask().isEmpty());
}

// The task bar and the window switcher each ask for their own size; every installed size is drawn
// for it, none scaled from another.
TEST_F(Startup, WindowIconHoldsEveryInstalledSize) {
    // The list names the sizes the icon really holds, so a size that would only be scaled from
    // another is reported as missing.
    const QList<QSize> sizes = WindowOf(*form).windowIcon().availableSizes();
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}
