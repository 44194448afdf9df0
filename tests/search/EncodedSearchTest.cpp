// Edit > Search in a text encoding other than the designed code page: the typed text is looked for
// as the system's converter writes it, and a character the encoding lacks is refused.
#include "tests/search/SearchDialogFixture.h"

#include "editor/SelectionCommands.h"
#include "platform/Button.h"
#include "platform/Menu.h"
#include "platform/Settings.h"

#include <QStringEncoder>

namespace {

class EncodedSearch : public SearchDialog {
protected:
    ~EncodedSearch() override { WriteSetting("View/TextEncoding", "Windows-1252"); }
    void Choose(const char* item) {
        auto* menuItem = dynamic_cast<TMenuItem*>(editor->FindComponent(item));
        ASSERT_NE(menuItem, nullptr) << item;
        menuItem->Click();
    }
};

struct EncodedCase {
    const char* item;
    const char* converter;
    const char* typed; // in the code page
};

} // namespace

// The code page's own bytes stand first, where the designed search would stop.
TEST_F(EncodedSearch, FindsTheTypedTextAsTheEncodingWritesIt) {
    for (const EncodedCase& c : {EncodedCase{"Ebcdic0371", "IBM037", "Hello"},
                                 EncodedCase{"Utf16Le1", "UTF-16LE", "caf\xE9"},
                                 EncodedCase{"Utf81", "UTF-8", "caf\xE9 \x80"},
                                 EncodedCase{"Ibm4371", "IBM437", "caf\xE9"}}) {
        SCOPED_TRACE(c.item);
        QStringEncoder encoder(c.converter);
        const QByteArray encoded = encoder.encode(QString::fromLatin1(c.typed).replace(
            QChar(0x80), QChar(0x20AC))); // the code page's euro sign
        ASSERT_FALSE(encoder.hasError());
        Open(ImageWith(700, {{300, c.typed}, {500, encoded.toStdString()}}));
        Choose(c.item);
        WhileShown([&] { Find(c.typed); });
        EXPECT_EQ(editor->Selections().Selected().start, 500);
        EXPECT_EQ(editor->Selections().Selected().size, encoded.size());
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
        host.messages.clear();
    }
}

TEST_F(EncodedSearch, RefusesACharacterTheEncodingLacks) {
    Open(ImageWith(700, {{300, "\x80"}}));
    Choose("Iso885921");
    WhileShown([&] { Find("a\x80"); });
    ASSERT_EQ(host.messages.size(), 1U);
    EXPECT_EQ(
        host.messages[0],
        "The text holds '\x80' (U+20AC), which ISO-8859-2 cannot write. Nothing was searched.");
    EXPECT_TRUE(dialog->Button1->Enabled());
    EXPECT_EQ(editor->Selections().Selected().size, 0);
}
