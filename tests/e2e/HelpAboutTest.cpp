/*
 * Triggers the About command with a hook that collects the label captions while the box is up,
 * then checks them and the main window's product information after it. Captions are compared by
 * position, so the order of the box's components matters.
 */
#include "appinfo/AppInfo.h"
#include "editor/Form1.h"
#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/qt/MenuWidgets.h"
#include "tests/support/ScriptedHost.h"

#include <QAction>

#include <gtest/gtest.h>

TEST(HelpAbout, ShowsTheMainWindowsProductInformationModally) {
    ScriptedHost host;
    TForm1 window(nullptr);
    std::vector<std::string> texts;
    host.onModal = [&](TForm& box) {
        for (TComponent* component : box.Components())
            if (auto* label = dynamic_cast<TLabel*>(component))
                texts.push_back(label->Caption());
    };
    EXPECT_EQ(window.About->Cheia, cinci);
    ItemAction(*window.About1).trigger();

    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "Orlimo Editor");
    EXPECT_EQ(texts[6], "Product : Orlimo");
    EXPECT_EQ(texts[7], "Version : 1.0b");
    EXPECT_EQ(texts[9], "Comments : Free");
    // Showing the box moves Cheia on from the cinci checked before the trigger.
    EXPECT_EQ(window.About->Cheia, patru);
    EXPECT_EQ(window.About->StringCript, "Orlimo Editor");
    EXPECT_TRUE(host.messages.empty());
}
