// Menu items take their keys from the description, as key texts.
#include "platform/Menu.h"
#include "platform/qt/MenuWidgets.h"
#include "storage/Exceptions.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {
// Builds a property value of kind Text, the form in which both tests pass key texts.
TPropValue Text(const char* text) {
    TPropValue v;
    v.kind = TPropValue::Kind::Text;
    v.text = text;
    return v;
}
} // namespace

TEST(MenuShortCut, TheShortCutComesFirstAndTheSecondaryOnesAfterIt) {
    TMenuItem item(nullptr);
    TPropValue secondary;
    secondary.kind = TPropValue::Kind::List;
    secondary.items = {Text("Ctrl+Y"), Text("Alt+Backspace")};
    // SecondaryShortCuts is listed first here, yet Ctrl+Shift+Z must lead the result: QAction
    // treats the first shortcut as the primary one.
    item.ApplyProperties({{"SecondaryShortCuts", secondary}, {"ShortCut", Text("Ctrl+Shift+Z")}});
    EXPECT_EQ(ItemAction(item).shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::ALT | Qt::Key_Backspace)}));
}

TEST(MenuShortCut, ATextThatIsNoKeyIsRefusedWithIt) {
    // An unknown key name, an empty text, and two key presses in a row, which Qt's own key
    // sequences would accept but a menu item's ShortCut does not.
    for (const char* bad : {"Ctrl+Banana", "", "Ctrl+Z, Ctrl+X"}) {
        TMenuItem item(nullptr);
        try {
            item.ApplyProperties({{"ShortCut", Text(bad)}});
            // Records the failure without leaving the test, so the remaining texts are still
            // tried.
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            // The reader's error names the item (unnamed here) and the property.
            EXPECT_EQ(std::string(e.what()),
                      std::string("Error reading .ShortCut: Invalid ShortCut ") + bad);
        }
    }
}
