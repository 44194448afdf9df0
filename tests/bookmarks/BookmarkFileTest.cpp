// The bookmark file: what is written reads back the same, and a damaged or foreign one is refused
// saying what is wrong.
#include "bookmarks/BookmarkFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BookmarkFile, WrittenListsReadBackWithTheirTextsInTheCodePage) {
    Bookmark mark;
    mark.offset = 4096;
    mark.length = 12;
    // Written in the single-byte code page, where 0xE9 and 0x80 stand for characters that take two
    // and three bytes in UTF-8. The quotes have to be escaped, or they would end the JSON string
    // early.
    mark.name = "Caf\xE9 \x80 \"header\"";
    // JSON strings may not hold raw control characters, so the line feed, the tab and the 0x01
    // come back only if the writer escapes them.
    mark.note = "line one\nline two\t\x01";
    mark.colour = BookmarkColour::Purple;
    mark.anchor = {0, 1, 0xFF};
    mark.anchorBefore = 1;
    // 0xFF occurs in no UTF-8 text, so the path is compared as bytes that have to survive whatever
    // form the file gives them.
    BookmarkedFile file{"/tmp/\xFF odd name", {1, 2, 3, 4, 5, 1}, true};
    const std::string text = WriteBookmarkFile({mark}, &file);
    // Looks at the written text itself: the round trip below would also pass if writer and reader
    // shared a wrong encoding.
    EXPECT_NE(text.find("Caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos) << text;

    const BookmarkFileContents read = ReadBookmarkFile(text);
    ASSERT_EQ(read.marks.size(), 1u);
    const Bookmark& back = read.marks[0];
    EXPECT_EQ(back.Range(), mark.Range());
    EXPECT_EQ(back.name, mark.name);
    EXPECT_EQ(back.note, mark.note);
    EXPECT_EQ(back.colour, mark.colour);
    EXPECT_EQ(back.anchor, mark.anchor);
    EXPECT_EQ(back.anchorBefore, 1);
    ASSERT_TRUE(read.file);
    EXPECT_EQ(read.file->path, file.path);
    EXPECT_TRUE(read.file->identity.SameContents(file.identity));
    EXPECT_TRUE(read.file->edited);
}

TEST(BookmarkFile, AScriptsListNeedsOnlyOffsetsAndMayCarryItsOwnMembers) {
    // The unknown member "tool" has to be passed over, not refused.
    const BookmarkFileContents read = ReadBookmarkFile(
        R"({"format": "orlimo-bookmarks", "version": 1, "tool": "mine",
            "bookmarks": [{"offset": 5}, {"offset": 9, "length": 3, "name": "\u20ac\ud83d\ude00"}]})");
    ASSERT_EQ(read.marks.size(), 2u);
    // No length was given, so the bookmark covers the one byte at 5.
    EXPECT_EQ(read.marks[0].Range(), (ByteRange{5, 1}));
    EXPECT_EQ(read.marks[0].colour, BookmarkColour::Yellow);
    EXPECT_EQ(read.marks[1].name, "\x80?"); // outside the code page: "?"
    EXPECT_FALSE(read.file);
}

struct Damaged {
    const char* name;
    std::string text;
    // A part of the error's message, not the whole of it.
    std::string said;
};

class DamagedFile : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedFile, IsRefusedSayingWhy) {
    // Caught by hand because the message matters too. A read that returns reaches FAIL, and an
    // exception of another type leaves the test and fails it.
    try {
        (void)ReadBookmarkFile(GetParam().text);
        FAIL() << "read";
    } catch (const BookmarkFileError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().said), std::string::npos)
            << error.what();
    }
}

// A file of ours whose list is list.
std::string Listing(const std::string& list) {
    // The list is pasted in as it is, so a case can pass broken JSON.
    return R"({"format": "orlimo-bookmarks", "version": 1, "bookmarks": )" + list + "}";
}

// The offset in Overflowing still fits 64 signed bits, but adding its length of 100 does not,
// while HugeNumber does not fit by itself. In AnchorBeforeTheFile two anchor bytes would lie
// before offset 1, so the anchor would begin at -1.
INSTANTIATE_TEST_SUITE_P(
    Bookmark, DamagedFile,
    testing::Values(
        Damaged{"Empty", "", "no JSON"},
        Damaged{"CutShort", R"({"format": "orlimo-bookmarks", "version": 1, "bookmarks": [{"off)",
                "no JSON"},
        Damaged{"NotOurs", R"({"bookmarks": []})", "no bookmark file"},
        Damaged{"ALaterVersion", R"({"format": "orlimo-bookmarks", "version": 2, "bookmarks": []})",
                "version 2"},
        Damaged{"NegativeOffset", Listing(R"([{"offset": -1}])"), "out of range"},
        Damaged{"ZeroLength", Listing(R"([{"offset": 1, "length": 0}])"), "out of range"},
        Damaged{"Overflowing", Listing(R"([{"offset": 9223372036854775800, "length": 100}])"),
                "out of range"},
        Damaged{"HugeNumber", Listing(R"([{"offset": 99999999999999999999}])"), "out of range"},
        Damaged{"Fraction", Listing(R"([{"offset": 1.5}])"), "whole numbers"},
        Damaged{"TextOffset", Listing(R"([{"offset": "1"}])"), "no whole number"},
        Damaged{"UnknownColour", Listing(R"([{"offset": 1, "colour": "#ff0000"}])"), "colour"},
        Damaged{"BadUtf8", Listing("[{\"offset\": 1, \"name\": \"\xC3\"}]"), "no UTF-8"},
        Damaged{"LoneSurrogate", Listing(R"([{"offset": 1, "name": "\ud800"}])"), "surrogate"},
        Damaged{"AnchorNotHex", Listing(R"([{"offset": 1, "anchor": "zz"}])"), "no hex digit"},
        Damaged{"AnchorBeforeTheFile",
                Listing(R"([{"offset": 1, "anchor": "0000", "anchorBefore": 2}])"), "does not fit"},
        Damaged{"DeeplyNested", Listing(std::string(10000, '[') + std::string(10000, ']')),
                "nested too deeply"},
        Damaged{"TwiceNamed", R"({"format": "orlimo-bookmarks", "format": "x", "version": 1})",
                "given twice"},
        Damaged{"TrailingBytes", Listing("[]") + " x", "nothing may follow"}),
    [](const testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

} // namespace
