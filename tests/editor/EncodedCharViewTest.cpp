// Char view in a chosen text encoding: each byte cell shows what the system's own conversion reads
// there, keeps the code page's text beneath, and takes a typed character as the encoding writes it.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "document/Document.h"
#include "platform/Menu.h"
#include "platform/Settings.h"
#include "platform/StringGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace {

// Opens known bytes, switches the grid to char view, picks an encoding from the menu and compares
// three things: what a cell shows, the cell's own text and the byte in the document. Shown reads
// the first from the grid's model, while TypeChars goes through the real cell editor, so that a
// typed character takes the whole way from key event to document. Qt's own converters supply the
// expected values for the single-byte encodings.
constexpr char16_t kContinues = TStringGrid::ContinuationMark;
// Shown for a byte that the encoding cannot read, where Qt's decoder gives U+FFFD.
constexpr char16_t kNoCharacter = 0x1A;

class EncodedCharView : public EditingFixture {
protected:
    // Puts the setting back so that no test starts in an encoding left by another; the last test
    // counts on Windows-1252 without choosing it.
    void TearDown() override {
        WriteSetting("View/TextEncoding", "Windows-1252");
        EditingFixture::TearDown();
    }
    // What the byte cell shows.
    QString Shown(int col, int row) const {
        // The model counts from 0 and leaves out the fixed row and column: cell (1, 1) is index
        // (0, 0).
        const QAbstractItemModel* model = WidgetOf(form->Grid)->model();
        return model->data(model->index(row - 1, col - 1)).toString();
    }
    // Opens the cell's editor with F2 and types text in place of what it holds, as a keyboard
    // of any layout sends it; then leaves the cell to the right.
    void TypeChars(int col, int row, const QString& text) {
        Select(col, row);
        WidgetOf(form->Grid)->setFocus();
        QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        for (const QChar c : text) {
            // The character travels as the event's text with no key code, so "ж" or "€" needs no
            // matching keyboard layout.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
        QTest::keyClick(editor, Qt::Key_Tab);
        QApplication::processEvents();
    }
};

struct CharViewCase {
    const char* item;
    const char* converter;
};

class EachCharViewEncoding : public EncodedCharView,
                             public testing::WithParamInterface<CharViewCase> {};

} // namespace

TEST_P(EachCharViewEncoding, EachByteCellShowsWhatTheSystemReadsThere) {
    const CharViewCase& c = GetParam();
    OpenBytes(Counting(256));
    ChooseMode(TDisplayMode::Char);
    Choose(c.item);
    // A row holds 19 bytes: offset 20 is column 2 of row 2, and the last, 255, is column 9 of row
    // 14.
    for (int offset = 0; offset < 285 && offset < 256; ++offset) {
        const int col = 1 + offset % 19;
        const int row = 1 + offset / 19;
        const char byte = static_cast<char>(offset);
        // A new decoder for each byte, so that nothing carries over from the byte before.
        QStringDecoder decoder(c.converter);
        const QString read = decoder.decode(QByteArrayView(&byte, 1));
        const QString expected = read == QChar(0xFFFD) ? QString(QChar(kNoCharacter)) : read;
        EXPECT_EQ(Shown(col, row), expected) << c.converter << " byte " << offset;
        // The cell's own text stays the code page's, for Copy and a screen reader.
        EXPECT_EQ(Cell(col, row), std::string(1, byte));
    }
}

// Both encodings use one byte per character, which is why decoding bytes singly gives the right
// expectation. UTF-8 needs the separate test below.
INSTANTIATE_TEST_SUITE_P(SingleByte, EachCharViewEncoding,
                         testing::Values(CharViewCase{"Koi8r1", "KOI8-R"},
                                         CharViewCase{"Ebcdic0371", "IBM037"}));

// C3 A9 fills two cells, the character in the first and the continuation mark in the second; 80
// has no lead byte and is invalid, yet "A" after it still reads. The literal is split because
// "\x80A" would be taken as one escape.
TEST_F(EncodedCharView, ACharacterOfSeveralBytesShowsAtItsFirstAndAnInvalidByteAsTheDot) {
    // "é" in UTF-8, a lone continuation byte, "A".
    OpenBytes("\xC3\xA9\x80"
              "A");
    ChooseMode(TDisplayMode::Char);
    Choose("Utf81");
    EXPECT_EQ(Shown(1, 1), QString::fromUtf8("é"));
    EXPECT_EQ(Shown(2, 1), QString(QChar(kContinues)));
    EXPECT_EQ(Shown(3, 1), QString(QChar(kNoCharacter)));
    EXPECT_EQ(Shown(4, 1), "A");
    // Leaving the encoding gives back the designed cells.
    Choose("Windows12521");
    EXPECT_EQ(Shown(1, 1), QString::fromUtf8("Ã"));
    EXPECT_EQ(Shown(2, 1), QString::fromUtf8("©"));
}

// Opening the editor on a shown character and leaving it untouched must not count as typing: no
// byte changes and there is nothing to undo.
TEST_F(EncodedCharView, ShownCharactersWriteNothingByThemselves) {
    OpenBytes("\xC1\xC2\xC3");
    ChooseMode(TDisplayMode::Char);
    Choose("Koi8r1");
    Select(1, 1);
    WidgetOf(form->Grid)->setFocus();
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F2);
    Select(2, 1);
    Select(3, 1);
    EXPECT_EQ(form->Session().Doc().Size(), 3);
    EXPECT_EQ(Byte(0), 0xC1);
    EXPECT_EQ(Byte(1), 0xC2);
    EXPECT_FALSE(form->Session().Doc().CanUndo());
}

TEST_F(EncodedCharView, ATypedCharacterIsWrittenAsTheEncodingWritesIt) {
    OpenBytes("....");
    ChooseMode(TDisplayMode::Char);
    Choose("Koi8r1");
    const QString letter = QString::fromUtf8("ж");
    TypeChars(1, 1, letter);
    const QByteArray koi8 = QStringEncoder("KOI8-R").encode(letter);
    ASSERT_EQ(koi8.size(), 1);
    EXPECT_EQ(Byte(0), static_cast<uint8_t>(koi8[0]));
    EXPECT_EQ(Shown(1, 1), letter);
    EXPECT_TRUE(host.messages.empty());
    Choose("Ebcdic0371");
    // EBCDIC writes "A" as C1, where the code page would write 41, so the byte tells which of them
    // was used.
    TypeChars(2, 1, "A");
    EXPECT_EQ(Byte(1), 0xC1);
}

// The messages quote the character as its code page byte, 80 for "€" and E9 for "é", and add the
// code point.
TEST_F(EncodedCharView, ACharacterTheEncodingCannotWriteInOneByteIsRefused) {
    struct Case {
        const char* item;
        const char* typed;
        const char* message;
    } cases[] = {
        {"Koi8r1", "€", "KOI8-R cannot write '\x80' (U+20AC). Nothing was written."},
        {"Utf81", "é",
         "UTF-8 writes '\xE9' (U+00E9) in 2 bytes, and a cell holds one. Nothing was written."},
    };
    for (const Case& c : cases) {
        OpenBytes("....");
        ChooseMode(TDisplayMode::Char);
        Choose(c.item);
        host.messages.clear();
        TypeChars(1, 1, QString::fromUtf8(c.typed));
        ASSERT_EQ(host.messages.size(), 1U) << c.item;
        EXPECT_EQ(host.messages[0], c.message);
        EXPECT_EQ(Byte(0), '.') << c.item;
        EXPECT_FALSE(form->Session().Doc().CanUndo()) << c.item;
        // Moving on after the refusal must not write the rejected text either.
        Select(3, 1);
        EXPECT_EQ(Byte(0), '.') << c.item;
    }
}

TEST_F(EncodedCharView, TheDesignedCodePageKeepsTheDesignedCells) {
    OpenBytes("\xC1\x80\x01");
    ChooseMode(TDisplayMode::Char);
    EXPECT_EQ(Shown(1, 1), QString::fromUtf8("Á"));
    EXPECT_EQ(Shown(2, 1), QString::fromUtf8("€"));
    TypeChars(3, 1, QString::fromUtf8("é"));
    EXPECT_EQ(Byte(2), 0xE9);
}
