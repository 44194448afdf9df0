// A menu item's ShortCut: one key text or a list, and a text that names no key refused.
#include "platform/Exceptions.h"
#include "platform/Menu.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

TPropValue Text(const std::string& text) {
    TPropValue value;
    value.kind = TPropValue::Kind::Text;
    value.text = text;
    return value;
}

TEST(MenuShortCut, TakesOneKeyOrAList) {
    TMenuItem one(nullptr);
    one.ApplyProperties({{"ShortCut", Text("Ctrl+Shift+S")}});
    EXPECT_EQ(one.ShortCut(), "Ctrl+Shift+S");
    TPropValue list;
    list.kind = TPropValue::Kind::List;
    list.items = {Text("Ctrl+Shift+Z"), Text("Ctrl+Y")};
    TMenuItem two(nullptr);
    two.ApplyProperties({{"ShortCut", list}});
    EXPECT_EQ(two.ShortCut(), "Ctrl+Shift+Z") << "the first is the one shown";
    EXPECT_EQ(two.Action().shortcuts().size(), 2);
}

TEST(MenuShortCut, RefusesATextThatNamesNoKey) {
    for (const char* text : {"Ctrl+Bogus", "", "Ctrl+O, Ctrl+P", "ctrl+o"}) {
        TMenuItem item(nullptr);
        try {
            item.ApplyProperties({{"ShortCut", Text(text)}});
            ADD_FAILURE() << text << " was taken";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "ShortCut: '" + std::string(text) + "' is not a key");
        }
    }
}

} // namespace
