// The inspector beside the main window: its rows follow the cursor in every view, a value typed
// into a row is written over the cursor's bytes as one step, and a refused one writes nothing;
// the checksums of the selection or of the whole document, at once or behind the window.
#include "inspect/ChecksumsForm.h"
#include "inspect/InspectorForm.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "editor/ByteValues.h"
#include "editor/SelectionCommands.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/Settings.h"
#include "platform/StringGrid.h"
#include "platform/qt/AccessibleNotices.h"
#include "storage/BackgroundLimits.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <algorithm>

namespace {

// Works the inspector and checksum forms through menu clicks, cursor moves and key events, and
// reads the outcome from the grid, the image, the clipboard and the accessibility interface. Both
// forms attach to the fixture's main form, so they are made after it and destroyed before it.
// RowOf finds a type's grid row, Value reads it, and TypeValue edits it through the grid's own
// line editor. ChecksumsBehind lowers the limit for summing at once, so the same menu command runs
// in the background and Settle waits for it.
class Inspector : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        inspector = std::make_unique<TInspectorForm>(nullptr);
        inspector->Attach(*form);
        sums = std::make_unique<TChecksumsForm>(nullptr);
        sums->Attach(*form);
    }
    void TearDown() override {
        sums.reset();
        inspector.reset();
        EditingFixture::TearDown();
    }

    // Value rows start at 1, so index 0 of ValueRows is grid row 1. An unknown name fails the test
    // but still returns a row that exists, and the caller can go on.
    static int RowOf(const std::string& name) {
        const auto rows = ValueRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (name == rows[i].name)
                return static_cast<int>(i) + 1;
        ADD_FAILURE() << name;
        return 1;
    }
    std::string Value(const std::string& name) const {
        return inspector->Values1->Cell(1, RowOf(name));
    }

    // Types text into the row's value cell as a user does, then presses Enter.
    void TypeValue(const std::string& name, const std::string& text) {
        TStringGrid* grid = inspector->Values1;
        grid->SelectCell(1, RowOf(name));
        QApplication::processEvents();
        // A widget receives the keyboard focus only in the active window, so the window is made
        // active before setFocus.
        QApplication::setActiveWindow(&WindowOf(*inspector));
        WidgetOf(grid)->setFocus();
        QTest::keyClick(WidgetOf(grid), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // A hidden editor is treated as none, so that no keys go to a field a user could not see.
        if (QLineEdit* open = WidgetOf(grid)->OpenEditor(); open && open->isVisible())
            editor = open;
        // Leaves this helper and not the calling test, which goes on to its own checks.
        ASSERT_NE(editor, nullptr);
        // The editor may hold the old value, which would otherwise be joined to the typed text.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QString::fromStdString(text));
        QApplication::processEvents(); // the typed text drawn, as between a user's keys
        QTest::keyClick(editor, Qt::Key_Return);
    }

    std::unique_ptr<TInspectorForm> inspector;
    std::unique_ptr<TChecksumsForm> sums;
};

// The literal is split because E is a hexadecimal digit and would be read as part of \x7F. The
// length is given since one of the bytes is zero.
const std::string Elf("\x7F"
                      "ELF\x02\x01\x01\x00\xFE",
                      9);

TEST_F(Inspector, F6ShowsTheValuesAtTheCursorAndTheyFollowItInEveryView) {
    OpenBytes(Elf);
    EXPECT_FALSE(inspector->Showing());
    form->Inspector1->Click();
    ASSERT_TRUE(inspector->Showing());
    // The bytes 7F 45 4C 46 make 0x464C457F with the low byte first and 0x7F454C46 with the high
    // byte first.
    EXPECT_EQ(Value("uint32 LE"), "1179403647");
    EXPECT_EQ(Value("uint32 BE"), "2135247942");
    EXPECT_EQ(Value("binary"), "01111111");
    Select(2, 1); // offset 1: 45 4C 46 02
    EXPECT_EQ(Value("uint8"), "69");
    EXPECT_EQ(Value("uint32 BE"), std::to_string(0x454C4602u));
    // The cursor moves away and back in each mode, so a value left over from the mode before would
    // show.
    for (const TDisplayMode mode : {TDisplayMode::Dec, TDisplayMode::Char, TDisplayMode::Hex}) {
        ChooseMode(mode);
        Select(3, 1);
        EXPECT_EQ(Value("UTF-8"), "L U+004C");
        Select(2, 1);
        EXPECT_EQ(Value("UTF-8"), "E U+0045");
    }
    // At the last byte only the one-byte rows have a value; past the end, none.
    Select(9, 1);
    // FE is 254, and 254 - 256 is -2. The same byte cannot begin a UTF-8 character, so that row
    // says invalid, while int16 stays blank for lack of a second byte.
    EXPECT_EQ(Value("int8"), "-2");
    EXPECT_EQ(Value("int16 LE"), "");
    EXPECT_EQ(Value("UTF-8"), "invalid");
    Select(10, 1);
    EXPECT_EQ(Value("int8"), "");
    // The main window is the same size with the inspector shown.
    EXPECT_NE(WindowOf(*inspector).window(), WindowOf(*form).window());
}

TEST_F(Inspector, AWrittenCellEditShowsInTheValues) {
    OpenBytes(Elf);
    form->Inspector1->Click();
    TypeInto(2, 1, "00");
    // Going back to the first cell writes the typed 00 and puts the cursor on 7F 00, which is 127
    // in little-endian.
    Select(1, 1);
    EXPECT_EQ(Value("uint16 LE"), "127");
}

TEST_F(Inspector, ATypedValueIsWrittenAsOneStepEvenInInsertMode) {
    OpenBytes(Elf);
    form->Inspector1->Click();
    Select(2, 1);
    // -2 is FF FE, written over 45 4C at offsets 1 and 2.
    TypeValue("int16 BE", "-2");
    EXPECT_EQ(ImageBytes(), std::string("\x7F\xFF\xFE"
                                        "F\x02\x01\x01\x00\xFE",
                                        9));
    EXPECT_EQ(Value("int16 BE"), "-2");
    EXPECT_TRUE(host.messages.empty());
    // A single Undo brings both bytes back, which shows that they were written as one step.
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), Elf);
    Select(2, 1);
    EXPECT_EQ(Value("int16 BE"), std::to_string(0x454C));

    form->InsertMode1->Click();
    ASSERT_TRUE(form->InsertMode());
    // Follows the offset it already has, so the note is read after an update in insert mode.
    inspector->Follow(inspector->Offset());
    EXPECT_NE(inspector->Note1->Caption().find("overwrite"), std::string::npos);
    // 1.5 is 0x3FC00000, so 00 00 C0 3F replaces the four bytes from offset 1 and the length
    // remains 9.
    TypeValue("float32 LE", "1.5");
    EXPECT_EQ(ImageBytes(), std::string("\x7F\x00\x00\xC0\x3F\x01\x01\x00\xFE", 9))
        << "the length stays: an inspector edit overwrites";
    form->Undo1->Click();
    EXPECT_EQ(ImageBytes(), Elf);
}

TEST_F(Inspector, LeavingARowWritesWhatWasTypedAndEscapeDropsIt) {
    OpenBytes(Elf);
    form->Inspector1->Click();
    TStringGrid* values = inspector->Values1;
    values->SelectCell(1, RowOf("uint8"));
    QApplication::setActiveWindow(&WindowOf(*inspector));
    WidgetOf(values)->setFocus();
    QTest::keyClick(WidgetOf(values), '6'); // the first key opens the editor, the next go into it
    // The editor holds the focus now, so the keys go to the focused widget and no longer to the
    // grid.
    QTest::keyClicks(QApplication::focusWidget(), "5");
    // Leaving the row writes 65, which is 'A', and the grid moves on to the next row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(ImageBytes()[0], 'A');
    EXPECT_EQ(values->Row(), RowOf("uint8") + 1);
    QTest::keyClicks(WidgetOf(values), "7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Leaves the row once more, so text that Escape had not dropped would be written here.
    QTest::keyClick(WidgetOf(values), Qt::Key_Down);
    EXPECT_EQ(ImageBytes().substr(0, 2), "AE");
    EXPECT_EQ(Value("int16 LE"), std::to_string(0x4541));
}

TEST_F(Inspector, ARefusedValueWritesNothingAndSaysWhy) {
    OpenBytes(Elf);
    form->Inspector1->Click();
    TypeValue("int16 LE", "70000");
    EXPECT_EQ(host.messages, std::vector<std::string>{"int16 LE takes -32768 to 32767"});
    EXPECT_EQ(ImageBytes(), Elf);
    // The cell shows the document's value again, 7F 45 read as 0x457F, and not the refused text.
    EXPECT_EQ(Value("int16 LE"), std::to_string(0x457F));
    // A refusal leaves no step behind, so there is nothing to undo.
    EXPECT_FALSE(form->Undo1->Enabled());
    // 1e400 is above the largest float64, about 1.8e308.
    TypeValue("float64 BE", "1e400");
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(ImageBytes(), Elf);
}

TEST_F(Inspector, AValueNearTheEndGrowsTheDocument) {
    OpenBytes(Elf);
    form->Inspector1->Click();
    Select(9, 1);
    // 258 is 01 02. At offset 8, the last one, 01 replaces FE and 02 is added behind it, so 9
    // bytes become 10.
    TypeValue("uint16 BE", "258");
    EXPECT_EQ(ImageBytes(), Elf.substr(0, 8) + std::string("\x01\x02", 2));
}

TEST_F(Inspector, ChecksumsOfTheSelectionOrTheWholeDocumentCopied) {
    OpenBytes("xabcx");
    form->Checksums1->Click();
    ASSERT_TRUE(sums->Showing());
    EXPECT_EQ(sums->Values[0]->Text(), "5 bytes");
    // Offset 1 and length 3 select "abc"; the caption names the first and last offset, 1 and 1 + 3
    // - 1 = 3.
    form->Selections().ShowSelected({1, 3});
    form->Checksums1->Click();
    EXPECT_EQ(sums->Values[0]->Text(), "3 bytes");
    EXPECT_EQ(sums->Values[1]->Text(), "352441C2");
    EXPECT_EQ(sums->Values[2]->Text(), "024D0127");
    EXPECT_EQ(sums->Values[3]->Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sums->Values[5]->Text(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sums->Range1->Caption(), "Bytes 1 to 3");
    // A copy button and its value share an index, so this one copies the text of Values[5].
    sums->Copies[5]->Click();
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class ChecksumsBehind : public Inspector {
protected:
    void SetUp() override {
        Inspector::SetUp();
        WindowOf(*form).activateWindow();
        (void)QTest::qWaitForWindowActive(&WindowOf(*form));
        // The limits are shared by the whole process, so the old one is kept and put back in
        // TearDown for the tests that follow.
        saved = BackgroundLimits().checksumInOneGo;
        BackgroundLimits().checksumInOneGo = 16;
    }
    void TearDown() override {
        BackgroundLimits().checksumInOneGo = saved;
        Inspector::TearDown();
    }
    // Handles events while it waits, so the end of the background work can reach the form. It
    // gives false if the form is still busy after 20 seconds.
    bool Settle() {
        return QTest::qWaitFor([this] { return !form->Busy(); }, 20000);
    }
    int64_t saved = 0;
};

TEST_F(ChecksumsBehind, ALargeRangeIsSummedBehindTheWindow) {
    OpenBytes(std::string(1'000'000, 'a'));
    form->Checksums1->Click();
    // Busy right after the click shows that Click returned before the sums were done.
    EXPECT_TRUE(form->Busy());
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(sums->Showing());
    EXPECT_EQ(sums->Values[0]->Text(), "1000000 bytes");
    EXPECT_EQ(sums->Values[1]->Text(), "DC25BFBC");
    EXPECT_EQ(sums->Values[4]->Text(), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(sums->Values[5]->Text(),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(ChecksumsBehind, EscapeGivesTheSumsUp) {
    // 64 MiB gives the background work enough to do that the form is still busy when Escape is
    // pressed.
    OpenBytes(std::string(size_t{64} << 20, 'a'));
    form->Checksums1->Click();
    ASSERT_TRUE(form->Busy());
    QTest::keyClick(&WindowOf(*form), Qt::Key_Escape);
    ASSERT_TRUE(Settle());
    // Sums given up are not shown, not even in part, and no message is raised.
    EXPECT_FALSE(sums->Showing());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Inspector, AScreenReaderReadsEachRowAsItsTypeAndValue) {
    OpenBytes(Elf);
    form->Inspector1->Click();
    QAccessibleInterface* grid =
        QAccessible::queryAccessibleInterface(WidgetOf(inspector->Values1));
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    const auto name = [table](int row) {
        // The first column's name carries both type and value. The accessible table counts from
        // the first value row, so callers pass the grid row less 1.
        return table->cellAt(row, 0)->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(name(RowOf("uint32 LE") - 1), "uint32 LE, 1179403647");
    EXPECT_EQ(name(RowOf("int8") - 1), "int8, 127");
    // One byte is left at offset 8, too few for a uint32.
    Select(9, 1);
    EXPECT_EQ(name(RowOf("uint32 LE") - 1), "uint32 LE") << "a blank value: its type alone";
    // The value's editor is named for its row.
    TStringGrid* values = inspector->Values1;
    values->SelectCell(1, RowOf("float32 BE"));
    QApplication::setActiveWindow(&WindowOf(*inspector));
    WidgetOf(values)->setFocus();
    QTest::keyClick(WidgetOf(values), Qt::Key_F2);
    QLineEdit* editor = nullptr;
    if (QLineEdit* open = WidgetOf(values)->OpenEditor(); open && open->isVisible())
        editor = open;
    ASSERT_NE(editor, nullptr);
    // The editor is left open here, unlike in TypeValue, because its name is read while it is
    // shown.
    EXPECT_EQ(editor->accessibleName().toStdString(), "Value as float32 BE");
}

TEST_F(Inspector, AWrittenValueIsToldAsTheRowsNewName) {
    OpenBytes(Elf);
    form->Inspector1->Click();
    std::vector<std::string> told;
    // The listener writes to a vector of this test, so it must be taken off again before the test
    // ends.
    SetAccessibleNoticeListener([&told](QAccessibleEvent& event) {
        if (event.type() == QAccessible::NameChanged && event.accessibleInterface())
            told.push_back(event.accessibleInterface()->text(QAccessible::Name).toStdString());
    });
    // What was typed is told as it is typed; the value written is told in its own form.
    TypeValue("uint16 BE", "0x0102");
    // Lets notices that are still waiting arrive while the listener is there.
    QApplication::processEvents();
    SetAccessibleNoticeListener(nullptr);
    // 0x0102 was typed and 258 is told. Other name changes may be heard as well, so the row's name
    // is looked for among them.
    EXPECT_NE(std::find(told.begin(), told.end(), "uint16 BE, 258"), told.end());
}

} // namespace

// The character row reads and writes in the chosen text encoding, as the system converts it.
TEST_F(Inspector, TheCharacterRowFollowsTheTextEncoding) {
    // The encoding is a stored setting that outlives the test. A destructor puts it back even when
    // an ASSERT returns early.
    struct DesignedEncodingAfter {
        ~DesignedEncodingAfter() { WriteSetting("View/TextEncoding", "Windows-1252"); }
    } designedAfter;
    OpenBytes(std::string("\xC1\xF0\x93\x4E\x41\x00\x41\x41", 8));
    form->Inspector1->Click();
    EXPECT_EQ(Value("UTF-8"), "invalid");
    auto choose = [this](const char* item) {
        dynamic_cast<TMenuItem*>(form->FindComponent(item))->Click();
        QApplication::processEvents();
    };
    choose("Ebcdic0371");
    // The shown title changes with the encoding, while RowOf still finds the row by its fixed name
    // in ValueRows.
    EXPECT_EQ(inspector->Values1->Cell(0, RowOf("UTF-8")), "EBCDIC 037");
    EXPECT_EQ(Value("UTF-8"), "A U+0041"); // C1
    choose("ShiftJis1");
    Select(2, 1);
    // The expected character comes from the system's own converter, so the test holds for whatever
    // it maps F0 93 to, provided it is one UTF-16 unit.
    const QString wide = QStringDecoder("Shift_JIS").decode(QByteArray("\xF0\x93", 2));
    ASSERT_EQ(wide.size(), 1);
    EXPECT_EQ(Value("UTF-8"),
              QString("U+%1").arg(wide[0].unicode(), 4, 16, QChar('0')).toUpper().toStdString());
    choose("Utf16Le1");
    Select(4, 1);
    EXPECT_EQ(Value("UTF-8"), "U+414E"); // the unit 4E 41 that the cursor begins
    // Typed as the UTF-8 row takes it, written as the encoding writes it.
    Select(5, 1);
    // At offset 4, U+00E9 becomes E9 00 in little-endian UTF-16 and replaces 41 00.
    TypeValue("UTF-8", "U+00E9");
    EXPECT_EQ(ImageBytes().substr(4, 2),
              QByteArray(QStringEncoder("UTF-16LE").encode(QString(QChar(0xE9)))).toStdString());
    choose("Koi8r1");
    Select(7, 1);
    // Cleared so that the one message counted below comes from the refused character.
    host.messages.clear();
    TypeValue("UTF-8", "U+00E9");
    ASSERT_EQ(host.messages.size(), 1U);
    EXPECT_EQ(host.messages[0], "KOI8-R cannot write '\xE9' (U+00E9)");
    // The two bytes from the cursor on are still 41 41, so the refusal wrote nothing.
    EXPECT_EQ(ImageBytes().substr(6), "AA");
    choose("Windows12521");
    EXPECT_EQ(inspector->Values1->Cell(0, RowOf("UTF-8")), "UTF-8");
}
