// Bookmarks found again by their anchors after another program changed the file: at, before and
// after a bookmark, shrunk below it, and changed at its bytes.
#include "bookmarks/Anchors.h"
#include "document/ContiguousDocument.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

Bookmark MarkOn(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length) {
    Bookmark mark;
    mark.offset = offset;
    mark.length = length;
    TakeAnchor(mark, ContiguousDocument(bytes));
    return mark;
}

Bookmark FoundIn(Bookmark mark, const std::vector<uint8_t>& bytes) {
    FindByAnchor(mark, ContiguousDocument(bytes));
    return mark;
}

TEST(Anchors, FollowTheBytesWhenTheFileChangedBeforeOrAfterTheBookmark) {
    const std::vector<uint8_t> old = Noise(10000, 1);
    const Bookmark mark = MarkOn(old, 5000, 8);

    std::vector<uint8_t> after = old;
    after.insert(after.begin() + 7000, 300, 0xAA);
    const Bookmark kept = FoundIn(mark, after);
    EXPECT_TRUE(kept.Placed());
    EXPECT_EQ(kept.offset, 5000);

    std::vector<uint8_t> before = old;
    before.erase(before.begin() + 100, before.begin() + 1100);
    const Bookmark moved = FoundIn(mark, before);
    EXPECT_TRUE(moved.Placed());
    EXPECT_EQ(moved.offset, 4000);
    EXPECT_EQ(moved.length, 8);
}

TEST(Anchors, ABookmarkWhoseBytesChangedIsMarkedNotPutOnOtherBytes) {
    const std::vector<uint8_t> old = Noise(10000, 2);
    const Bookmark mark = MarkOn(old, 5000, 8);
    std::vector<uint8_t> at = old;
    at[5002] ^= 0xFF;
    const Bookmark lost = FoundIn(mark, at);
    EXPECT_EQ(lost.place, BookmarkPlace::NotFound);
    EXPECT_EQ(lost.offset, 5000);

    // Farther than the search reaches, it is not looked for.
    std::vector<uint8_t> far = old;
    far.insert(far.begin(), static_cast<size_t>(kAnchorReach) * 2, 0);
    EXPECT_EQ(FoundIn(mark, far).place, BookmarkPlace::NotFound);
}

TEST(Anchors, ABookmarkPastTheEndOfAShrunkFileIsMarkedNotMoved) {
    const std::vector<uint8_t> old = Noise(10000, 3);
    const Bookmark mark = MarkOn(old, 9000, 4);
    const std::vector<uint8_t> shrunk(old.begin(), old.begin() + 6000);
    const Bookmark past = FoundIn(mark, shrunk);
    EXPECT_EQ(past.place, BookmarkPlace::PastEnd);
    EXPECT_EQ(past.offset, 9000);

    // One an import put far past any end is not looked for there.
    Bookmark far = mark;
    far.offset = std::numeric_limits<int64_t>::max() - 1;
    far.anchorBefore = 0;
    EXPECT_EQ(FoundIn(far, shrunk).place, BookmarkPlace::PastEnd);

    // One that only ends past the new end is cut to it.
    const Bookmark tail = MarkOn(old, 5990, 100);
    const Bookmark cut = FoundIn(tail, shrunk);
    EXPECT_TRUE(cut.Placed());
    EXPECT_EQ(cut.Range(), (ByteRange{5990, 10}));
}

TEST(Anchors, OfTheCopiesOfAnAnchorTheNearestIsTaken) {
    std::vector<uint8_t> bytes(4000, 0);
    const std::string word = "MARKMARKMARKMARKMARKMARKMARKMARK";
    for (const size_t place : {1000u, 2000u, 3000u})
        std::copy(word.begin(), word.end(), bytes.begin() + static_cast<long>(place));
    Bookmark mark = MarkOn(bytes, 2016, 1);
    std::vector<uint8_t> shifted(bytes.begin() + 10, bytes.end());
    EXPECT_EQ(FoundIn(mark, shifted).offset, 2006);
}

} // namespace
