// The two documents against the plain record on any sequence of edits: overwrite, insert,
// delete, growth past the end, ranges outside, undo, redo, groups and saves. After every step
// both agree with the record in their bytes, history, marks and visits.
#include "document/ContiguousDocument.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "fuzz/FuzzCheck.h"
#include "tests/document/DocumentOracle.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(const Document& document) {
    Bytes bytes(static_cast<size_t>(document.Size()));
    document.Read(0, bytes);
    return bytes;
}

// Follows the blocks with next, the edge where the coming block must join. It starts at one end of
// the range cut to the document and must finish at the other, so a gap, a repeat or an early stop
// shows. Going backward only the order of the blocks turns round; the bytes in each still run
// forward.
void CheckVisit(const Document& document, const Bytes& now, ByteRange range, int64_t overlap,
                int64_t maxBlock, bool backward) {
    const ByteRange cut = range.Within({0, static_cast<int64_t>(now.size())});
    int64_t next = backward ? cut.End() : cut.start;
    document.Visit(range, overlap, maxBlock, backward, [&](const DocumentBlock& block) {
        // The overlap follows a block's own bytes in either direction and is cut by the end of the
        // document, not of the range: with 10 bytes, a block at 4 owning 4 and an overlap of 5,
        // extra is min(5, 2) = 2.
        const int64_t extra =
            std::min<int64_t>(overlap, static_cast<int64_t>(now.size()) - block.at - block.own);
        // A maxBlock of 0, which CheckAgrees can pass, counts as 1.
        Require(block.own >= 1 && block.own <= std::max<int64_t>(maxBlock, 1),
                "a block holds 1 to maxBlock bytes of its own");
        Require(backward ? block.at + block.own == next : block.at == next,
                "the blocks follow one another");
        Require(static_cast<int64_t>(block.bytes.size()) == block.own + extra &&
                    std::equal(block.bytes.begin(), block.bytes.end(), now.begin() + block.at),
                "a block's bytes are the document's, its overlap included");
        next = backward ? block.at : block.at + block.own;
        return true;
    });
    // A range that is empty once cut passes with no block, since next already stands at the far
    // edge.
    Require(next == (backward ? cut.start : cut.End()), "the blocks cover the range");
}

// Takes three bytes of the input on each call, so each document is visited through a window of its
// own. Once the input is used up they read as 0 and the window is empty.
void CheckAgrees(const Document& document, const DocumentOracle& oracle, FuzzInput& input) {
    Require(document.Size() == oracle.Size() && Contents(document) == oracle.Now(),
            "the bytes agree with the record");
    Require(document.CanUndo() == oracle.CanUndo() && document.CanRedo() == oracle.CanRedo(),
            "undo and redo are offered as the record has them");
    Require(document.Modified() == oracle.Modified(), "Modified agrees with the saved copy");
    const ByteRange whole{0, oracle.Size()};
    Require(document.ChangedRanges(whole) == oracle.ChangedRanges(whole),
            "the changed ranges are the bytes the record marks");
    for (int64_t offset = 0; offset < oracle.Size(); ++offset)
        Require(document.Changed(offset) == oracle.Changed(offset), "Changed agrees");
    const ByteRange window{static_cast<int64_t>(input.Byte()), static_cast<int64_t>(input.Byte())};
    const uint8_t shape = input.Byte();
    // One byte picks all three: shape 171 gives an overlap of 171 % 8 = 3, a maxBlock of 21 % 16 =
    // 5 and, being at least 128, a backward visit.
    CheckVisit(document, oracle.Now(), window, shape % 8, shape / 8 % 16, shape >= 128);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const std::string start = input.Text(64);
    const Bytes bytes(start.begin(), start.end());
    DocumentOracle oracle(bytes);
    ContiguousDocument contiguous(bytes);
    PieceTable table(std::make_shared<MemorySource>(bytes));
    Document* documents[] = {&contiguous, &table};
    int depth = 0;
    for (int step = 0; step < 64 && !input.Empty(); ++step) {
        const uint8_t op = input.Byte();
        const int64_t length = oracle.Size();
        // length itself can come out, so an insertion can land at the end; the + 1 also keeps the
        // modulus above 0 for an empty document.
        const auto at = static_cast<int64_t>(input.Byte()) % (length + 1);
        const auto count = static_cast<int64_t>(input.Byte() % 8);
        switch (op % 8) {
        case 0:   // overwrite, insert, delete, or any of them at once
        case 1: { // a range past the end here and there: refused, and nothing changes
            // With length 10 and at 7, an op of 0x41 (0x41 % 16 = 1) gives size 4 and an end of
            // 11, one past the document; other ops here take at most the 3 bytes left. The op's
            // upper four bits then limit the new text, here to 4 bytes.
            const ByteRange range{at,
                                  op % 16 == 1 ? length - at + 1 : std::min(count, length - at)};
            const std::string text = input.Text(op / 16);
            const Bytes put(text.begin(), text.end());
            const bool inside = range.End() <= length;
            for (Document* document : documents) {
                bool refused = false;
                try {
                    Require(document->Replace(range, put) ==
                                DocumentChange{range.start, range.size,
                                               static_cast<int64_t>(put.size())},
                            "Replace gives its exact change");
                } catch (const std::out_of_range&) {
                    refused = true;
                }
                Require(refused == !inside, "only a range outside the document is refused");
            }
            // The record is left alone after a refusal, so CheckAgrees would show a document that
            // changed before it threw.
            if (inside)
                oracle.Replace(range, put);
            break;
        }
        case 2: { // growth past the end: the zeros up to the byte, then the byte
            Bytes grown(count, 0);
            grown.push_back(input.Byte());
            for (Document* document : documents)
                document->Replace({length, 0}, grown);
            oracle.Replace({length, 0}, grown);
            break;
        }
        case 3:
        case 4:
            // No undo is tried while a group is open. The break leaves the switch, not the loop,
            // so CheckAgrees still runs.
            if (depth > 0 || !oracle.CanUndo())
                break;
            {
                const DocumentChange a = contiguous.Undo();
                Require(table.Undo() == a, "both undo with the same change");
                oracle.Undo();
            }
            break;
        case 5:
            if (depth > 0 || !oracle.CanRedo())
                break;
            {
                const DocumentChange a = contiguous.Redo();
                Require(table.Redo() == a, "both redo with the same change");
                oracle.Redo();
            }
            break;
        case 6:
            // 0x86 closes a group and 0x06 opens one, but 0x86 with none open goes on to open one.
            // depth stays within 0 to 3, so EndGroup is never called without an open group, and
            // both documents and the record nest alike.
            if (op & 0x80 && depth > 0) {
                for (Document* document : documents)
                    document->EndGroup();
                oracle.EndGroup();
                --depth;
            } else if (depth < 3) {
                for (Document* document : documents)
                    document->BeginGroup();
                oracle.BeginGroup();
                ++depth;
            }
            break;
        default:
            for (Document* document : documents)
                document->MarkSaved();
            oracle.MarkSaved();
        }
        for (const Document* document : documents)
            CheckAgrees(*document, oracle, input);
    }
    return 0;
}
