// What the interface test's small documents do not reach: a tree of many levels built, split and
// merged by thousands of edits, and visits that give the source's bytes in place.
#include "document/PieceTable.h"
#include "document/MemorySource.h"
#include "tests/document/DocumentOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A short read is reported without stopping the test, since the ASSERT macros cannot be used in a
// function that returns a value.
Bytes Contents(const Document& document) {
    Bytes bytes(static_cast<size_t>(document.Size()));
    EXPECT_EQ(document.Read(0, bytes), bytes.size());
    return bytes;
}

// i * 7 alone repeats every 256 bytes; i / 251 shifts each repeat, so a piece taken from 256 bytes
// off shows. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 in eight bits.
Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Over a window of many pieces, both ways: the blocks' own bytes join up to the window, and
// every block's bytes are the document's.
void ExpectVisitJoinsUp(const PieceTable& table, const Bytes& now, ByteRange range, int64_t overlap,
                        int64_t maxBlock) {
    // Visit is given the range uncut, which may run past the end, and must itself stop where this
    // cut does.
    const ByteRange cut = range.Within({0, static_cast<int64_t>(now.size())});
    for (const bool backward : {false, true}) {
        // Going forward this is where the next block must start, going backward where it must end.
        int64_t next = backward ? cut.End() : cut.start;
        bool sound = true;
        table.Visit(range, overlap, maxBlock, backward, [&](const DocumentBlock& block) {
            // The overlap follows a block's own bytes and may leave the range but not the
            // document. With 100 bytes, a block of 4 at 90 and an overlap of 10, six bytes follow.
            const int64_t extra =
                std::min<int64_t>(overlap, static_cast<int64_t>(now.size()) - block.at - block.own);
            // The order matters: the length is checked before the bytes are compared, so
            // std::equal cannot run past the end of now.
            sound = block.own >= 1 && block.own <= maxBlock &&
                    (backward ? block.at + block.own == next : block.at == next) &&
                    static_cast<int64_t>(block.bytes.size()) == block.own + extra &&
                    std::equal(block.bytes.begin(), block.bytes.end(), now.begin() + block.at);
            next = backward ? block.at : block.at + block.own;
            return sound;
        });
        ASSERT_TRUE(sound) << "a block near " << next << (backward ? " backward" : "");
        // Catches a visit that gave sound blocks but ended early. For an empty range no block is
        // needed, as next already stands at the other end.
        EXPECT_EQ(next, backward ? cut.start : cut.End());
    }
}

TEST(PieceTableTest, ThousandsOfEditsAgreeWithAPlainRecordThroughSplitsAndMerges) {
    std::mt19937 random(7);
    // Both ends are included, so pick(19) has twenty outcomes and pick(8) is 0 one time in nine.
    const auto pick = [&](int64_t bound) {
        return std::uniform_int_distribution<int64_t>(0, bound)(random);
    };
    DocumentOracle oracle(Pattern(30000));
    PieceTable table(std::make_shared<MemorySource>(oracle.Now()));
    int64_t most = 0;
    for (int round = 0; round < 16000; ++round) {
        const int64_t size = oracle.Size();
        // A kind whose condition fails, such as 17 with nothing to undo, falls through to Replace
        // with an empty range and no bytes. Both sides must then agree on an edit that changes
        // nothing.
        const int64_t kind = pick(19);
        ByteRange range{pick(size), 0};
        Bytes bytes;
        if (kind < 10) { // a scattered one-byte overwrite
            // The start may have been drawn at the very end, where there is no byte to overwrite,
            // so it moves back one.
            range.start = std::min(range.start, size - 1);
            range.size = 1;
            bytes = {static_cast<uint8_t>(pick(255))};
        } else if (kind < 14) {
            bytes.assign(static_cast<size_t>(pick(3) + 1), static_cast<uint8_t>(pick(255)));
        } else if (kind < 16) {
            range.size = std::min<int64_t>(pick(3), size - range.start);
        } else if (kind == 16 && size > 20000 &&
                   pick(8) == 0) { // across many pieces: a long history record
            // The size condition leaves more than 17000 bytes after such a cut, so these removals
            // cannot empty the document.
            range.size = std::min<int64_t>(pick(3000), size - range.start);
        } else if (kind == 16) {
            bytes.assign(static_cast<size_t>(pick(3000)), static_cast<uint8_t>(pick(255)));
        } else if (kind == 17 && oracle.CanUndo()) {
            // The oracle's history decides for both. If the table's had a different number of
            // steps, the sizes or the contents would part in this or a later round.
            for (int64_t n = pick(30); n > 0 && oracle.CanUndo(); --n) {
                table.Undo();
                oracle.Undo();
                ASSERT_EQ(table.Size(), oracle.Size()) << "undo, round " << round;
            }
            // No edit follows in this round, so the undone steps may still be there for a later
            // redo.
            continue;
        } else if (kind == 18 && oracle.CanRedo()) {
            for (int64_t n = pick(30); n > 0 && oracle.CanRedo(); --n) {
                table.Redo();
                oracle.Redo();
                ASSERT_EQ(table.Size(), oracle.Size()) << "redo, round " << round;
            }
            continue;
        } else if (kind == 19 && pick(20) == 0) {
            table.MarkSaved();
            oracle.MarkSaved();
            continue;
        }
        table.Replace(range, bytes);
        oracle.Replace(range, bytes);
        ASSERT_EQ(table.Size(), oracle.Size()) << "round " << round;
        // The peak is kept because undo and large removals bring the count down again before the
        // end.
        most = std::max(most, table.PieceCount());
        // Comparing everything copies the whole document, so it is done every 500 rounds; the size
        // is compared after each edit.
        if (round % 500 == 0) {
            ASSERT_EQ(Contents(table), oracle.Now()) << "round " << round;
            const ByteRange window{pick(oracle.Size()), 285};
            ASSERT_EQ(table.ChangedRanges(window), oracle.ChangedRanges(window));
            ASSERT_EQ(table.Modified(), oracle.Modified());
            ExpectVisitJoinsUp(table, oracle.Now(), {pick(oracle.Size()), pick(20000)}, pick(20),
                               pick(5000) + 1);
        }
    }
    // Guards the test itself: with 4096 pieces or fewer the checks above could pass without
    // reaching the deeper tree they are for.
    EXPECT_GT(most, 64 * 64) << "the tree never grew three levels";
    ASSERT_EQ(Contents(table), oracle.Now());
    EXPECT_EQ(table.ChangedRanges({0, oracle.Size()}), oracle.ChangedRanges({0, oracle.Size()}));
    const Bytes last = oracle.Now();
    // Both go to the end of their history first. From there the table alone walks back to the
    // start and forward again, while the oracle stays as the record to compare with.
    while (table.CanRedo()) {
        table.Redo();
        oracle.Redo();
    }
    ASSERT_EQ(Contents(table), oracle.Now());
    while (table.CanUndo())
        table.Undo();
    EXPECT_EQ(Contents(table), Pattern(30000));
    EXPECT_EQ(table.PieceCount(), 1) << "the pieces undo put back were not joined again";
    while (table.CanRedo())
        table.Redo();
    EXPECT_EQ(Contents(table), oracle.Now());
}

// A page typed over again and again, as the editor's cells are: each overwrite lands on a byte put
// in earlier, between two others, so the piece is swapped where it lies. The bytes, the marks, the
// ranges a save in place would write, and undo and redo across saves agree with the plain record.
TEST(PieceTableTest, OverwritesOverAPageTypedAgainAgreeWithAPlainRecord) {
    DocumentOracle oracle(Pattern(4000));
    PieceTable table(std::make_shared<MemorySource>(oracle.Now()));
    const auto expectAgrees = [&](int round) {
        ASSERT_EQ(Contents(table), oracle.Now()) << "round " << round;
        ASSERT_EQ(table.Modified(), oracle.Modified()) << "round " << round;
        const std::vector<ByteRange> changed = oracle.ChangedRanges({0, oracle.Size()});
        ASSERT_EQ(table.ChangedRanges({0, oracle.Size()}), changed) << "round " << round;
        // Every byte outside the unsaved ranges must be the saved file's own at its offset.
        const auto unsaved = table.UnsavedRanges();
        ASSERT_TRUE(unsaved.has_value());
        for (const ByteRange& range : changed)
            EXPECT_TRUE(std::any_of(unsaved->begin(), unsaved->end(),
                                    [&](const ByteRange& u) {
                                        return u.start <= range.start && range.End() <= u.End();
                                    }))
                << "round " << round << ": a changed byte at " << range.start
                << " would not be saved";
    };
    constexpr int64_t kPage = 285;
    for (int round = 0; round < 3000; ++round) {
        const int64_t at = 1000 + (round * 64 + round / 40) % kPage;
        const Bytes byte{static_cast<uint8_t>(round % 7 == 0 ? Pattern(4000)[at] : round)};
        table.Replace({at, 1}, byte);
        oracle.Replace({at, 1}, byte);
        if (round % 97 == 0) {
            table.MarkSaved();
            oracle.MarkSaved();
        }
        if (round % 131 == 0)
            for (int n = 0; n < 40 && oracle.CanUndo(); ++n) {
                table.Undo();
                oracle.Undo();
            }
        if (round % 173 == 0)
            for (int n = 0; n < 25 && oracle.CanRedo(); ++n) {
                table.Redo();
                oracle.Redo();
            }
        if (round % 50 == 0) {
            expectAgrees(round);
            if (HasFatalFailure())
                return;
        }
    }
    expectAgrees(3000);
    while (table.CanUndo()) {
        table.Undo();
        oracle.Undo();
    }
    expectAgrees(-1);
    EXPECT_EQ(table.PieceCount(), 1);
}

// Away from the joins, blocks point into the source's own memory; only the bytes about a join
// (the overlap either side, and the one-byte edit between) are copied.
TEST(PieceTableTest, AVisitGivesTheSourceInPlaceAndCopiesOnlyTheJoins) {
    const auto source = std::make_shared<MemorySource>(Pattern(1 << 20));
    PieceTable table(source);
    // One byte is overwritten and one inserted, which leaves three stretches of the source around
    // two one-byte pieces and makes the document one byte longer than the source.
    table.Replace({300000, 1}, Bytes{0xAB});
    table.Replace({700000, 0}, Bytes{0xCD});
    for (const bool backward : {false, true}) {
        int64_t copied = 0;
        int64_t total = 0;
        table.Visit({0, table.Size()}, 16, 64 << 10, backward, [&](const DocumentBlock& block) {
            total += block.own;
            const uint8_t* memory = source->Memory();
            // An address inside the source's memory shows the block was not copied; anything else
            // counts as copied, overlap included.
            const bool inSource =
                block.bytes.data() >= memory && block.bytes.data() < memory + source->Size();
            if (!inSource)
                copied += static_cast<int64_t>(block.bytes.size());
            return true;
        });
        EXPECT_EQ(total, table.Size());
        // 49 bytes for each of the two edits, 98 in all, out of more than a million visited.
        EXPECT_LE(copied, 2 * (3 * 16 + 1)) << (backward ? "backward" : "forward");
    }
}

} // namespace

namespace {
// Bytes handed over stay where they were: a visit gives them in place, and a redo of the step
// that put them in tells the notice the same bytes again; a group of more steps tells none.
TEST(PieceTableTest, AdoptedBytesAreKeptInPlaceAndToldAgainOnARedoOfTheirStep) {
    PieceTable table(std::make_shared<MemorySource>(Pattern(100)));
    std::vector<const Bytes*> told;
    // The address is taken while the notice runs, and is null for a change that brought in no
    // adopted bytes.
    table.SetOnChange([&](const DocumentChange&) { told.push_back(table.AdoptedBytes().get()); });
    const auto given = std::make_shared<const Bytes>(Pattern(5000));
    table.ReplaceAdopting({10, 20}, given);
    const uint8_t* shown = nullptr;
    // With no overlap and room for 5000 bytes the adopted run can come as one block, so the first
    // block answers the question and the visit may stop.
    table.Visit({10, 5000}, 0, 5000, false, [&](const DocumentBlock& block) {
        shown = block.bytes.data();
        return false;
    });
    EXPECT_EQ(shown, given->data()) << "not copied";
    table.Undo();
    table.Redo();
    table.BeginGroup();
    table.Replace({0, 0}, Pattern(3));
    table.ReplaceAdopting({0, 0}, std::make_shared<const Bytes>(Pattern(7)));
    table.EndGroup();
    table.Undo();
    table.Redo();
    // In order: the adopting edit, its undo, its redo, the two edits of the group, the group's
    // undo and its redo. The fifth address was not kept by the test, so it stands for itself here
    // and is checked against null below.
    EXPECT_EQ(told, (std::vector<const Bytes*>{given.get(), nullptr, given.get(), nullptr, told[4],
                                               nullptr, nullptr}));
    EXPECT_NE(told[4], nullptr);
    Bytes expected = Pattern(100);
    expected.erase(expected.begin() + 10, expected.begin() + 30);
    expected.insert(expected.begin() + 10, given->begin(), given->end());
    const Bytes seven = Pattern(7);
    const Bytes three = Pattern(3);
    // Both edits of the group went in at offset 0, so the later seven bytes end up before the
    // three.
    expected.insert(expected.begin(), three.begin(), three.end());
    expected.insert(expected.begin(), seven.begin(), seven.end());
    EXPECT_EQ(Contents(table), expected);
}
} // namespace

// Replace All's pattern: thousands of replacements in one step, one after another from the last
// match down and from the first up, each of the same length or another, then scattered deletes
// and inserts among the leaves they filled. The bytes, the marks, and undo and redo of the one
// step agree with the plain record.
TEST(PieceTableTest, ReplacementsInOffsetOrderAgreeWithAPlainRecordBothWays) {
    for (const bool fromTheEnd : {true, false}) {
        SCOPED_TRACE(fromTheEnd ? "from the last match down" : "from the first match up");
        std::mt19937 random(fromTheEnd ? 11 : 13);
        const auto pick = [&](int64_t bound) {
            return std::uniform_int_distribution<int64_t>(0, bound)(random);
        };
        DocumentOracle oracle(Pattern(200000));
        PieceTable table(std::make_shared<MemorySource>(oracle.Now()));
        std::vector<ByteRange> matches;
        for (int64_t at = pick(40); at + 8 < oracle.Size(); at += 8 + pick(60))
            matches.push_back({at, pick(3) + 1});
        if (fromTheEnd)
            std::reverse(matches.begin(), matches.end());
        table.BeginGroup();
        oracle.BeginGroup();
        int64_t shift = 0;
        for (const ByteRange& match : matches) {
            const Bytes bytes(static_cast<size_t>(pick(3)), static_cast<uint8_t>(pick(255)));
            const ByteRange range{match.start + (fromTheEnd ? 0 : shift), match.size};
            table.Replace(range, bytes);
            oracle.Replace(range, bytes);
            shift += static_cast<int64_t>(bytes.size()) - match.size;
        }
        table.EndGroup();
        oracle.EndGroup();
        ASSERT_EQ(Contents(table), oracle.Now());
        EXPECT_GT(table.PieceCount(), 64 * 64);
        const Bytes replaced = oracle.Now();
        for (int round = 0; round < 3000; ++round) {
            const int64_t size = oracle.Size();
            ByteRange range{pick(size - 1),
                            pick(1) == 0 ? pick(std::min<int64_t>(size / 4, 200)) : 0};
            range.size = std::min(range.size, size - range.start);
            const Bytes bytes(static_cast<size_t>(range.size > 0 ? 0 : pick(2) + 1), 0x5A);
            table.Replace(range, bytes);
            oracle.Replace(range, bytes);
        }
        ASSERT_EQ(Contents(table), oracle.Now());
        EXPECT_EQ(table.ChangedRanges({0, oracle.Size()}),
                  oracle.ChangedRanges({0, oracle.Size()}));
        for (int round = 0; round < 3000; ++round) {
            table.Undo();
            oracle.Undo();
        }
        ASSERT_EQ(Contents(table), replaced);
        EXPECT_EQ(table.ChangedRanges({0, oracle.Size()}),
                  oracle.ChangedRanges({0, oracle.Size()}));
        table.Undo();
        EXPECT_FALSE(table.CanUndo()) << "the replacements were not one step";
        EXPECT_EQ(Contents(table), Pattern(200000));
        EXPECT_EQ(table.PieceCount(), 1);
        table.Redo();
        EXPECT_EQ(Contents(table), replaced);
    }
}
