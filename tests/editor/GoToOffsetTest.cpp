// Edit > Go to Offset...: the offset's row becomes the page's first row and the cursor lands on
// the byte; what is past the end or not a number is refused with a message.
#include "tests/support/EditingFixture.h"

#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include <ostream>

namespace {

// Drives the Go to Offset command with queued replies to its input box, then reads back the page
// start, slider, cell cursor and messages. The table-driven test starts each row from the same
// page and cell, so a refusal shows as nothing having moved. The separate tests cover what lasts
// between calls or precedes the move: the text offered again, an empty image and an edit not yet
// written.
struct GoToCase {
    const char* name;
    const char* typed;
    int64_t page; // the page start afterwards; the file has 1000 bytes, the page was at 100
    int col, row;
    std::string message;
};

void PrintTo(const GoToCase& c, std::ostream* os) {
    *os << c.name;
}

class GoTo : public EditingFixture, public testing::WithParamInterface<GoToCase> {};

std::string NotAnOffset(const std::string& typed) {
    return "'" + typed +
           "' is not an offset: type it in hex (1F4, 0x1F4, $1F4) or decimal (500d, "
           "#500).";
}

} // namespace

TEST_P(GoTo, MovesToTheOffsetOrRefuses) {
    const GoToCase& c = GetParam();
    OpenBytes(Counting(1000));
    // The page is set before the cell is selected, as a page move can carry the cursor along with
    // its byte. Cell (3, 3) then stands for offset 140, and a refused input must leave both as
    // they are.
    form->tr1->SetPosition(100);
    Select(3, 3);
    host.inputReplies.push_back(c.typed);
    form->GoToOffset1->Click();
    EXPECT_EQ(form->State().PageStart, c.page);
    EXPECT_EQ(form->tr1->Position(), c.page);
    EXPECT_EQ(form->Grid->Col(), c.col);
    EXPECT_EQ(form->Grid->Row(), c.row);
    // The streamed front() is evaluated only when the expectation fails, and then the list has an
    // entry.
    if (!c.message.empty())
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    else
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

// Rows are 19 bytes long and counted from the current page start, 100. Offset 500 is 400 further:
// 21 rows make 399, so the page is 499 and the column 2. 0x12D is 301, read as hex despite its
// final D: ten rows reach 290, and 11 bytes on is column 12. Offset 0 lies before the row start at
// 5, so the page stops at 0. The last valid offset is 999, as 1000 equals the size.
INSTANTIATE_TEST_SUITE_P(
    Inputs, GoTo,
    testing::Values(
        // The rows lie as on the page at 100: the row of 500 begins at 499.
        GoToCase{"Hex", "1F4", 499, 2, 1, ""}, GoToCase{"HexLowerCase", "1f4", 499, 2, 1, ""},
        GoToCase{"HexZeroX", "0x1F4", 499, 2, 1, ""}, GoToCase{"HexDollar", "$1F4", 499, 2, 1, ""},
        GoToCase{"DecimalTrailingD", "500d", 499, 2, 1, ""},
        GoToCase{"DecimalHash", "#500", 499, 2, 1, ""},
        GoToCase{"BlanksAround", "  1F4 ", 499, 2, 1, ""},
        GoToCase{"HexEndingInD", "0x12D", 290, 12, 1, ""},
        GoToCase{"ZeroBeforeTheFirstRowStart", "0", 0, 1, 1, ""},
        GoToCase{"OnTheFirstRowAlready", "#110", 100, 11, 1, ""},
        GoToCase{"TheLastByte", "3E7", 993, 7, 1, ""},
        GoToCase{"PastTheEnd", "3E8", 100, 3, 3,
                 "Offset 3E8 (1000) is past the end: the file is 1000 bytes long."},
        GoToCase{"FarPastTheEnd", "99999999999999999999d", 100, 3, 3,
                 "Offset 99999999999999999999d is past the end: the file is 1000 bytes long."},
        GoToCase{"Garbage", "zz", 100, 3, 3, NotAnOffset("zz")},
        GoToCase{"Negative", "-5", 100, 3, 3, NotAnOffset("-5")},
        GoToCase{"DecimalWithHexDigits", "#1F", 100, 3, 3, NotAnOffset("#1F")},
        GoToCase{"Empty", "", 100, 3, 3, NotAnOffset("")}),
    [](const auto& info) { return std::string(info.param.name); });

using GoToOffset = EditingFixture;

TEST_F(GoToOffset, OffersTheLastTextAgainAndCancelChangesNothing) {
    OpenBytes(Counting(1000));
    // The replies are used in order, and the empty optional stands for Cancel. A refused text is
    // offered again too, so it can be corrected.
    host.inputReplies = {"3E8", "1F4", std::nullopt};
    form->GoToOffset1->Click();
    form->GoToOffset1->Click();
    form->GoToOffset1->Click();
    EXPECT_EQ(host.inputValues, (std::vector<std::string>{"", "3E8", "1F4"}));
    // From page 0 the row holding 500 starts at 26 * 19 = 494, not at 499 as in the table above.
    // The cancelled third call leaves it there.
    EXPECT_EQ(form->State().PageStart, 494);
    EXPECT_NE(host.lastPrompt.find("hex (1F4, 0x1F4, $1F4) or decimal (500d, #500)"),
              std::string::npos);
}

// With no bytes even offset 0 is past the end, since an offset must be below the size.
TEST_F(GoToOffset, AnEmptyImageHasNoOffsetToGoTo) {
    host.inputReplies.push_back("0");
    form->GoToOffset1->Click();
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Offset 0 (0) is past the end: the file is 0 bytes long."});
}

TEST_F(GoToOffset, WritesThePendingEditFirst) {
    OpenBytes(Counting(1000));
    TypeInto(2, 1, "41");
    host.inputReplies.push_back("1F4");
    form->GoToOffset1->Click();
    // The typed byte has to reach offset 1 although the page has since moved to 494, where the
    // same cell stands for offset 495.
    EXPECT_EQ(Byte(1), 0x41);
    EXPECT_EQ(form->State().PageStart, 494);
    EXPECT_FALSE(form->Grid->EditorOpen());
}
