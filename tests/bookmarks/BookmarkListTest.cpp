// Bookmarks following the document: named cases of each way a change meets a bookmark, and seeded
// random edits, undos, redos, groups, adds and removals against a reference that follows every
// byte by its identity.
#include "bookmarks/BookmarkList.h"
#include "document/ContiguousDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace {

// The braces give a range as start and size, and a change as place, bytes removed and bytes
// inserted.
struct Case {
    const char* name;
    ByteRange mark;
    DocumentChange change;
    std::optional<ByteRange> after; // none: taken away
};

class Following : public testing::TestWithParam<Case> {};

TEST_P(Following, MovesGrowsShrinksOrTakesAway) {
    const Case& c = GetParam();
    BookmarkList list;
    Bookmark mark;
    mark.offset = c.mark.start;
    mark.length = c.mark.size;
    list.Add(mark);
    // The list is told of the change directly, with no document behind it.
    list.Follow(c.change, ChangeKind::Replace);
    if (!c.after) {
        EXPECT_TRUE(list.Empty());
    } else {
        ASSERT_EQ(list.All().size(), 1u);
        EXPECT_EQ(list.All()[0].Range(), *c.after);
    }
    // The undo puts it back as it was.
    list.Follow({c.change.at, c.change.inserted, c.change.removed}, ChangeKind::Undo);
    // Shifting alone would not do this. DeleteOverStart leaves {8, 3}, and four bytes put in at 8
    // would only move that to {12, 3}, yet {10, 5} is wanted. So the list has to remember what a
    // change cut off, and the bookmarks it took away altogether.
    ASSERT_EQ(list.All().size(), 1u);
    EXPECT_EQ(list.All()[0].Range(), c.mark);
}

// Ranges are half open: an insert at 10 pushes the bookmark on, one at 15 lies behind it.
// DeleteOverStart removes 8 to 11, so 12, 13 and 14 remain and now start at 8. OverwriteAll keeps
// the bookmark because as many bytes come as go; with nine for five, none of its bytes is left and
// it goes. ReplaceInsideByMore gives 5 - 2 + 6 = 9.
INSTANTIATE_TEST_SUITE_P(
    Bookmark, Following,
    testing::Values(Case{"InsertBefore", {10, 5}, {3, 0, 4}, ByteRange{14, 5}},
                    Case{"InsertAtStart", {10, 5}, {10, 0, 2}, ByteRange{12, 5}},
                    Case{"InsertInside", {10, 5}, {12, 0, 3}, ByteRange{10, 8}},
                    Case{"InsertAtEnd", {10, 5}, {15, 0, 3}, ByteRange{10, 5}},
                    Case{"DeleteBefore", {10, 5}, {2, 4, 0}, ByteRange{6, 5}},
                    Case{"DeleteInside", {10, 5}, {11, 2, 0}, ByteRange{10, 3}},
                    Case{"DeleteOverStart", {10, 5}, {8, 4, 0}, ByteRange{8, 3}},
                    Case{"DeleteOverEnd", {10, 5}, {13, 4, 0}, ByteRange{10, 3}},
                    Case{"DeleteAll", {10, 5}, {10, 5, 0}, std::nullopt},
                    Case{"DeleteAround", {10, 5}, {9, 8, 0}, std::nullopt},
                    Case{"OverwriteAll", {10, 5}, {10, 5, 5}, ByteRange{10, 5}},
                    Case{"ReplaceAllByMore", {10, 5}, {10, 5, 9}, std::nullopt},
                    Case{"ReplaceInsideByMore", {10, 5}, {11, 2, 6}, ByteRange{10, 9}},
                    Case{"DeleteAfter", {10, 5}, {15, 3, 0}, ByteRange{10, 5}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The reference: every byte has an identity of its own, and each bookmark is the span of the
// bytes that belong to it. A byte put in between two of a bookmark's bytes joins it; an undo and
// a redo bring back the very bytes they had.
class Reference {
public:
    explicit Reference(int64_t size) {
        for (int64_t i = 0; i < size; ++i)
            bytes_.push_back(next_++);
    }
    void Replace(const DocumentChange& change) {
        std::vector<uint64_t> put;
        const auto at = static_cast<size_t>(change.at);
        std::vector<uint64_t> joined;
        if (change.removed == change.inserted)
            return; // an overwrite keeps every byte where it is, as the same byte
        bytes_.erase(bytes_.begin() + change.at, bytes_.begin() + change.at + change.removed);
        // Looked at after the erase, so these two are the neighbours across the gap. Replacing 11
        // and 12 in a bookmark at 10 to 14 leaves 10 and 13 side by side, both its own, and the
        // new bytes join. At either end of the document a neighbour is missing, so nothing joins.
        if (at > 0 && at < bytes_.size())
            for (const auto& [id, members] : marks_)
                if (members.contains(bytes_[at - 1]) && members.contains(bytes_[at]))
                    joined.push_back(id);
        for (int64_t i = 0; i < change.inserted; ++i) {
            put.push_back(next_++);
            for (const uint64_t id : joined)
                marks_[id].insert(put.back());
        }
        bytes_.insert(bytes_.begin() + change.at, put.begin(), put.end());
    }
    std::vector<uint64_t> Bytes() const { return bytes_; }
    // Only the bytes go back. The bookmarks' sets stay, so a bookmark has its bytes again as soon
    // as they return.
    void Restore(std::vector<uint64_t> bytes) { bytes_ = std::move(bytes); }
    void Add(uint64_t id, ByteRange range) {
        for (int64_t i = range.start; i < range.End(); ++i)
            marks_[id].insert(bytes_[static_cast<size_t>(i)]);
    }
    void Remove(uint64_t id) { marks_.erase(id); }
    // A bookmark is its span: the bytes an undo or a redo brings back between two of its own are
    // its own too.
    std::map<uint64_t, ByteRange> Spans() {
        // Not only a reading: the loop at the end adds to the sets, and Replace relies on them
        // when it looks at the neighbours.
        std::map<uint64_t, ByteRange> spans;
        for (auto& [id, members] : marks_) {
            int64_t first = -1;
            int64_t last = -1;
            for (size_t i = 0; i < bytes_.size(); ++i)
                if (members.contains(bytes_[i])) {
                    if (first < 0)
                        first = static_cast<int64_t>(i);
                    last = static_cast<int64_t>(i);
                }
            // None of its bytes is in the document now. It is left out of the result as the list
            // leaves it out, but its set is kept for an undo.
            if (first < 0)
                continue;
            spans[id] = {first, last + 1 - first};
            // Suppose byte 11 is deleted, a bookmark is added over 10 and 12, and the deletion is
            // undone: 11 now lies inside the span without being in the set, and is put in here.
            for (int64_t i = first; i <= last; ++i)
                members.insert(bytes_[static_cast<size_t>(i)]);
        }
        return spans;
    }

private:
    std::vector<uint64_t> bytes_;
    // Never set back, not even by Restore, so no two bytes ever share an identity.
    uint64_t next_ = 1;
    // The sets keep the identities of deleted bytes too; without them an undo could not bring a
    // bookmark back.
    std::map<uint64_t, std::set<uint64_t>> marks_;
};

std::map<uint64_t, ByteRange> SpansOf(const BookmarkList& list) {
    std::map<uint64_t, ByteRange> spans;
    for (const Bookmark& mark : list.All())
        spans[mark.id] = mark.Range();
    return spans;
}

TEST(BookmarkFollowing, SeededEditsUndosAndRedosAgreeWithTheReference) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Draws from 0 to most, both included. A negative most counts as 0, since the distribution
        // needs a range that is not reversed.
        const auto pick = [&](int64_t most) {
            return std::uniform_int_distribution<int64_t>(0, std::max<int64_t>(most, 0))(random);
        };
        std::vector<uint8_t> start(200, 0);
        ContiguousDocument document(start);
        BookmarkList list;
        Reference reference(200);
        // The list hears of edits, undos and redos only through the document, so the changes the
        // document reports are tested along with it. The reference is driven by the test itself.
        document.SetOnChange(
            [&](const DocumentChange& change, ChangeKind kind) { list.Follow(change, kind); });
        document.SetOnGroup([&](GroupEdge edge) { list.FollowGroup(edge); });
        // Whole copies, so the reference needs no undo logic of its own that could share a mistake
        // with the list. Both stacks have to move in step with the document's undo and redo.
        std::vector<std::vector<uint64_t>> undone; // the reference's bytes before each step
        std::vector<std::vector<uint64_t>> redone; // and after each step undone
        const auto edit = [&] {
            const int64_t size = document.Size();
            const int64_t at = pick(size);
            // Never reaches past the end, and is at most 12.
            const int64_t removed = pick(std::min<int64_t>(size - at, 12));
            // About half of the edits insert nothing, so that bytes are also purely deleted.
            const int64_t inserted = pick(1) ? pick(12) : 0;
            const DocumentChange change{at, removed, inserted};
            reference.Replace(change);
            document.Replace({at, removed}, std::vector<uint8_t>(static_cast<size_t>(inserted), 1));
        };
        for (int round = 0; round < 300; ++round) {
            const int64_t what = pick(9);
            // An empty document always gets an edit, as a bookmark needs a byte to stand on. A
            // draw of 9, or one whose condition fails, changes nothing, and the comparison still
            // runs.
            if (what <= 3 || document.Size() == 0) {
                undone.push_back(reference.Bytes());
                // A new edit ends what could be redone; an entry left here would belong to a
                // history that is gone.
                redone.clear();
                edit();
            } else if (what == 4) {
                undone.push_back(reference.Bytes());
                redone.clear();
                // One to three edits with a single copy taken before them: the group is undone as
                // one step.
                document.BeginGroup();
                for (int64_t n = 1 + pick(2); n-- > 0;)
                    edit();
                document.EndGroup();
            } else if (what == 5 && document.CanUndo()) {
                // The present bytes have to be saved before Restore replaces them, or the redo
                // would have nothing to go back to.
                redone.push_back(reference.Bytes());
                reference.Restore(undone.back());
                undone.pop_back();
                document.Undo();
            } else if (what == 6 && document.CanRedo()) {
                undone.push_back(reference.Bytes());
                reference.Restore(redone.back());
                redone.pop_back();
                document.Redo();
            } else if (what == 7) {
                Bookmark mark;
                mark.offset = pick(document.Size() - 1);
                // From 1 to 21 bytes, cut so that the end stays within the document.
                mark.length = 1 + pick(std::min<int64_t>(document.Size() - mark.offset - 1, 20));
                // The list hands out the id, and the reference uses the same one, so the two maps
                // can be compared directly.
                reference.Add(list.Add(mark), mark.Range());
            } else if (what == 8 && !list.Empty()) {
                const uint64_t id = list.All()[static_cast<size_t>(pick(
                                                   static_cast<int64_t>(list.All().size()) - 1))]
                                        .id;
                list.Remove(id);
                reference.Remove(id);
            }
            ASSERT_EQ(SpansOf(list), reference.Spans()) << "seed " << seed << ", round " << round;
        }
    }
}

TEST(BookmarkLookups, FindTheNextThePreviousAndThoseOnAPage) {
    BookmarkList list;
    // The first range covers the other two, so a lookup cannot stop at the nearest start: the one
    // that begins far before a page may still reach into it.
    for (const ByteRange range : {ByteRange{0, 1000}, ByteRange{100, 5}, ByteRange{300, 2}}) {
        Bookmark mark;
        mark.offset = range.start;
        mark.length = range.size;
        list.Add(mark);
    }
    Bookmark lost;
    lost.offset = 200;
    lost.place = BookmarkPlace::NotFound;
    list.Add(lost);
    EXPECT_EQ(list.NextAfter(100)->offset, 300); // the lost one is passed over
    EXPECT_EQ(list.NextAfter(300), nullptr);
    EXPECT_EQ(list.PreviousBefore(300)->offset, 100);
    EXPECT_EQ(list.PreviousBefore(0), nullptr);
    std::vector<int64_t> seen;
    // The page is 150 to 349. The bookmark at 300 starts in it and the one at 0 reaches across it;
    // 100 to 104 ends before it, and the lost one at 200 is not told. The later start comes first.
    list.Overlapping({150, 200}, [&](const Bookmark& m) { seen.push_back(m.offset); });
    EXPECT_EQ(seen, (std::vector<int64_t>{300, 0}));
    seen.clear();
    // The long bookmark's last byte is 999, so it only touches this page.
    list.Overlapping({1000, 10}, [&](const Bookmark& m) { seen.push_back(m.offset); });
    EXPECT_TRUE(seen.empty());
}

} // namespace
