// Bookmarks as the user keeps them: Ctrl+B on the cursor's byte or the selection, F8 and Shift+F8,
// the band in the grid and the name a screen reader hears, bookmarks that follow typed inserts and
// come back with an undo, kept across Opens and found by their anchors after another program
// changed the file, Export and Import, and a damaged kept list set aside.
#include "tests/support/EditingFixture.h"

#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarkList.h"
#include "bookmarks/BookmarkStore.h"
#include "document/ContiguousDocument.h"
#include "editor/BookmarkCommands.h"
#include "editor/SelectionCommands.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "recovery/RecoveryJournal.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Works the grid as a user would, with keys and scripted dialog answers, and then reads the result
// from the bookmark list, from the drawn pixels and from the accessible names. A row shows 19
// bytes in columns 1 to 19 and their characters in column 20, the String column. Rows and columns
// count from 1, so on a page at 0 a cell's offset is (row - 1) * 19 + column - 1: column 5 of row
// 2 is 23. The tests at the end follow the same list through the recovery journal.
class Bookmarks : public EditingFixture {
protected:
    // The grid needs an active window and the focus to get the key. The events run afterwards so
    // that whatever the key queued is done before the checks.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(&WindowOf(*form));
        WidgetOf(form->Grid)->setFocus();
        QTest::keyClick(WidgetOf(form->Grid), key, modifiers);
        QApplication::processEvents();
    }
    // Ctrl+B answered with name, note and colour.
    void AddBookmark(const std::string& name, const std::string& note = "",
                     const std::string& colour = "Yellow") {
        // The answers are queued before the key because the dialogs take them while it is handled:
        // first the name, then the note, and the colour from a queue of its own.
        host.inputReplies.push_back(name);
        host.inputReplies.push_back(note);
        host.nameReplies.push_back(colour);
        Key(Qt::Key_B, Qt::ControlModifier);
    }
    const std::vector<Bookmark>& Marks() const { return form->Bookmarks().List().All(); }
    int64_t Cursor() const { return form->CursorOffset(); }
    QString CellName(int col, int row) const {
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(WidgetOf(form->Grid));
        // The accessible table counts its cells from 0, the tests from 1.
        return grid->tableInterface()->cellAt(row - 1, col - 1)->text(QAccessible::Name);
    }
    QImage Grab() const {
        // Only the viewport is drawn, which is also what CellRect measures in, so its coordinates
        // fit this image. The fixed format lets pixels of two grabs be compared directly.
        return WidgetOf(form->Grid)
            ->viewport()
            ->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QRect CellRect(int col, int row) const {
        return WidgetOf(form->Grid)
            ->visualRect(WidgetOf(form->Grid)->model()->index(row - 1, col - 1));
    }
    // The colour at the foot of a cell, as drawn.
    QRgb Foot(int col, int row) const {
        const QRect cell = CellRect(col, row);
        // The bottom of a QRect is its last row of pixels, so this reads the row above that one,
        // at the middle of the cell.
        return Grab().pixel(cell.center().x(), cell.bottom() - 1);
    }
};

TEST_F(Bookmarks, CtrlBMarksTheCursorsByteWithItsBandAndItsName) {
    OpenBytes(Counting(600));
    Select(5, 2); // offset 23
    const QRgb plain = Foot(5, 2);
    const QImage before = Grab();
    AddBookmark("Header", "the magic", "Green");
    ASSERT_EQ(Marks().size(), 1u);
    // The name dialog came first and offered a numbered name, which the scripted answer replaced.
    EXPECT_EQ(host.inputValues.front(), "Bookmark 1");
    EXPECT_EQ(Marks()[0].Range(), (ByteRange{23, 1}));
    EXPECT_EQ(Marks()[0].note, "the magic");
    EXPECT_EQ(Marks()[0].colour, BookmarkColour::Green);
    Select(1, 1); // the current cell's highlight away from the band
    EXPECT_NE(Foot(5, 2), plain);
    // Neither neighbour has a bookmark, so a band running over into the next cell would make these
    // two differ.
    EXPECT_EQ(Foot(6, 2), Foot(7, 2));
    EXPECT_TRUE(CellName(5, 2).contains("bookmark Header")) << CellName(5, 2).toStdString();
    EXPECT_FALSE(CellName(6, 2).contains("bookmark")) << CellName(6, 2).toStdString();
    EXPECT_TRUE(CellName(20, 2).contains("bookmark Header")); // the String column's row
    // Under its character in the String column, and nowhere else in that row's foot.
    const QImage after = Grab();
    const QRect text = CellRect(20, 2);
    int changed = 0;
    // Counts the pixels along the foot of the String cell that the bookmark changed.
    for (int x = text.left(); x <= text.right(); ++x)
        changed += before.pixel(x, text.bottom() - 1) != after.pixel(x, text.bottom() - 1);
    EXPECT_GT(changed, 2);
    // One of 19 characters takes far less than a quarter of the column, while a band under the
    // whole row would go past it.
    EXPECT_LT(changed, text.width() / 4);
}

TEST_F(Bookmarks, ASelectionIsMarkedWhole) {
    OpenBytes(Counting(600));
    Select(3, 1);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    AddBookmark("Table");
    ASSERT_EQ(Marks().size(), 1u);
    // Column 3 is offset 2, and two steps with Shift take in offsets 3 and 4, so the range is
    // three bytes from 2.
    EXPECT_EQ(Marks()[0].Range(), (ByteRange{2, 3}));
}

TEST_F(Bookmarks, F8AndShiftF8GoFromTheCursorAndSelectTheBookmark) {
    OpenBytes(Counting(2000));
    // Columns 2 and 10 of the first row give bookmarks at offsets 1 and 9.
    for (const int col : {2, 10}) {
        Select(col, 1);
        AddBookmark("at " + std::to_string(col));
    }
    Select(1, 1);
    Key(Qt::Key_F8);
    EXPECT_EQ(Cursor(), 1);
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{1, 1}));
    Key(Qt::Key_F8);
    EXPECT_EQ(Cursor(), 9);
    // The cursor stands on the last bookmark, which does not count as being after it. The search
    // does not wrap round to the first but says so, and Shift+F8 does the same at the other end.
    Key(Qt::Key_F8);
    EXPECT_EQ(host.messages.back(), "No bookmark after the cursor.");
    Key(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(Cursor(), 1);
    Key(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(host.messages.back(), "No bookmark before the cursor.");
}

TEST_F(Bookmarks, TypedInsertsMoveThemAndUndoPutsThemBack) {
    OpenBytes(Counting(100));
    Select(6, 1);
    AddBookmark("five");
    Key(Qt::Key_Insert);
    TypeInto(2, 1, "AA");
    Key(Qt::Key_Return);
    // The byte typed in insert mode went in at offset 1, before the bookmark, and pushed it from 5
    // to 6.
    EXPECT_EQ(Marks()[0].offset, 6);
    Select(5, 1); // offset 4: the bookmark's five bytes delete from 4 take it
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Delete);
    // The first two deletes take bytes before the bookmark and move it from 6 to 5 and then to 4.
    // The third takes its own byte, and it stays in the list at 4.
    EXPECT_EQ(Marks()[0].offset, 4);
    // Each delete is an undo step of its own, so three undos bring the bookmark back to 6 and a
    // fourth, which takes the insert back, to 5.
    form->Undo1->Click();
    form->Undo1->Click();
    form->Undo1->Click();
    ASSERT_EQ(Marks().size(), 1u);
    EXPECT_EQ(Marks()[0].offset, 6);
    form->Undo1->Click();
    EXPECT_EQ(Marks()[0].offset, 5);
}

// Bytes that never repeat a stretch, so that an anchor lies in one place only.
std::string Noise(size_t length) {
    std::string bytes(length, '\0');
    // A fixed start, so that each call gives the same bytes: the test below calls this again to
    // build the changed file.
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245 + 12345;
        // Takes bits from the upper part of the state, since the lowest bits of such a generator
        // repeat after a few steps. The multiplication is unsigned and wraps by definition.
        byte = static_cast<char>(state >> 23);
    }
    return bytes;
}

TEST_F(Bookmarks, KeptAcrossOpensAndFoundAgainAfterAnotherProgramChangedTheFile) {
    const std::string path = MakeFile("kept.bin", Noise(1000));
    Open(path);
    Select(1, 11); // offset 190
    AddBookmark("row eleven");
    Select(1, 12); // offset 209
    AddBookmark("row twelve");
    // Opening another file takes the first one's bookmarks out of the window; they have to come
    // back from the kept list.
    OpenBytes("other");
    EXPECT_TRUE(Marks().empty());

    // Another program puts 7 bytes before the first and changes the second's bytes.
    std::string changed = Noise(1000);
    // Done before the insert, while 209 is still the second bookmark's offset. Turning over all
    // the bits makes sure that the byte differs.
    changed[209] = static_cast<char>(~changed[209]);
    changed.insert(0, "1234567");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
    Open(path);
    ASSERT_EQ(Marks().size(), 2u);
    EXPECT_EQ(Marks()[0].name, "row eleven");
    // 190 and the 7 bytes put in front of it.
    EXPECT_EQ(Marks()[0].offset, 197);
    EXPECT_TRUE(Marks()[0].Placed());
    EXPECT_EQ(Marks()[1].place, BookmarkPlace::NotFound);
    // A bookmark that is not found keeps its old offset and is not moved along to 216.
    EXPECT_EQ(Marks()[1].offset, 209);
    Select(1, 12);
    EXPECT_FALSE(CellName(1, 12).contains("bookmark")); // never shown on other bytes
}

TEST_F(Bookmarks, ExportedBookmarksImportIntoAnotherFile) {
    OpenBytes(Counting(300));
    Select(4, 1);
    AddBookmark("three", "a note");
    // The save dialog takes this reply while the command runs, so it has to be queued first.
    host.saveReplies.push_back(dir.File("marks.json"));
    Choose("ExportBookmarks1");
    Open(MakeFile("copy.bin", Counting(300)));
    // The same bytes under another name bring no bookmarks along, so those checked below can only
    // come from the import.
    EXPECT_TRUE(Marks().empty());
    host.openReplies.push_back(dir.File("marks.json"));
    Choose("ImportBookmarks1");
    ASSERT_EQ(Marks().size(), 1u);
    EXPECT_EQ(Marks()[0].name, "three");
    EXPECT_EQ(Marks()[0].note, "a note");
    EXPECT_EQ(Marks()[0].offset, 3);
}

TEST_F(Bookmarks, ADamagedImportIsRefusedNamingItAndAddsNothing) {
    OpenBytes(Counting(300));
    Select(4, 1);
    AddBookmark("kept");
    // The format and the version are good and only the offset is wrong, so the refusal must come
    // from checking the entry itself.
    const std::string bad =
        MakeFile("bad.json",
                 R"({"format": "orlimo-bookmarks", "version": 1, "bookmarks": [{"offset": -4}]})");
    host.openReplies.push_back(bad);
    Choose("ImportBookmarks1");
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find(bad), std::string::npos) << host.messages.back();
    EXPECT_EQ(Marks().size(), 1u);
    // The import belongs to the user and stays where it is, unlike a damaged kept list, which is
    // renamed.
    EXPECT_TRUE(std::filesystem::exists(bad));
}

TEST_F(Bookmarks, ADamagedKeptListIsSetAsideAndTheFileOpensAsEver) {
    const std::string path = MakeFile("file.bin", Counting(300));
    Open(path);
    Select(4, 1);
    AddBookmark("kept");
    // Leaving the file comes before the damage, so that the list has been kept by then and is not
    // written over the damaged text.
    OpenBytes("other");
    const std::string place = BookmarkStore(StateFolderForBookmarks()).PlaceFor(path);
    std::ofstream(place, std::ios::binary | std::ios::trunc) << "{ damaged";
    Open(path);
    // Lets anything the open has queued run before the message is looked for.
    QApplication::processEvents();
    EXPECT_TRUE(Marks().empty());
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find(place), std::string::npos) << host.messages.back();
    EXPECT_TRUE(std::filesystem::exists(place + ".damaged"));
    EXPECT_EQ(ImageBytes(), Counting(300));
}

// Unsaved changes and the bookmarks made with them, in the recovery journal: a Note among the
// steps, so that a recovery puts the list back where the steps left it.
class BookmarksRecovered : public Bookmarks {
protected:
    void SetUp() override {
        // Set before the base makes the window, so that journals go into this test's own folder
        // and the counts below see no others.
        setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
        Bookmarks::SetUp();
    }
    void TearDown() override {
        // The base ends first, while the state folder is still the test's, so that nothing written
        // on the way out goes to the previous one.
        Bookmarks::TearDown();
        setenv("XDG_STATE_HOME", previous_.c_str(), 1);
    }
    // The list of each Note the journal at path holds, in order.
    static std::vector<std::vector<Bookmark>> NotesIn(const std::string& path) {
        std::vector<std::vector<Bookmark>> notes;
        // A Note carries its content where other steps carry inserted bytes. Here that is the text
        // of a bookmark file, which the usual reader takes apart.
        for (const JournalStep& step : ReadJournalFile(path).steps)
            if (step.kind == journal::RecordKind::Note)
                notes.push_back(
                    ReadBookmarkFile(
                        {reinterpret_cast<const char*>(step.inserted.data()), step.inserted.size()})
                        .marks);
        return notes;
    }

private:
    // Read when the fixture is constructed, before SetUp changes the variable, which must be set
    // by then.
    std::string previous_ = std::getenv("XDG_STATE_HOME");
};

TEST_F(BookmarksRecovered, ABookmarkMadeWithUnsavedChangesGoesIntoTheirJournal) {
    OpenBytes(Counting(100));
    Key(Qt::Key_Insert);
    // The insert makes the image modified before the bookmark is added, so there are unsaved
    // changes for the Note to join.
    TypeInto(2, 1, "AA");
    Key(Qt::Key_Return);
    Select(6, 1);
    AddBookmark("in the journal");
    const std::vector<FoundJournal> journals = AllJournals(JournalFolder());
    ASSERT_EQ(journals.size(), 1u);
    const auto notes = NotesIn(journals[0].path);
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_EQ(notes[0].size(), 1u);
    EXPECT_EQ(notes[0][0].name, "in the journal");
    EXPECT_EQ(notes[0][0].offset, 5);
}

TEST_F(BookmarksRecovered, ARecoveryPutsTheBookmarksWhereTheStepsLeftThem) {
    const std::string original = Counting(100);
    const std::string path = MakeFile("data.bin", original);
    JournalHeader header = HeaderForThisProcess(path, IdentityOf(path).value_or(FileIdentity{}));
    header.processStart += 1; // a process given this id before, ended
    const std::string journalPath = NewJournalPath(JournalFolder());
    {
        // The block ends before the file is opened, so the journal object is gone by the time the
        // recovery reads what it wrote.
        ContiguousDocument document(std::vector<uint8_t>(original.begin(), original.end()));
        RecoveryJournal journal(journalPath, header);
        // Each Replace below is recorded through this callback, as an edit in the window would be.
        document.SetOnChange([&](const DocumentChange& change, ChangeKind kind) {
            journal.Record(document, change, kind);
        });
        const std::vector<uint8_t> two(2, 0xEE);
        document.Replace({0, 0}, two);
        Bookmark mark;
        // An offset in the document as it is at this step, with the two bytes already in front.
        mark.offset = 10;
        mark.length = 4;
        mark.name = "made then";
        const std::string note = WriteBookmarkFile({mark});
        // Its place between the two inserts matters: a recovery must move the bookmark by the step
        // after the Note and not by the one before it.
        journal.RecordNote({reinterpret_cast<const uint8_t*>(note.data()), note.size()});
        const std::vector<uint8_t> three(3, 0xDD);
        document.Replace({0, 0}, three);
    }
    host.questionReplies = {TModalResult::mrYes};
    Open(path);
    // The original 100 bytes with the inserts of 2 and 3.
    ASSERT_EQ(ImageBytes().size(), 105u);
    ASSERT_EQ(Marks().size(), 1u);
    EXPECT_EQ(Marks()[0].name, "made then");
    // 10 as noted, moved by the 3 bytes inserted after the Note; the length of 4 stays.
    EXPECT_EQ(Marks()[0].Range(), (ByteRange{13, 4}));
    // This process's own journal holds them from now on: replayed, it puts them there too.
    const std::vector<FoundJournal> journals = AllJournals(JournalFolder());
    // Exactly one is left, so the journal that was recovered from is no longer among them.
    ASSERT_EQ(journals.size(), 1u);
    ContiguousDocument again(std::vector<uint8_t>(original.begin(), original.end()));
    BookmarkList list;
    // The list follows each replayed change, and a Note replaces it as a whole, so the result
    // depends on the two coming in their recorded order.
    again.SetOnChange(
        [&](const DocumentChange& change, ChangeKind kind) { list.Follow(change, kind); });
    (void)ReplayJournal(
        again, ReadJournalFile(journals[0].path).steps, [&](std::span<const uint8_t> note) {
            list.ReplaceAll(
                ReadBookmarkFile({reinterpret_cast<const char*>(note.data()), note.size()}).marks);
        });
    ASSERT_EQ(list.All().size(), 1u);
    EXPECT_EQ(list.All()[0].Range(), (ByteRange{13, 4}));
}

} // namespace
