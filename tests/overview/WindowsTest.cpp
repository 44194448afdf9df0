// Edit > Statistics of Selection and View > Strings, driven as the user drives them: the windows
// fill behind the main one, a value or a string chosen there moves the main window to it.
#include "tests/support/EditorFixture.h"

#include "SeededBytes.h"
#include "editor/OverviewCommands.h"
#include "editor/SelectionCommands.h"
#include "overview/StatisticsForm.h"
#include "overview/StringsForm.h"
#include "platform/Edit.h"
#include "platform/Histogram.h"
#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/ValueTable.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"

#include <QTest>

#include <memory>

namespace {

std::string AsText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class Windows : public EditorFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, since both windows attach to the form it provides.
        EditorFixture::SetUp();
        statistics = std::make_unique<TStatisticsForm>(nullptr);
        statistics->Attach(*form);
        strings = std::make_unique<TStringsForm>(nullptr);
        strings->Attach(*form);
    }
    // The two windows are attached to the main form, so they are destroyed before the base fixture
    // tears down.
    void TearDown() override {
        statistics.reset();
        strings.reset();
        EditorFixture::TearDown();
    }
    void Click(const char* item) { static_cast<TMenuItem*>(form->FindComponent(item))->Click(); }
    // The offset in the file of the grid's current cell. Row 0 and column 0 of the grid hold no
    // data, hence the two subtractions: with 16 bytes per row and a page starting at 0, row 2 and
    // column 3 give 16 + 2 = 18.
    int64_t Cursor() const {
        const int64_t perRow = form->State().Layout.BytesPerRow();
        return form->State().PageStart + (form->Grid->Row() - 1) * perRow + form->Grid->Col() - 1;
    }
    // Finds the row whose first column is exactly first, or -1 when there is none. Rows are looked
    // up by text because sorting or filtering a table changes their numbers.
    int RowOf(const TValueTable& table, const std::string& first) const {
        for (int row = 0; row < table.RowCount(); ++row)
            if (table.CellText(row, 0) == first)
                return row;
        return -1;
    }
    std::unique_ptr<TStatisticsForm> statistics;
    std::unique_ptr<TStringsForm> strings;
};

TEST_F(Windows, StatisticsCountEachValueAndShowEveryOneThatOccurs) {
    std::string bytes(3000, '\0');
    bytes += std::string(200, 'A') + "B";
    // 3000 zeros, 200 times A and one B make 3201 bytes, so the last offset is 3200, or C80 in
    // hexadecimal.
    OpenBytes(bytes);
    Click("Statistics1");
    // Runs the event loop until the count is complete, for at most ten seconds; the checks below
    // read its results, so a timeout ends the test here.
    ASSERT_TRUE(QTest::qWaitFor([this] { return statistics->Counted(); }, 10000));
    EXPECT_TRUE(statistics->Showing());
    EXPECT_EQ(statistics->Caption(), "Statistics");
    EXPECT_EQ(statistics->Type1->Caption(), "Type: data");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // entropy is about 0.34 bits per byte, and its further digits are left open.
    EXPECT_EQ(statistics->Range1->Caption().rfind("Bytes 0 to C80: 3201 bytes, entropy 0.", 0), 0u)
        << statistics->Range1->Caption();
    TValueTable& counts = *statistics->Counts1;
    ASSERT_EQ(counts.RowCount(), 256);
    // Sorted by count, largest first, the three values that occur take rows 0 to 2 with 3000, 200
    // and 1.
    counts.SortBy(2, true);
    EXPECT_EQ(counts.CellText(0, 0), "00");
    EXPECT_EQ(counts.CellText(0, 2), "3000");
    EXPECT_EQ(counts.CellText(1, 0), "41");
    EXPECT_EQ(counts.CellText(2, 0), "42");
    EXPECT_EQ(counts.CellText(2, 2), "1");
    // The value that occurs once has a bar; the ones that never occur have none.
    EXPECT_GE(statistics->Histogram1->BarHeight(0x42), 2);
    EXPECT_GT(statistics->Histogram1->BarHeight(0x00), statistics->Histogram1->BarHeight(0x41));
    EXPECT_EQ(statistics->Histogram1->BarHeight(0x43), 0);
}

TEST_F(Windows, StatisticsOfTheSelectionCountOnlyIt) {
    OpenBytes("xxABBAyy");
    // The range is an offset and a length: 4 bytes from offset 2 are "ABBA", the bytes 2 to 5. Two
    // values, each half of the bytes, give exactly 1 bit of entropy.
    form->Selections().ShowSelected({2, 4});
    Click("Statistics1");
    ASSERT_TRUE(QTest::qWaitFor([this] { return statistics->Counted(); }, 10000));
    EXPECT_EQ(statistics->Range1->Caption(), "Bytes 2 to 5: 4 bytes, entropy 1.0000 bits per byte");
    TValueTable& counts = *statistics->Counts1;
    // 78 is the x outside the selection: it keeps its row in the table, with a count of 0.
    EXPECT_EQ(counts.CellText(RowOf(counts, "78"), 2), "0");
    EXPECT_EQ(counts.CellText(RowOf(counts, "41"), 2), "2");
}

TEST_F(Windows, AChosenValueStepsToItsNextOccurrence) {
    // B stands at offsets 2 and 6, A at offset 10.
    OpenBytes("..B...B...A.");
    Click("Statistics1");
    ASSERT_TRUE(QTest::qWaitFor([this] { return statistics->Counted(); }, 10000));
    TValueTable& counts = *statistics->Counts1;
    counts.ChooseRow(RowOf(counts, "42"));
    EXPECT_EQ(Cursor(), 2);
    // The same row chosen again searches on from the cursor, now at 2, and so reaches the B at 6.
    counts.ChooseRow(RowOf(counts, "42"));
    EXPECT_EQ(Cursor(), 6);
    THistogram& histogram = *statistics->Histogram1;
    QWidget& bars = WidgetOf(histogram);
    // The middle of the bar for 41, with the width shared by 256 bars: at 512 pixels, (65 * 512 +
    // 256) / 256 = 131, within the bar's pixels 130 and 131. Multiplying before dividing keeps the
    // position right when the width is no multiple of 256.
    const int x = (0x41 * bars.width() + bars.width() / 2) / 256;
    ASSERT_EQ(histogram.ValueAt(x), 0x41);
    QTest::mouseClick(&bars, Qt::LeftButton, {}, QPoint(x, bars.height() / 2));
    EXPECT_EQ(Cursor(), 10);
}

TEST_F(Windows, WhatIsThisTellsTheSelectionsOwnType) {
    std::vector<uint8_t> bytes = RandomBytes(5000, 1);
    const std::string words = "plain words of text\n";
    bytes.insert(bytes.begin() + 1000, words.begin(), words.end());
    OpenBytes(AsText(bytes));
    // The selection is exactly the 20 bytes of text put in at 1000, with random bytes on both
    // sides.
    form->Selections().ShowSelected({1000, static_cast<int64_t>(words.size())});
    Click("Statistics1");
    ASSERT_TRUE(QTest::qWaitFor([this] { return statistics->Counted(); }, 10000));
    // Even with text selected, the label first gives the type of the whole file; only the button
    // below asks about the selection.
    EXPECT_EQ(statistics->Type1->Caption(), "Type: data");
    QTest::mouseClick(WindowOf(*statistics).findChild<QWidget*>("WhatIsThis1"), Qt::LeftButton);
    EXPECT_EQ(statistics->Type1->Caption(), "This is: ASCII text");
}

TEST_F(Windows, StringsAreListedFilteredAndEnterGoesThere) {
    std::vector<uint8_t> bytes = RandomBytes(3000, 2);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(byte & 0x07); // no text in the noise
    const std::string hello = "Hello, world";
    // The wide string goes in behind this one, so this one stays at 2000, which the list shows as
    // 7D0.
    bytes.insert(bytes.begin() + 2000, hello.begin(), hello.end());
    std::vector<uint8_t> wide;
    for (const char c : std::string("Wide words"))
        wide.insert(wide.end(), {static_cast<uint8_t>(c), 0});
    // An odd offset, so the search must also find UTF-16 text that does not start on an even byte.
    bytes.insert(bytes.begin() + 2501, wide.begin(), wide.end());
    OpenBytes(AsText(bytes));
    Click("Strings1");
    ASSERT_TRUE(QTest::qWaitFor([this] { return strings->Found(); }, 10000));
    EXPECT_EQ(strings->Caption(), "Strings");
    TValueTable& list = *strings->List1;
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(strings->Count1->Caption(), "2 strings");
    EXPECT_EQ(list.CellText(0, 0), "7D0");
    EXPECT_EQ(list.CellText(0, 3), "Hello, world");
    EXPECT_EQ(list.CellText(1, 1), "UTF-16 LE");
    EXPECT_EQ(list.CellText(1, 3), "Wide words");
    // The length is in bytes: ten characters of two bytes each.
    EXPECT_EQ(list.CellText(1, 2), "20");
    // The filter ignores case, and the list is narrowed by the time the typing returns, with no
    // wait.
    QTest::keyClicks(WidgetOf(strings->Filter1), "WORDS");
    ASSERT_EQ(list.RowCount(), 1);
    QTableView& view = WidgetOf(list);
    view.setFocus();
    view.setCurrentIndex(view.model()->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Return);
    // Row 0 was "Hello, world" before the filter, so the row chosen must be taken from the
    // filtered list.
    EXPECT_EQ(form->Selections().Selected(), (ByteRange{2501, 20}));
    EXPECT_LE(form->State().PageStart, 2501);
    // The sum is the first offset past the page, so it must be strictly greater for the string's
    // start to be visible.
    EXPECT_GT(form->State().PageStart + form->State().Layout.BytesPerPage(), 2501);
    // A longer least length finds them again; a length that is no number is refused.
    strings->Filter1->SetText("");
    // The least length counts characters: "Hello, world" has 12 and stays, "Wide words" has 10 and
    // goes, although it takes 20 bytes.
    strings->Fewest1->SetText("11");
    ASSERT_TRUE(QTest::qWaitFor([this] { return strings->Found(); }, 10000));
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.CellText(0, 3), "Hello, world");
    strings->Fewest1->SetText("0");
    EXPECT_EQ(strings->Count1->Caption(), "The least length is a number from 1 to 1000");
    // The refused length leaves the previous result in the list.
    EXPECT_EQ(list.RowCount(), 1);
}

} // namespace
