// Every implementation of Document against one contract: seeded random edits checked against a
// plain vector and its own history after every operation, and the cases at piece boundaries
// where a piece table goes wrong first.
#include "document/ContiguousDocument.h"
#include "document/Document.h"
#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "tests/document/DocumentOracle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Factory = std::function<std::unique_ptr<Document>(const Bytes&)>;

// One way to make a Document from given bytes. The name becomes part of the test names, so it has
// to be unique and hold just letters, digits or underscores.
struct Implementation {
    std::string name;
    Factory make;
};

// GoogleTest finds this by argument lookup and prints the name for a parameter, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
}

// A source whose bytes are not in memory to the document's eyes, so that every read and visit
// goes through Read.
class OnDemand : public ByteSource {
public:
    explicit OnDemand(const Bytes& bytes) : memory_(bytes) {}
    int64_t Size() const override { return memory_.Size(); }
    size_t Read(int64_t at, std::span<uint8_t> into) const override {
        // Gives at most 3 bytes a call, as a source is free to do, so the reader has to loop: 7
        // bytes take three calls of 3, 3 and 1.
        return memory_.Read(at, into.first(std::min<size_t>(into.size(), 3)));
    }

private:
    MemorySource memory_;
};

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Reads the document in small steps, so that reads start and end inside pieces and across their
// joins.
Bytes Contents(const Document& document) {
    Bytes bytes(static_cast<size_t>(document.Size()) + 3, 0xEE);
    size_t done = 0;
    while (done < static_cast<size_t>(document.Size())) {
        const size_t got =
            document.Read(static_cast<int64_t>(done), std::span(bytes).subspan(done, 7));
        // A read that gives nothing before the end stops the loop. The result is then too short
        // and fails the caller's comparison, where the test would otherwise hang.
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

// A change that claims to cover what happened between before and after must leave the bytes
// before it and after it as they were.
void ExpectCovers(const DocumentChange& change, const Bytes& before, const Bytes& after) {
    // The bounds are checked first because the iterators below are built from them. A failed
    // ASSERT leaves just this helper, so callers in a loop look at HasFailure themselves.
    ASSERT_GE(change.at, 0);
    ASSERT_GE(change.removed, 0);
    ASSERT_GE(change.inserted, 0);
    ASSERT_LE(change.at + change.removed, static_cast<int64_t>(before.size()));
    // For {3, 4, 2} the size has to shrink by 2.
    ASSERT_EQ(static_cast<int64_t>(after.size()) - static_cast<int64_t>(before.size()),
              change.SizeDelta());
    const auto at = static_cast<size_t>(change.at);
    // Just what lies outside the change is compared, so a change wider than needed passes here;
    // tests that want the exact one compare it themselves.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + change.at, after.begin()));
    // With {3, 4, 2} on ten bytes, the old bytes from 7 on must equal the new bytes from 5 on.
    EXPECT_TRUE(std::equal(before.begin() + change.at + change.removed, before.end(),
                           after.begin() + change.at + change.inserted, after.end()))
        << "the bytes after the change at " << at << " moved or changed";
}

// Every block's own bytes joined make the range; each block's bytes are the document's from its
// start, with as much of the overlap as the document holds.
void ExpectVisitGives(const Document& document, const Bytes& now, ByteRange range, int64_t overlap,
                      int64_t maxBlock, bool backward) {
    // The range may start before the document or run past its end; the blocks have to cover the
    // part inside.
    const ByteRange cut = range.Within({0, static_cast<int64_t>(now.size())});
    std::vector<DocumentBlock> blocks;
    Bytes joined;
    bool ok = true;
    document.Visit(range, overlap, maxBlock, backward, [&](const DocumentBlock& block) {
        // How much overlap the document can still give after the block's own bytes: in 10 bytes, a
        // block at 6 with 3 of its own and an overlap of 5 gets 1.
        const int64_t extra =
            std::min<int64_t>(overlap, static_cast<int64_t>(now.size()) - block.at - block.own);
        // The order of the tests matters: the place and the length are proved before std::equal
        // reads from now at block.at. A maxBlock of 0 counts as 1, so a visit still moves on.
        const bool sound =
            block.own >= 1 && block.own <= std::max<int64_t>(maxBlock, 1) &&
            block.at >= cut.start && block.at + block.own <= cut.End() &&
            static_cast<int64_t>(block.bytes.size()) == block.own + extra &&
            std::equal(block.bytes.begin(), block.bytes.end(), now.begin() + block.at);
        if (!sound) {
            ADD_FAILURE() << "block at " << block.at << " own " << block.own << " bytes "
                          << block.bytes.size() << " (range " << range.start << "+" << range.size
                          << ", overlap " << overlap << ", max " << maxBlock
                          << (backward ? ", backward)" : ")");
            // ADD_FAILURE records the failure and goes on, so the flag carries it out of the
            // callback, and returning false ends the visit.
            ok = false;
            return false;
        }
        // The bytes were compared above; place and length are enough for the check that follows.
        blocks.push_back({block.at, {}, block.own});
        return true;
    });
    if (!ok)
        return;
    // Turned round, the blocks of a backward visit have to pass the same ascending check as those
    // of a forward one.
    if (backward)
        std::reverse(blocks.begin(), blocks.end());
    // Each block has to start where the one before it ended. For an empty range no block comes,
    // and next already stands at the end.
    int64_t next = cut.start;
    for (const DocumentBlock& block : blocks) {
        ASSERT_EQ(block.at, next) << "blocks out of order or with a gap";
        next += block.own;
    }
    EXPECT_EQ(next, cut.End());
}

// Runs the tests that need the change notices, once for each implementation. Documents come from
// Make, which records their notices; ExpectNotice uses them up one operation at a time, and
// ExpectAgrees compares the document's state with the oracle's.
class DocumentInterfaceTest : public testing::TestWithParam<Implementation> {
protected:
    std::unique_ptr<Document> Make(const Bytes& bytes) {
        auto document = GetParam().make(bytes);
        // The callback holds this fixture, so the document must not give notices after the test
        // object is gone. Documents made in one test write to the same list.
        document->SetOnChange([this](const DocumentChange& change) { notices_.push_back(change); });
        return document;
    }
    // The one notice an operation gave, which must be the change it returned.
    void ExpectNotice(const DocumentChange& change) {
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(notices_[0], change);
        // Emptied for the next operation, which again expects to find its own notice alone.
        notices_.clear();
    }

    void ExpectAgrees(const Document& document, const DocumentOracle& oracle,
                      std::mt19937& random) {
        // Compares bytes, history state and change marks, then one random window. Its draws come
        // from the test's generator, so a pick added or taken away here changes the edits that
        // follow under the same seed.
        const Bytes now = Contents(document);
        ASSERT_EQ(document.Size(), oracle.Size());
        ASSERT_EQ(now, oracle.Now());
        ASSERT_EQ(document.CanUndo(), oracle.CanUndo());
        ASSERT_EQ(document.CanRedo(), oracle.CanRedo());
        ASSERT_EQ(document.Modified(), oracle.Modified());
        // An offset before the document is not a changed one; the loop below goes two offsets past
        // the end for the same reason.
        ASSERT_FALSE(document.Changed(-1));
        for (int64_t offset = 0; offset < oracle.Size() + 2; ++offset)
            ASSERT_EQ(document.Changed(offset), oracle.Changed(offset)) << "at " << offset;
        EXPECT_EQ(document.ChangedRanges({0, oracle.Size()}),
                  oracle.ChangedRanges({0, oracle.Size()}));
        const auto pick = [&](int64_t bound) {
            return std::uniform_int_distribution<int64_t>(0, bound)(random);
        };
        // The start runs from -1 to two past the last offset or so, and the size from 0 to 40, so
        // windows hang over either end, miss the document or are empty.
        const ByteRange window{pick(oracle.Size() + 2) - 1, pick(40)};
        EXPECT_EQ(document.ChangedRanges(window), oracle.ChangedRanges(window));
        for (const bool backward : {false, true})
            ExpectVisitGives(document, now, window, pick(5), pick(7), backward);
    }

    // Changes told since the last ExpectNotice or clear.
    std::vector<DocumentChange> notices_;
};

Bytes RandomBytes(std::mt19937& random, size_t count) {
    Bytes bytes(count);
    // Few values, so that shifted bytes often equal what lay there before.
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>("ab\0\xff"[random() % 4]);
    // Four values: a, b, zero and FF. The index stays below 4, so the literal's closing zero is
    // not drawn.
    return bytes;
}

TEST_P(DocumentInterfaceTest, SeededRandomEditsAgreeWithAPlainRecord) {
    // Every round makes one random operation on both the document and the oracle and compares them
    // at once, so a failure names the seed and shows at the first operation that went wrong.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&](int64_t bound) {
            return std::uniform_int_distribution<int64_t>(0, bound)(random);
        };
        // From 0 to 48 bytes, so some runs start from an empty document.
        DocumentOracle oracle(RandomBytes(random, static_cast<size_t>(pick(48))));
        auto document = Make(oracle.Now());
        // How many groups are open. Undo and redo wait until it is 0, and groups nest two deep at
        // most.
        int depth = 0;
        for (int round = 0; round < 250; ++round) {
            const Bytes before = oracle.Now();
            const int64_t size = oracle.Size();
            // 0 to 6 replace, 7 to 11 are undo, redo, group begin, group end and save. 12, and any
            // of 7 to 10 whose condition does not hold, falls through to a range that must be
            // refused.
            const int64_t kind = pick(12);
            std::optional<DocumentChange> exact;
            std::optional<DocumentChange> change;
            if (kind <= 6) {
                ByteRange range;
                Bytes bytes;
                range.start = pick(size);
                switch (kind) {
                case 0: // overwrite
                case 1:
                    // Cut to what is left: with 10 bytes and a start of 8, no more than 2. At the
                    // very end the size is 0, and a replace of nothing by nothing still has to
                    // return its change and give a notice.
                    range.size = std::min<int64_t>(pick(6) + 1, size - range.start);
                    bytes = RandomBytes(random, static_cast<size_t>(range.size));
                    break;
                case 2: // insert
                    bytes = RandomBytes(random, static_cast<size_t>(pick(6) + 1));
                    break;
                case 3: // delete
                    range.size = std::min<int64_t>(pick(8), size - range.start);
                    break;
                case 4: // growth past the end: the zeros up to the written byte, then the byte
                    range = {size, 0};
                    bytes.assign(static_cast<size_t>(pick(5)), 0);
                    bytes.push_back(static_cast<uint8_t>(pick(255)));
                    break;
                default: // any range by any bytes
                    range.size = pick(size - range.start);
                    bytes = RandomBytes(random, static_cast<size_t>(pick(9)));
                }
                // Now and then the bytes are handed over to be kept as they are.
                change =
                    random() % 3 == 0
                        ? document->ReplaceAdopting(range, std::make_shared<const Bytes>(bytes))
                        : document->Replace(range, bytes);
                oracle.Replace(range, bytes);
                exact = DocumentChange{range.start, range.size, static_cast<int64_t>(bytes.size())};
            } else if (kind == 7 && oracle.CanUndo() && depth == 0) {
                change = document->Undo();
                // A step that held one change has to be undone as exactly that change in reverse.
                // For a group of several, it is enough that the change covers them.
                if (oracle.Undo() == 1)
                    exact = oracle.LastUndone();
            } else if (kind == 8 && oracle.CanRedo() && depth == 0) {
                change = document->Redo();
                if (oracle.Redo() == 1)
                    exact = oracle.LastRedone();
            } else if (kind == 9 && depth < 2) {
                document->BeginGroup();
                oracle.BeginGroup();
                ++depth;
            } else if (kind == 10 && depth > 0) {
                document->EndGroup();
                oracle.EndGroup();
                --depth;
            } else if (kind == 11) {
                document->MarkSaved();
                oracle.MarkSaved();
            } else {
                // One start before the document, three sizes that run too far and one negative
                // size. In {1, INT64_MAX} the sum of start and size does not fit in 64 bits, so a
                // bounds check that adds them would overflow.
                const ByteRange outside[] = {
                    {-1, 0}, {size, 1}, {0, size + 1}, {pick(size), -1}, {1, INT64_MAX}};
                const ByteRange range = outside[pick(4)];
                EXPECT_THROW(document->Replace(range, Bytes{1}), std::out_of_range);
                // A refused range must not be announced either, and the comparison below shows
                // that it left bytes and history alone.
                EXPECT_TRUE(notices_.empty());
            }
            if (change) {
                ExpectNotice(*change);
                ExpectCovers(*change, before, oracle.Now());
                if (exact) {
                    EXPECT_EQ(*change, *exact);
                }
            } else {
                // Opening or closing a group and marking a save change no bytes and so give no
                // notice.
                EXPECT_TRUE(notices_.empty());
            }
            ExpectAgrees(*document, oracle, random);
            // The first failure ends the test. The document and the oracle have parted by then,
            // and later rounds would just add noise.
            if (HasFatalFailure() || HasFailure())
                return;
        }
    }
}

// Typing runs: each edit beside the last one, over bytes put in a moment before, or somewhere
// else now and then, on a document long enough that its pieces fill several leaves, with undo,
// redo and saves in between.
TEST_P(DocumentInterfaceTest, EditsBesideTheLastOneAgreeWithAPlainRecord) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&](int64_t bound) {
            return std::uniform_int_distribution<int64_t>(0, bound)(random);
        };
        DocumentOracle oracle(RandomBytes(random, 300));
        auto document = Make(oracle.Now());
        // The last byte the latest replace put in; the next edit is placed by it. Undo and redo
        // leave it as it is, so it may lie past the end of a document that became shorter, which
        // is why the cases below limit it to size.
        int64_t last = pick(299);
        for (int round = 0; round < 400; ++round) {
            const int64_t size = oracle.Size();
            const int64_t kind = pick(11);
            std::optional<DocumentChange> change;
            if (kind <= 7) {
                ByteRange range;
                Bytes bytes;
                switch (kind) {
                case 0: // the next bytes on
                case 1:
                case 2:
                    range = {std::min(last + 1, size), 0};
                    range.size = std::min<int64_t>(pick(2) + 1, size - range.start);
                    bytes = RandomBytes(random, static_cast<size_t>(range.size));
                    break;
                case 3: // back over what was just put in
                case 4:
                    // A step back of up to 3 could pass the start, so both ends are limited here.
                    range = {std::clamp<int64_t>(last - pick(3), 0, size), 0};
                    range.size = std::min<int64_t>(pick(2) + 1, size - range.start);
                    bytes = RandomBytes(random, static_cast<size_t>(range.size));
                    break;
                case 5: // an insert beside it
                    range = {std::min(last + pick(1), size), 0};
                    bytes = RandomBytes(random, static_cast<size_t>(pick(1) + 1));
                    break;
                case 6: // a delete beside it
                    range = {std::min(last + pick(1), size), 0};
                    range.size = std::min<int64_t>(pick(1) + 1, size - range.start);
                    break;
                default: // elsewhere
                    range = {pick(size), 0};
                    range.size = std::min<int64_t>(1, size - range.start);
                    bytes = RandomBytes(random, static_cast<size_t>(range.size));
                }
                change = document->Replace(range, bytes);
                oracle.Replace(range, bytes);
                // After a delete no bytes were put in, so this is the offset just before the gap,
                // and last + 1 is the place where the deleted bytes were.
                last = range.start + static_cast<int64_t>(bytes.size()) - 1;
            } else if (kind == 8 && oracle.CanUndo()) {
                change = document->Undo();
                oracle.Undo();
            } else if (kind == 9 && oracle.CanRedo()) {
                change = document->Redo();
                oracle.Redo();
            } else if (kind == 10 && pick(3) == 0) {
                document->MarkSaved();
                oracle.MarkSaved();
            }
            if (change)
                ExpectNotice(*change);
            ExpectAgrees(*document, oracle, random);
            if (HasFatalFailure() || HasFailure())
                return;
        }
        // Takes the history back to its beginning, where the bytes must be the first ones again,
        // while the marks still depend on the last save.
        while (oracle.CanUndo()) {
            document->Undo();
            oracle.Undo();
        }
        // These undos were not checked one by one. Their notices must go, or the first edit of the
        // next seed would find more than its own.
        notices_.clear();
        ExpectAgrees(*document, oracle, random);
    }
}

TEST_P(DocumentInterfaceTest, UndoAndRedoOfOneStepGiveItsExactChange) {
    auto document = Make(ToBytes("0123456789"));
    const Bytes two = ToBytes("xy");
    // A change reads as offset, bytes removed, bytes put in. Four bytes gave way to two here, so
    // the undo below swaps the counts to {3, 2, 4}, and the redo swaps them back.
    EXPECT_EQ(document->Replace({3, 4}, two), (DocumentChange{3, 4, 2}));
    notices_.clear();
    EXPECT_EQ(document->Undo(), (DocumentChange{3, 2, 4}));
    ExpectNotice({3, 2, 4});
    EXPECT_EQ(Contents(*document), ToBytes("0123456789"));
    EXPECT_EQ(document->Redo(), (DocumentChange{3, 4, 2}));
    ExpectNotice({3, 4, 2});
    EXPECT_EQ(Contents(*document), ToBytes("012xy789"));
}

TEST_P(DocumentInterfaceTest, AGroupIsOneStepAndItsChangeCoversAllOfIt) {
    auto document = Make(ToBytes("0123456789"));
    document->Replace({0, 1}, ToBytes("a"));
    document->BeginGroup();
    document->Replace({8, 0}, ToBytes("bb"));
    document->BeginGroup(); // nested: the outer group counts
    // The bytes go from a123456789 to a1234567bb89 with the first insert, to a1567bb89 here, and
    // to a156cbb89 with the last replace.
    document->Replace({2, 3}, {});
    document->EndGroup();
    document->Replace({4, 1}, ToBytes("c"));
    document->EndGroup();
    const Bytes grouped = Contents(*document);
    ASSERT_EQ(grouped, ToBytes("a156cbb89"));
    // One undo takes back the three edits of both groups; the edit made before the outer group
    // stays.
    const DocumentChange undone = document->Undo();
    ExpectCovers(undone, grouped, ToBytes("a123456789"));
    EXPECT_EQ(Contents(*document), ToBytes("a123456789"));
    EXPECT_TRUE(document->CanUndo());
    const DocumentChange redone = document->Redo();
    ExpectCovers(redone, ToBytes("a123456789"), grouped);
    EXPECT_EQ(Contents(*document), grouped);
    EXPECT_FALSE(document->CanRedo());
    document->Undo();
    // The first of these two undoes the group again and the second the replace of the first byte,
    // so the group counts as one step here as well.
    document->Undo();
    EXPECT_EQ(Contents(*document), ToBytes("0123456789"));
    EXPECT_FALSE(document->CanUndo());
}

TEST_P(DocumentInterfaceTest, ARangeOutsideTheDocumentRaisesAndChangesNothing) {
    auto document = Make(ToBytes("abcd"));
    // An edit and its undo leave a redo step behind, which the refused changes below must not
    // drop.
    document->Replace({1, 1}, ToBytes("X"));
    document->Undo();
    notices_.clear();
    // The document has 4 bytes, so {4, 0} would still be an insert at its end while {5, 0} and {4,
    // 1} are outside. The ranges with INT64_MAX would overflow a plain sum of start and size.
    const ByteRange outside[] = {{-1, 1}, {5, 0},         {4, 1},        {0, 5},
                                 {2, -1}, {3, INT64_MAX}, {INT64_MAX, 1}};
    for (const ByteRange& range : outside) {
        EXPECT_THROW(document->Replace(range, ToBytes("zz")), std::out_of_range)
            << range.start << "+" << range.size;
    }
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(Contents(*document), ToBytes("abcd"));
    EXPECT_TRUE(document->CanRedo()) << "a refused change dropped the redo step";
    EXPECT_FALSE(document->Modified());
}

// A paste of the document's own bytes, as a visit gives them in place: the change must not
// read them from where it moves them (a grown buffer, bytes shifted by the change itself).
TEST_P(DocumentInterfaceTest, BytesOfTheDocumentItselfCanBePutIn) {
    auto document = Make(ToBytes("abc"));
    Bytes filler(5000);
    // The pattern repeats after 251 bytes, so bytes copied from a place off by a round block size
    // would not match.
    for (size_t i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<uint8_t>(i % 251);
    document->Replace({1, 0}, filler); // in a piece table, a store just full
    std::span<const uint8_t> own;
    document->Visit({1, 5000}, 0, 5000, false, [&](const DocumentBlock& block) {
        // The span outlives the callback on purpose: it points at the document's own bytes, which
        // no change has touched yet. Returning false ends the visit after this first block.
        own = block.bytes;
        return false;
    });
    // The source bytes of the next replace have to come in one block, or the test would not put in
    // what it means to.
    ASSERT_EQ(own.size(), filler.size());
    document->Replace({0, 1}, own);
    // The a gives way to a second copy of the filler, so the document is the filler twice and then
    // b and c, 10002 bytes.
    Bytes expected = filler;
    expected.insert(expected.end(), filler.begin(), filler.end());
    expected.insert(expected.end(), {'b', 'c'});
    EXPECT_EQ(Contents(*document), expected);
}

// Bytes handed over: the notice is given them, shared, and no other change's; they stand in the
// document once the giver lets them go, through undo and redo, and beside bytes put in later.
TEST_P(DocumentInterfaceTest, AdoptedBytesAreToldToTheNoticeAndKept) {
    auto document = Make(ToBytes("0123456789"));
    std::vector<const Bytes*> told;
    // Takes the place of the recorder that Make set, so notices_ stays empty in this test.
    document->SetOnChange(
        [&](const DocumentChange&) { told.push_back(document->AdoptedBytes().get()); });
    auto given = std::make_shared<const Bytes>(ToBytes("ADOPTED"));
    const Bytes* address = given.get();
    // The pointer is moved in, so the test keeps no share of the bytes. The address noted above is
    // compared and not read through.
    EXPECT_EQ(document->ReplaceAdopting({2, 3}, std::move(given)), (DocumentChange{2, 3, 7}));
    document->Replace({0, 0}, ToBytes("<"));
    document->ReplaceAdopting({document->Size(), 0}, std::make_shared<const Bytes>(ToBytes(">")));
    // A null pointer stands for no bytes, so this deletes the < again.
    document->ReplaceAdopting({0, 1}, nullptr);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[0], address);
    EXPECT_EQ(told[1], nullptr) << "a plain replace has none";
    EXPECT_NE(told[2], nullptr);
    EXPECT_EQ(document->AdoptedBytes(), nullptr) << "only while the notice runs";
    EXPECT_EQ(Contents(*document), ToBytes("01ADOPTED56789>"));
    // Three undos take back this delete, the > at the end and the < at the start; the adopted
    // bytes stay. The fourth undo takes those out too.
    document->Undo();
    document->Undo();
    document->Undo();
    EXPECT_EQ(Contents(*document), ToBytes("01ADOPTED56789"));
    document->Undo();
    EXPECT_EQ(Contents(*document), ToBytes("0123456789"));
    for (int i = 0; i < 4; ++i)
        document->Redo();
    EXPECT_EQ(Contents(*document), ToBytes("01ADOPTED56789>"));
    // ADOPTED stands at 2 to 8, and the > at 2 + 7 + 5 = 14. The deleted < leaves no mark.
    EXPECT_EQ(document->ChangedRanges({0, document->Size()}),
              (std::vector<ByteRange>{{2, 7}, {14, 1}}));
}

// Edits at both ends, next to each other, across several earlier edits, of everything, and into
// nothing: each checked with the bytes, the marks and a visit whose needles cross the joins.
struct BoundaryCase {
    const char* name;
    // The edits run in order, and each range counts in the bytes as the edits before it left them.
    std::string start;
    std::vector<std::pair<ByteRange, std::string>> edits;
    std::string result;
};

void PrintTo(const BoundaryCase& boundary, std::ostream* out) {
    *out << boundary.name;
}

class DocumentBoundaryTest
    : public testing::TestWithParam<std::tuple<Implementation, BoundaryCase>> {};

TEST_P(DocumentBoundaryTest, EditsAtPieceBoundaries) {
    const auto& [implementation, boundary] = GetParam();
    auto document = implementation.make(ToBytes(boundary.start));
    DocumentOracle oracle(ToBytes(boundary.start));
    for (const auto& [range, text] : boundary.edits) {
        document->Replace(range, ToBytes(text));
        oracle.Replace(range, ToBytes(text));
    }
    EXPECT_EQ(Contents(*document), ToBytes(boundary.result));
    // The oracle is held to the expected text as well, so a mistake in the table can't pass for
    // one in the document.
    ASSERT_EQ(oracle.Now(), ToBytes(boundary.result));
    EXPECT_EQ(document->ChangedRanges({0, oracle.Size()}),
              oracle.ChangedRanges({0, oracle.Size()}));
    // A maxBlock of 1 with an overlap of 3 reads across joins from every offset, and 1000 leaves
    // the cutting to the pieces themselves.
    for (const int64_t overlap : {0, 1, 3})
        for (const int64_t maxBlock : {1, 2, 5, 1000})
            for (const bool backward : {false, true})
                ExpectVisitGives(*document, oracle.Now(), {0, oracle.Size()}, overlap, maxBlock,
                                 backward);
    // Back to the start one step at a time and then forward again, so pieces split by later edits
    // have to come together as they were.
    while (document->CanUndo())
        document->Undo();
    EXPECT_EQ(Contents(*document), ToBytes(boundary.start));
    EXPECT_FALSE(document->Modified());
    while (document->CanRedo())
        document->Redo();
    EXPECT_EQ(Contents(*document), ToBytes(boundary.result));
}

// In SpanningSeveralPieces the inserts give a1bc2de3fghij, and the last edit replaces the 8 bytes
// from offset 2, bc2de3fg, with two dashes, which leaves a1--hij. That one range takes in two
// earlier inserts whole and cuts into the pieces on both sides.
const BoundaryCase kBoundaryCases[] = {
    {"InsertAtTheStart", "abcdef", {{{0, 0}, "XY"}, {{0, 0}, "Z"}}, "ZXYabcdef"},
    {"InsertAtTheEnd", "abcdef", {{{6, 0}, "XY"}, {{8, 0}, "Z"}}, "abcdefXYZ"},
    {"OverwriteFirstAndLast", "abcdef", {{{0, 1}, "X"}, {{5, 1}, "Y"}}, "XbcdeY"},
    {"TypingForward", "abcdef", {{{2, 0}, "1"}, {{3, 0}, "2"}, {{4, 0}, "3"}}, "ab123cdef"},
    {"BeforeAndAfterAnEdit", "abcdef", {{{3, 1}, "X"}, {{2, 1}, "Y"}, {{4, 1}, "Z"}}, "abYXZf"},
    {"SpanningSeveralPieces",
     "abcdefghij",
     {{{1, 0}, "1"}, {{4, 0}, "2"}, {{7, 0}, "3"}, {{2, 8}, "--"}},
     "a1--hij"},
    {"DeleteAcrossEdits", "abcdefghij", {{{2, 1}, "X"}, {{6, 1}, "Y"}, {{1, 7}, ""}}, "aij"},
    {"DeleteEverything", "abcdef", {{{2, 1}, "X"}, {{0, 6}, ""}}, ""},
    {"DeleteEverythingThenInsert", "abcdef", {{{0, 6}, ""}, {{0, 0}, "new"}}, "new"},
    {"InsertIntoEmpty", "", {{{0, 0}, "abc"}, {{1, 0}, "X"}}, "aXbc"},
    {"GrowthPastTheEnd", "ab", {{{2, 0}, std::string("\0\0\x41", 3)}}, std::string("ab\0\0A", 5)},
    {"ShrinkThenRestore", "abab", {{{0, 2}, ""}, {{2, 0}, "ab"}}, "abab"},
};

// The change marks after inserts, deletes, overwrites written back, undo, redo and saves: each
// case's marks (^ for a changed byte) on every implementation and on the plain record.
struct MarkStep {
    enum Kind { kReplace, kUndo, kRedo, kSave } kind;
    // The range and the bytes count for kReplace; the other kinds leave them empty.
    ByteRange range{};
    std::string bytes;
};

// marks has one character for each byte of result, ^ or a dot. modified is a field of its own
// because the two can differ: after a plain delete no byte is marked, yet the document is
// modified.
struct MarkCase {
    const char* name;
    std::string start;
    std::vector<MarkStep> steps;
    std::string result;
    std::string marks;
    bool modified;
};

void PrintTo(const MarkCase& marks, std::ostream* out) {
    *out << marks.name;
}

class DocumentMarksTest : public testing::TestWithParam<std::tuple<Implementation, MarkCase>> {};

TEST_P(DocumentMarksTest, MarksFollowTheBytes) {
    const auto& [implementation, marks] = GetParam();
    auto document = implementation.make(ToBytes(marks.start));
    DocumentOracle oracle(ToBytes(marks.start));
    for (const MarkStep& step : marks.steps) {
        switch (step.kind) {
        case MarkStep::kReplace:
            document->Replace(step.range, ToBytes(step.bytes));
            oracle.Replace(step.range, ToBytes(step.bytes));
            break;
        case MarkStep::kUndo:
            document->Undo();
            oracle.Undo();
            break;
        case MarkStep::kRedo:
            document->Redo();
            oracle.Redo();
            break;
        case MarkStep::kSave:
            document->MarkSaved();
            oracle.MarkSaved();
        }
    }
    // The marks are compared place by place, so they mean nothing unless the bytes are right
    // first.
    ASSERT_EQ(Contents(*document), ToBytes(marks.result));
    std::string shown;
    for (int64_t offset = 0; offset < document->Size(); ++offset)
        shown += document->Changed(offset) ? '^' : '.';
    EXPECT_EQ(shown, marks.marks);
    // The same marks built from ChangedRanges, so that the two ways to ask are held to one answer.
    std::string fromRanges(static_cast<size_t>(document->Size()), '.');
    for (const ByteRange& range : document->ChangedRanges({0, document->Size()}))
        fromRanges.replace(static_cast<size_t>(range.start), static_cast<size_t>(range.size),
                           static_cast<size_t>(range.size), '^');
    EXPECT_EQ(fromRanges, marks.marks);
    EXPECT_EQ(document->Modified(), marks.modified);
    // The random tests trust the oracle's marks, so it is checked here against marks written by
    // hand.
    EXPECT_EQ(oracle.ChangedRanges({0, oracle.Size()}),
              document->ChangedRanges({0, document->Size()}))
        << "the plain record disagrees";
    EXPECT_EQ(oracle.Modified(), marks.modified);
}

using S = MarkStep;
const MarkStep kUndo{S::kUndo, {}, {}};
const MarkStep kRedo{S::kRedo, {}, {}};
const MarkStep kSave{S::kSave, {}, {}};
// Marks compare with the file as last saved, not as first opened. In SaveThenUndo the saved file
// holds abXdef, so after the undo the c at offset 2 is the changed byte. Bytes that merely moved
// stay unmarked: in DeleteAndInsertApart acdXef has its one mark on the X.
const MarkCase kMarkCases[] = {
    {"InsertAtTheStart", "abcdef", {{S::kReplace, {0, 0}, "X"}}, "Xabcdef", "^......", true},
    {"InsertInTheMiddle", "abcdef", {{S::kReplace, {3, 0}, "X"}}, "abcXdef", "...^...", true},
    {"InsertAtTheEnd", "abcdef", {{S::kReplace, {6, 0}, "XY"}}, "abcdefXY", "......^^", true},
    // The shifted bytes equal what lay at their new offsets, and the inserted one too: only
    // the inserted byte is marked, not the last (which lies past the saved end).
    {"InsertAmongEqualBytes", "aaaa", {{S::kReplace, {1, 0}, "a"}}, "aaaaa", ".^...", true},
    {"Delete", "abcdef", {{S::kReplace, {2, 2}, ""}}, "abef", "....", true},
    {"DeleteAndInsertApart",
     "abcdef",
     {{S::kReplace, {1, 1}, ""}, {S::kReplace, {3, 0}, "X"}},
     "acdXef",
     "...^..",
     true},
    {"InsertThenUndo", "abcdef", {{S::kReplace, {2, 0}, "X"}, kUndo}, "abcdef", "......", false},
    {"InsertUndoRedo",
     "abcdef",
     {{S::kReplace, {2, 0}, "X"}, kUndo, kRedo},
     "abXcdef",
     "..^....",
     true},
    {"DeleteThenUndo", "abcdef", {{S::kReplace, {1, 3}, ""}, kUndo}, "abcdef", "......", false},
    {"OverwriteThenWriteTheOriginalBack",
     "abcdef",
     {{S::kReplace, {2, 1}, "X"}, {S::kReplace, {2, 1}, "c"}},
     "abcdef",
     "......",
     false},
    // Below the insert nothing moved, so the written-back byte is compared where it stands.
    {"WriteBackBeforeAnInsert",
     "abcdef",
     {{S::kReplace, {4, 0}, "Z"}, {S::kReplace, {1, 1}, "X"}, {S::kReplace, {1, 1}, "b"}},
     "abcdZef",
     "....^..",
     true},
    {"SaveThenUndo",
     "abcdef",
     {{S::kReplace, {2, 1}, "X"}, kSave, kUndo},
     "abcdef",
     "..^...",
     true},
    // The undone overwrite's byte is not the saved one even behind a shift undone since.
    {"SaveThenUndoPastAnInsert",
     "abcdef",
     {{S::kReplace, {2, 1}, "X"}, kSave, {S::kReplace, {0, 0}, "Y"}, kUndo, kUndo},
     "abcdef",
     "..^...",
     true},
    // The saved file's own bytes, moved left: as a delete of the inserted byte shows.
    {"SaveThenUndoAnInsert",
     "abcdef",
     {{S::kReplace, {2, 0}, "X"}, kSave, kUndo},
     "abcdef",
     "......",
     true},
    // A byte put in before the save is the saved file's own once saved, and moves with it.
    {"InsertAfterTheSaveOfAnEdit",
     "abcdef",
     {{S::kReplace, {1, 1}, "X"}, kSave, {S::kReplace, {0, 0}, "Y"}},
     "YaXcdef",
     "^......",
     true},
    {"GrowPastTheEnd",
     "ab",
     {{S::kReplace, {2, 0}, std::string("\0\0A", 3)}},
     std::string("ab\0\0A", 5),
     "..^^^",
     true},
    {"GrowAfterADelete",
     "abcd",
     {{S::kReplace, {0, 1}, ""}, {S::kReplace, {3, 0}, "ZZ"}},
     "bcdZZ",
     "...^^",
     true},
};

// The list the three suites below draw from; an implementation added here goes through all of
// them.
std::vector<Implementation> Implementations() {
    return {
        {"Contiguous",
         [](const Bytes& bytes) { return std::make_unique<ContiguousDocument>(bytes); }},
        {"PieceTable",
         [](const Bytes& bytes) {
             return std::make_unique<PieceTable>(std::make_shared<MemorySource>(bytes));
         }},
        {"PieceTableOverAFile",
         [](const Bytes& bytes) {
             // Static, so the folder and its files stay until the program ends and outlast the
             // documents that read from them.
             static const TempDir dir;
             static int files = 0;
             // The counter gives each document a file of its own, so one made later does not write
             // over bytes that another still reads.
             const std::string name = "source" + std::to_string(files++);
             dir.Write(name, std::string(bytes.begin(), bytes.end()));
             return std::make_unique<PieceTable>(std::make_shared<FileBlockSource>(dir.File(name)));
         }},
        {"PieceTableReadOnDemand",
         [](const Bytes& bytes) {
             // The same bytes in memory, but handed out a few at a time through Read, which takes
             // the document off its path for bytes it can see in place.
             return std::make_unique<PieceTable>(std::make_shared<OnDemand>(bytes));
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Every, DocumentInterfaceTest, testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Every, DocumentBoundaryTest,
                         testing::Combine(testing::ValuesIn(Implementations()),
                                          testing::ValuesIn(kBoundaryCases)),
                         [](const auto& info) {
                             // Gives names such as PieceTable_DeleteEverything; the pair has to be
                             // unique within the suite.
                             return std::get<0>(info.param).name + "_" +
                                    std::get<1>(info.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(Every, DocumentMarksTest,
                         testing::Combine(testing::ValuesIn(Implementations()),
                                          testing::ValuesIn(kMarkCases)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
