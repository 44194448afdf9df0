/*
 * Checks that the edit box holds text as single bytes of the code page while the Qt widget beneath
 * it takes the keys. Text is set directly or typed as key events into that widget; a typed
 * character passes through the OnKeyPress handler before it reaches the text. The handler gets the
 * key by reference and can thereby drop it.
 */
#include "platform/Edit.h"
#include "platform/qt/Widgets.h"

#include "tests/support/ScriptedHost.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Edit, TextRoundTripsEveryCodePageByte) {
    TEdit edit(nullptr);
    std::string bytes;
    // Starts at 1, so the zero byte is left out.
    for (int b = 1; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    edit.SetText(bytes);
    EXPECT_EQ(edit.Text(), bytes);
}

TEST(Edit, KeyPressSeesEachCharacterBeforeTheBox) {
    TEdit edit(nullptr);
    std::vector<std::pair<char, std::string>> seen; // the key and the text it found
    edit.BindEvent("OnKeyPress", TKeyPressEvent([&](TObject* sender, char& key) {
                       EXPECT_EQ(sender, &edit);
                       seen.emplace_back(key, edit.Text());
                   }));
    QTest::keyClick(WidgetOf(&edit), Qt::Key_A);
    // The character is given as text, and the handler must see it as the one byte E9.
    QTest::sendKeyEvent(QTest::Click, WidgetOf(&edit), Qt::Key_Eacute, QString(QChar(0xE9)),
                        Qt::NoModifier);
    QTest::keyClick(WidgetOf(&edit), Qt::Key_Return);
    QTest::keyClick(WidgetOf(&edit), Qt::Key_Shift);
    // Return reaches the handler as '\r' but adds nothing to the text; Shift alone makes no
    // character and no event.
    const std::vector<std::pair<char, std::string>> expected = {
        {'a', ""}, {'\xE9', "a"}, {'\r', "a\xE9"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(edit.Text(), "a\xE9");
}

TEST(Edit, AKeyPressSetToZeroIsDropped) {
    TEdit edit(nullptr);
    edit.BindEvent("OnKeyPress", TKeyPressEvent([](TObject*, char& key) {
                       if (key == 'x')
                           key = 0;
                   }));
    QTest::keyClicks(WidgetOf(&edit), "axb");
    EXPECT_EQ(edit.Text(), "ab");
}

TEST(Edit, AnErrorInTheHandlerIsShownAndTheKeyStillTyped) {
    TEdit edit(nullptr);
    edit.BindEvent("OnKeyPress",
                   TKeyPressEvent([](TObject*, char&) { throw Exception("handler failed"); }));
    // The host must exist before the key is sent, as it collects the message shown.
    ScriptedHost host;
    QTest::keyClicks(WidgetOf(&edit), "a");
    EXPECT_EQ(host.messages, std::vector<std::string>{"handler failed"});
    EXPECT_EQ(edit.Text(), "a");
}

TEST(Edit, HasNoLengthLimit) {
    TEdit edit(nullptr);
    edit.SetText(std::string(100000, 'z'));
    EXPECT_EQ(edit.Text().size(), 100000u);
}

} // namespace
