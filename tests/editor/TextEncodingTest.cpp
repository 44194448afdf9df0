// View > Text Encoding: the String column against the system's own conversion of the same bytes,
// with characters of several bytes, bytes that are no part of one, characters cut short, and
// UTF-16's surrogate pairs split across rows and pages.
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "platform/Menu.h"
#include "platform/Settings.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "storage/BackgroundLimits.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>
#include <ostream>
#include <random>
#include <utility>

namespace {

// Stands in each cell of the String column whose byte belongs to a character begun earlier, so a
// row keeps one mark per byte. Tests strip it from what is shown to get back the plain text.
constexpr char16_t kContinues = TStringGrid::ContinuationMark;
// What the column shows for a byte that reads as no character. Qt's decoders answer U+FFFD there,
// so expectations taken from Qt have to be translated to this mark.
constexpr char16_t kNoCharacter = 0x1A;

class TextEncoding : public EditingFixture {
protected:
    // The choices of encoding and row width are kept in the settings and would reach the form of
    // the next test. Both go back to the values that tests without a choice of their own count on,
    // such as column 20 being the String column after 19 byte columns.
    void TearDown() override {
        WriteSetting("View/TextEncoding", "Windows-1252");
        WriteSetting("View/BytesPerRow", "19");
        EditingFixture::TearDown();
    }
    // What the String column of row shows.
    QString Shown(int row) const {
        // Grid rows count from 1 and model rows from 0. The String column is the last one, so
        // taking it from the column count works for rows of 8, 16 or 19 bytes alike.
        const QAbstractItemModel* model = WidgetOf(form->Grid)->model();
        return model->data(model->index(row - 1, model->columnCount() - 1)).toString();
    }
    QString Told(int row) const {
        // Reads the same cell as Shown, but the text meant for assistive technology, which puts
        // into words what the marks only draw.
        const QAbstractItemModel* model = WidgetOf(form->Grid)->model();
        return model->data(model->index(row - 1, model->columnCount() - 1), Qt::AccessibleTextRole)
            .toString();
    }
};

// Pairs the component name that Choose takes with the name under which Qt finds the converter for
// the same encoding.
struct SingleByteCase {
    const char* item;
    const char* converter;
};

// GoogleTest finds this by the argument's type and prints the item's name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const SingleByteCase& c, std::ostream* os) {
    *os << c.item;
}

class EachSingleByteEncoding : public TextEncoding,
                               public testing::WithParamInterface<SingleByteCase> {};

} // namespace

TEST_P(EachSingleByteEncoding, ShowsEachByteAsTheSystemReadsIt) {
    const SingleByteCase& c = GetParam();
    OpenBytes(Counting(256));
    Choose("Row16");
    Choose(c.item);
    // The byte expected at a cell follows from its place: row 3, column offset 1 is 2 * 16 + 1 =
    // 33. This relies on Counting giving each offset its own number as the byte.
    for (int row = 1; row <= 15; ++row) {
        QString expected;
        for (int col = 0; col < 16; ++col) {
            const char byte = static_cast<char>((row - 1) * 16 + col);
            // A fresh decoder for each byte keeps state left by one byte from colouring the next.
            QStringDecoder decoder(c.converter);
            const QString read = decoder.decode(QByteArrayView(&byte, 1));
            // One byte has to give exactly one UTF-16 unit, or the expected row would no longer
            // line up with the cells. The message names the converter and byte, as the loop would
            // otherwise hide which one failed.
            ASSERT_EQ(read.size(), 1) << c.converter << " byte " << (row - 1) * 16 + col;
            expected += read == QChar(0xFFFD) ? QChar(kNoCharacter) : read;
        }
        EXPECT_EQ(Shown(row), expected) << "row " << row;
    }
}

// The cases are named after the menu item because GoogleTest allows only letters, digits and
// underscores in such names, and converter names like ISO-8859-1 hold hyphens.
INSTANTIATE_TEST_SUITE_P(Table, EachSingleByteEncoding,
                         testing::Values(SingleByteCase{"Iso885911", "ISO-8859-1"},
                                         SingleByteCase{"Iso885921", "ISO-8859-2"},
                                         SingleByteCase{"Iso8859151", "ISO-8859-15"},
                                         SingleByteCase{"Koi8r1", "KOI8-R"},
                                         SingleByteCase{"Ibm4371", "IBM437"},
                                         SingleByteCase{"Ibm8501", "IBM850"},
                                         SingleByteCase{"Ebcdic0371", "IBM037"},
                                         SingleByteCase{"Ebcdic10471", "IBM1047"}),
                         [](const auto& info) { return std::string(info.param.item); });

TEST_F(TextEncoding, EbcdicAndDosReadAsTheirMachinesWrote) {
    // In EBCDIC the letters lie elsewhere than in ASCII: 0xC1 is A, 0x81 is a, 0xF0 is the digit 0
    // and 0x4B the full stop. Reading these bytes as Latin text would give nothing similar.
    OpenBytes("\xC1\xC2\x81\xF0\x4B");
    Choose("Ebcdic0371");
    EXPECT_EQ(Shown(1), QString("ABa0."));
    OpenBytes("\xC9\xCD\xBB\xB0");
    Choose("Ibm4371");
    EXPECT_EQ(Shown(1), QString::fromUtf8("╔═╗░"));
}

TEST_F(TextEncoding, Utf8ShowsACharacterAtItsFirstByte) {
    // A, é, €, a lead byte without its continuation, then a character cut short by the end.
    OpenBytes("A\xC3\xA9\xE2\x82\xAC\xE2"
              "A\xF0\x9F");
    Choose("Utf81");
    // Ten bytes give ten marks. The lone 0xE2 costs only itself, so the A after it still reads,
    // while 0xF0 0x9F at the end give one mark for each of the two bytes.
    const QString expected = QString("A") + QChar(0xE9) + QChar(kContinues) + QChar(0x20AC) +
                             QChar(kContinues) + QChar(kContinues) + QChar(kNoCharacter) + "A" +
                             QChar(kNoCharacter) + QChar(kNoCharacter);
    EXPECT_EQ(Shown(1).toUcs4(), expected.toUcs4());
    // The first six places are the well-formed part, 1 + 2 + 3 bytes for A, é and €. With the
    // continuation marks gone, it has to equal what Qt reads from those six bytes.
    QString valid = Shown(1).left(6);
    valid.remove(QChar(kContinues));
    EXPECT_EQ(valid, QStringDecoder(QStringConverter::Utf8)("A\xC3\xA9\xE2\x82\xAC"));
    // The mark alone says nothing to a screen reader, so the accessible text must say that a
    // character continues.
    EXPECT_TRUE(Told(1).contains("continues"));
}

TEST_F(TextEncoding, ShiftJisMarksTheSecondByteOfAWideCharacter) {
    // The literal is split after 0xFA because a hex escape takes in every hex digit that follows,
    // and A is one. 0xB1 is a character by itself, while 0x93 leads a pair with 0xFA.
    OpenBytes("\xB1\x93\xFA"
              "A"); // half-width ｱ, 日, A
    Choose("ShiftJis1");
    EXPECT_EQ(Shown(1), QString::fromUtf8("ｱ日") + QChar(kContinues) + "A");
    EXPECT_EQ(Shown(1).remove(QChar(kContinues)), QStringDecoder("Shift_JIS")
                                                      .decode(QByteArray("\xB1\x93\xFA"
                                                                         "A")));
}

TEST_F(TextEncoding, Utf16SurrogatePairsGoOnAcrossRowsButNotAcrossPages) {
    // U+1F600 at offsets 6 to 9: its first half ends row 1 of 8 bytes, its second begins row 2.
    OpenBytes(std::string("a\0b\0c\0\x3D\xD8\x00\xDE"
                          "d\0",
                          12));
    Choose("Row8");
    Choose("Utf16Le1");
    // The pair is the units 0xD83D and 0xDE00, stored low byte first. The whole character stands
    // at offset 6, though two of its four bytes are on the next row, so reading has to look past
    // the row's end.
    EXPECT_EQ(Shown(1), QString("a") + QChar(kContinues) + "b" + QChar(kContinues) + "c" +
                            QChar(kContinues) + QString::fromUcs4(U"\U0001F600", 1) +
                            QChar(kContinues));
    // Offsets 8 and 9 hold the second half of the character already shown in row 1, so both are
    // continuations here and not unreadable bytes.
    EXPECT_EQ(Shown(2), QString(QChar(kContinues)) + QChar(kContinues) + "d" + QChar(kContinues));
    // A page that begins with the pair's second half cannot read it.
    form->tr1->SetPosition(8);
    // Lets the events that the slider's move has queued run before the cells are read.
    QApplication::processEvents();
    // The page now starts with 0xDE00, a second half with no first half before it on the page.
    // Each of its two bytes is marked as no character, and reading recovers at the next unit, the
    // d.
    EXPECT_EQ(Shown(1).left(2), QString(QChar(kNoCharacter)) + QChar(kNoCharacter));
    EXPECT_EQ(Shown(1).mid(2, 1), "d");
}

TEST_F(TextEncoding, TheChoiceIsKeptAndNamedInTheCaption) {
    Choose("Koi8r1");
    EXPECT_EQ(form->Caption(), "Orlimo - KOI8-R");
    // The old form is destroyed before the new one is built, so the new one can know the choice
    // only from the settings.
    form.reset();
    form = std::make_unique<TForm1>(nullptr);
    WindowOf(*form).show();
    EXPECT_TRUE(dynamic_cast<TMenuItem*>(form->FindComponent("Koi8r1"))->Checked());
    OpenBytes("\xC1\xC2");
    EXPECT_EQ(Shown(1), QString::fromUtf8("аб"));
    Choose("Windows12521");
    // The default code page is the one encoding that the caption does not name.
    EXPECT_EQ(form->Caption(), "Orlimo");
    EXPECT_EQ(Shown(1), "  "); // the designed column: a blank for each byte above 127
}

TEST_F(TextEncoding, Utf8ReadsAsTheSystemReadsItOnRandomTexts) {
    // The seed is fixed so that a failing round comes back with the same text on every run.
    std::mt19937 random(11);
    Choose("Row16");
    Choose("Utf81");
    for (int round = 0; round < 20; ++round) {
        QString text;
        // A character takes at most four bytes in UTF-8, so a text ends between 200 and 203 bytes.
        // That stays within the 15 rows of 16 bytes, 240 in all, that are read below.
        while (text.toUtf8().size() < 200) {
            const char32_t point = std::uniform_int_distribution<char32_t>(0x20, 0x10FFFF)(random);
            // Values from 0xD800 to 0xDFFF are halves of UTF-16 pairs and no characters, and UTF-8
            // has no valid form for them.
            if (point < 0xD800 || point > 0xDFFF)
                text += QString::fromUcs4(&point, 1);
        }
        OpenBytes(text.toUtf8().toStdString());
        QString shown;
        for (int row = 1; row <= 15; ++row)
            shown += Shown(row);
        EXPECT_EQ(shown.remove(QChar(kContinues)), text) << "round " << round;
    }
}

TEST_F(TextEncoding, ShiftingTheTextByOneByteReadsUnitsThatBeginAtOddOffsets) {
    OpenBytes(std::string("\x01"
                          "a\0b\0",
                          5));
    Choose("Utf16Le1");
    // Units begin at even offsets: 01 61 reads as 0x6101 and 00 62 as 0x6200. The fifth byte has
    // no partner and is no character.
    EXPECT_EQ(Shown(1).toUcs4(), (QString(QChar(0x6101)) + QChar(kContinues) + QChar(0x6200) +
                                  QChar(kContinues) + QChar(kNoCharacter))
                                     .toUcs4());
    // Units now begin at offset 1, so 61 00 and 62 00 read as a and b, and the byte before the
    // first unit is left without a character.
    Choose("ShiftText1");
    EXPECT_EQ(Shown(1),
              QString(QChar(kNoCharacter)) + "a" + QChar(kContinues) + "b" + QChar(kContinues));
    // The item is a switch: choosing it again brings back the units at even offsets.
    Choose("ShiftText1");
    EXPECT_EQ(Shown(1).left(1), QString(QChar(0x6101)));
}

// Texts the system wrote in an encoding read back as the system reads them, whole.
struct RoundTripCase {
    const char* item;
    const char* converter;
    char32_t low, high; // the characters drawn from, beside ASCII
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.item;
}

class EachMultibyteEncoding : public TextEncoding,
                              public testing::WithParamInterface<RoundTripCase> {};

TEST_P(EachMultibyteEncoding, ReadsWhatTheSystemWrote) {
    const RoundTripCase& c = GetParam();
    std::mt19937 random(5);
    Choose("Row16");
    Choose(c.item);
    for (int round = 0; round < 10; ++round) {
        QString text;
        QByteArray bytes;
        while (true) {
            // About a third of the characters are printable ASCII, so that in Shift_JIS one-byte
            // and two-byte characters mix and the start of a character cannot be told from whether
            // its offset is even.
            const char32_t point =
                random() % 3 == 0 ? std::uniform_int_distribution<char32_t>(0x21, 0x7E)(random)
                                  : std::uniform_int_distribution<char32_t>(c.low, c.high)(random);
            QString more = text + QString::fromUcs4(&point, 1);
            // The whole text is encoded anew at each step, and the last text that fits in 200
            // bytes is kept. The bytes therefore never end inside a character and fit in the 240
            // shown.
            QStringEncoder encoder(c.converter);
            const QByteArray encoded = encoder.encode(more);
            if (encoded.size() > 200)
                break;
            text = more;
            bytes = encoded;
        }
        // The expectation is what Qt reads back from the bytes, not the text drawn, since the
        // column is tested on reading alone.
        const QString expected = QStringDecoder(c.converter).decode(bytes);
        ASSERT_FALSE(expected.contains(QChar(0xFFFD)));
        OpenBytes(bytes.toStdString());
        QString shown;
        for (int row = 1; row <= 15; ++row)
            shown += Shown(row);
        EXPECT_EQ(shown.remove(QChar(kContinues)), expected) << "round " << round;
    }
}

// 0x3041 to 0x3093 are the hiragana letters, two bytes each in Shift_JIS. The UTF-16 ranges go
// beyond 0xFFFF, so surrogate pairs come up as well.
INSTANTIATE_TEST_SUITE_P(Table, EachMultibyteEncoding,
                         testing::Values(RoundTripCase{"ShiftJis1", "Shift_JIS", 0x3041, 0x3093},
                                         RoundTripCase{"Utf16Le1", "UTF-16LE", 0x80, 0x10FFFF},
                                         RoundTripCase{"Utf16Be1", "UTF-16BE", 0x80, 0x10FFFF}),
                         [](const auto& info) { return std::string(info.param.item); });

TEST_F(TextEncoding, CopyAsTextWritesTheSelectionInTheChosenEncoding) {
    OpenBytes("\xC1\xC2\x01\xFF\xE2\x82");
    Choose("Koi8r1");
    form->SelectAll1->Click();
    form->CopyAsText1->Click();
    // The control byte 0x01 is copied as a dot, while bytes above 127 are copied as the KOI8-R
    // characters they stand for.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("аб.Ъ") + QStringDecoder("KOI8-R").decode(QByteArray("\xE2\x82")));
    Choose("Utf81");
    form->CopyAsText1->Click();
    // Nothing reads as a character, the one cut short by the end included.
    const QString copied = QApplication::clipboard()->text();
    // The count is left open between one dot for the cut-off 0xE2 0x82 and one for each of its
    // bytes. Either way the other four bytes give a dot each.
    EXPECT_GE(copied.size(), 5);
    EXPECT_EQ(copied, QString(copied.size(), u'.'));
}

TEST_F(TextEncoding, AChangedByteIsMarkedInTheEncodedText) {
    OpenBytes("\xC1\xC2\xC1");
    Choose("Koi8r1");
    TypeInto(1, 1, "C2");
    // The typed byte is written when its cell is left, so the cursor has to move before the column
    // can show it.
    Select(2, 1);
    EXPECT_EQ(Shown(1), QString::fromUtf8("бба"));
    // Column 20 is the String column. Its marks hold one bit per byte of the row, the lowest for
    // the first: 1 is the changed byte alone, and 0b111 below is all three bytes selected.
    EXPECT_EQ(form->Grid->CellMarks(20, 1), TCellMarks{1});
    form->SelectAll1->Click();
    EXPECT_EQ(form->Grid->CellSelected(20, 1), TCellMarks{0b111});
}

namespace {
struct PasteCase {
    const char* item;
    const char* converter;
    const char16_t* text;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.item;
}

class EachPastedEncoding : public TextEncoding, public testing::WithParamInterface<PasteCase> {};
} // namespace

TEST_P(EachPastedEncoding, PasteBytesWritesTheTextAsTheSystemEncodesIt) {
    const PasteCase& c = GetParam();
    // Dots as filler show how far the paste reached. The Shift_JIS text, for one, takes 6 + 1 + 2
    // = 9 bytes and must leave 31 dots, so the image keeps its length.
    OpenBytes(std::string(40, '.'));
    Choose(c.item);
    const QString text = QString::fromUtf16(c.text);
    QApplication::clipboard()->setText(text);
    form->PasteBytes1->Click();
    QStringEncoder encoder(c.converter);
    const QByteArray expected = encoder.encode(text);
    // Makes sure that Qt could write the whole text, as the expected bytes would otherwise hold
    // replacements.
    ASSERT_FALSE(encoder.hasError());
    EXPECT_EQ(ImageBytes().substr(0, static_cast<size_t>(expected.size())), expected.toStdString());
    EXPECT_EQ(ImageBytes().substr(static_cast<size_t>(expected.size())),
              std::string(40 - static_cast<size_t>(expected.size()), '.'));
    EXPECT_TRUE(host.messages.empty());
}

// Square brackets have different bytes in the EBCDIC code pages 037 and 1047, so the IBM1047 text
// would show a mix-up of the two.
INSTANTIATE_TEST_SUITE_P(Table, EachPastedEncoding,
                         testing::Values(PasteCase{"Koi8r1", "KOI8-R", u"Привет"},
                                         PasteCase{"Ibm4371", "IBM437", u"╔═╗░"},
                                         PasteCase{"Ebcdic10471", "IBM1047", u"Hello [x]"},
                                         PasteCase{"ShiftJis1", "Shift_JIS", u"日本語 ｶﾅ"},
                                         PasteCase{"Utf81", "UTF-8", u"é€😀"},
                                         PasteCase{"Utf16Be1", "UTF-16BE", u"A€😀"}),
                         [](const auto& info) { return std::string(info.param.item); });

// Qt's own Latin-1 writer puts "?" for the euro sign without an error: what it wrote does not read
// back as the text.
TEST_F(TextEncoding, PasteBytesRefusesACharacterTheEncodingLacks) {
    struct Lacking {
        const char* item;
        const char* converter;
        const char16_t* text;
        // How the message names the character: by its code point, preceded by the character itself
        // where Windows-1252 has it. The euro sign is byte 0x80 there, and the snowman has none.
        const char* named;
        const char* caption;
    };
    for (const Lacking& c :
         {Lacking{"Koi8r1", "KOI8-R", u"при☃", "U+2603", "KOI8-R"},
          Lacking{"Iso885911", "ISO-8859-1", u"caf€", "'\x80' (U+20AC)", "ISO-8859-1"}}) {
        SCOPED_TRACE(c.item);
        OpenBytes("abcdefgh");
        Choose(c.item);
        const QString text = QString::fromUtf16(c.text);
        QStringEncoder encoder(c.converter);
        // Confirms that the converter really loses the character, whether or not it reports an
        // error, so that the refusal below has a cause.
        ASSERT_NE(QStringDecoder(c.converter).decode(encoder.encode(text)), text);
        QApplication::clipboard()->setText(text);
        host.messages.clear();
        form->PasteBytes1->Click();
        // The characters before the missing one could be written, yet not even they are: the paste
        // is all or nothing.
        EXPECT_EQ(ImageBytes(), "abcdefgh");
        ASSERT_EQ(host.messages.size(), 1U);
        EXPECT_EQ(host.messages[0], std::string("The clipboard's text holds ") + c.named +
                                        ", which " + c.caption +
                                        " cannot write. Nothing was pasted.");
    }
}

TEST_F(TextEncoding, PasteBytesStillReadsHexPairsAsTheirBytes) {
    OpenBytes("abcd");
    // As text in UTF-16 the five characters would take ten bytes. Read as hex pairs they are the
    // two bytes 0x41 and 0x42, whatever encoding is chosen.
    Choose("Utf16Le1");
    QApplication::clipboard()->setText("41 42");
    form->PasteBytes1->Click();
    EXPECT_EQ(ImageBytes(), "ABcd");
}

// A long text is read and written behind the window, in the encoding chosen when Paste began.
TEST_F(TextEncoding, ALongTextIsWrittenInTheEncodingBehindTheWindow) {
    // The limit is shared by the whole program, so the old value is kept to be put back. The text
    // takes 23 bytes in KOI8-R, well over 8, which sends the paste to the background.
    const int64_t limit = std::exchange(BackgroundLimits().copyInOneGo, 8);
    OpenBytes(std::string(40, '.'));
    Choose("Koi8r1");
    const QString text = QString::fromUtf8("Съешь же ещё этих булок");
    QApplication::clipboard()->setText(text);
    form->PasteBytes1->Click();
    // Changes the encoding while the paste may still be running; the bytes must come out in KOI8-R
    // all the same.
    Choose("Utf81");
    // This is an EXPECT because a failed ASSERT would leave the test at once and skip the line
    // that restores the limit.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->Busy(); }, 20000));
    BackgroundLimits().copyInOneGo = limit;
    const QByteArray expected = QStringEncoder("KOI8-R").encode(text);
    EXPECT_EQ(ImageBytes().substr(0, static_cast<size_t>(expected.size())), expected.toStdString());
}

TEST_F(TextEncoding, MoreListsTheSystemsOtherConvertersAndShowsTheOneChosen) {
    OpenBytes("\xC1\xC2\x81");
    // The answer is queued before the item is chosen, since the dialog takes its reply from the
    // host during the call.
    host.nameReplies.push_back("windows-1251");
    Choose("MoreEncodings1");
    const auto& names = host.lastNames;
    EXPECT_NE(std::find(names.begin(), names.end(), "windows-1251"), names.end());
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return n == "IBM01140";
    })) << testing::PrintToString(names);
    EXPECT_EQ(std::find(names.begin(), names.end(), "UTF-8"), names.end()); // named in the menu
    // Each name offered must open a converter, or the user could choose one that reads nothing.
    for (const std::string& name : names)
        EXPECT_TRUE(QStringDecoder(name.c_str()).isValid()) << name;
    EXPECT_EQ(Shown(1), QStringDecoder("windows-1251").decode(QByteArray("\xC1\xC2\x81")));
    EXPECT_EQ(form->Caption(), "Orlimo - windows-1251");
    EXPECT_TRUE(dynamic_cast<TMenuItem*>(form->FindComponent("MoreEncodings1"))->Checked());

    form.reset();
    form = std::make_unique<TForm1>(nullptr);
    WindowOf(*form).show();
    OpenBytes("\xC1\xC2");
    EXPECT_EQ(form->Caption(), "Orlimo - windows-1251");
    EXPECT_EQ(Shown(1), QString::fromUtf8("БВ"));
}

TEST_F(TextEncoding, MoreReadsAWideEncodingAsTheSystemDoes) {
    const std::string name = "ibm-1047_P100-1995";
    OpenBytes("\xC1\x81\xF0");
    host.nameReplies.push_back(name);
    Choose("MoreEncodings1");
    // The dialog is told of no current name while the default code page is in use. With KOI8-R
    // chosen from the menu, the cancelling test below sees that name passed instead.
    EXPECT_EQ(host.lastCurrentName, "");
    EXPECT_EQ(Shown(1), QStringDecoder(name.c_str()).decode(QByteArray("\xC1\x81\xF0")));
}

TEST_F(TextEncoding, CancellingMoreChangesNothing) {
    Choose("Koi8r1");
    OpenBytes("\xC1\xC2");
    // An empty reply stands for a cancelled dialog. Caption, column, check marks and the kept
    // setting must then all stay at KOI8-R.
    host.nameReplies.push_back(std::nullopt);
    Choose("MoreEncodings1");
    EXPECT_EQ(host.lastCurrentName, "KOI8-R");
    EXPECT_EQ(form->Caption(), "Orlimo - KOI8-R");
    EXPECT_EQ(Shown(1), QString::fromUtf8("аб"));
    EXPECT_TRUE(dynamic_cast<TMenuItem*>(form->FindComponent("Koi8r1"))->Checked());
    EXPECT_FALSE(dynamic_cast<TMenuItem*>(form->FindComponent("MoreEncodings1"))->Checked());
    EXPECT_EQ(ReadSetting("View/TextEncoding", ""), "KOI8-R");
}

TEST_F(TextEncoding, AKeptConverterTheSystemNoLongerHasFallsBackToTheCodePage) {
    // Written before the new form is built, as the form takes its encoding from the settings at
    // its start.
    WriteSetting("View/TextEncoding", "no-such-converter-9");
    form.reset();
    form = std::make_unique<TForm1>(nullptr);
    WindowOf(*form).show();
    OpenBytes("A\xE9");
    EXPECT_EQ(form->Caption(), "Orlimo");
    EXPECT_TRUE(dynamic_cast<TMenuItem*>(form->FindComponent("Windows12521"))->Checked());
    EXPECT_EQ(Shown(1), "A "); // the designed column
}

TEST_F(TextEncoding, PasteBytesWritesInTheConverterChosenFromMore) {
    OpenBytes(std::string(8, '.'));
    host.nameReplies.push_back("windows-1251");
    Choose("MoreEncodings1");
    QApplication::clipboard()->setText(QString::fromUtf8("Бв"));
    form->PasteBytes1->Click();
    // 0xC1 and 0xE2 are Б and в in windows-1251. The other six dots stay as they were.
    EXPECT_EQ(ImageBytes(), "\xC1\xE2......");
    EXPECT_TRUE(host.messages.empty());
}
