// The document as a sequence of pieces, each a run of bytes of the source it was opened from or
// of an append-only store of the bytes put in since, held in a B+tree of piece arrays with the
// length of every subtree, so that an offset is found in logarithmic time at any size and a
// change costs what the change is, not what the file is.
//
// The history is a log of compact records (where, what was inserted, the pieces removed), so a
// one-byte edit costs a few dozen bytes in all. A byte's identity is where it comes from (the
// source or the store, and the offset there), so the marks follow the bytes as they move: the
// pieces as they stood at the save are kept both in order and sorted by where they come from,
// and a byte is one of the saved file's own when a binary search finds its identity there.
#pragma once

#include "document/ByteSource.h"
#include "document/Document.h"
#include "document/GrowingBytes.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

class PieceTable : public Document {
public:
    // A document of source's bytes, read from it as they are needed. Raises std::length_error
    // for a source of 2^47 bytes or more.
    explicit PieceTable(std::shared_ptr<const ByteSource> source);
    ~PieceTable() override;

    int64_t Size() const override { return size_; }
    size_t Read(int64_t at, std::span<uint8_t> into) const override;
    DocumentChange Replace(ByteRange range, std::span<const uint8_t> bytes) override;
    // Keeps bytes as a block of the store of their own, not copied.
    DocumentChange ReplaceAdopting(ByteRange range, SharedBytes bytes) override;
    void BeginGroup() override;
    void EndGroup() override;
    bool CanUndo() const override { return done_ > 0; }
    bool CanRedo() const override { return done_ < log_.size(); }
    DocumentChange Undo() override;
    DocumentChange Redo() override;
    void MarkSaved() override;
    bool Modified() const override;
    bool Changed(int64_t offset) const override;
    std::vector<ByteRange> ChangedRanges(ByteRange within) const override;
    void Visit(ByteRange range, int64_t overlap, int64_t maxBlock, bool backward,
               const BlockVisitor& visit) const override;
    void VisitRuns(ByteRange range, const RunVisitor& visit) const override;
    std::optional<std::vector<ByteRange>> UnsavedRanges() const override;
    std::shared_ptr<const ByteSource> Source() const override { return source_; }

    // The heap the table holds beyond its source: the tree, the history, the store and the
    // pieces kept from the save, by what each has reserved.
    int64_t MemoryUse() const;
    int64_t PieceCount() const { return pieces_; }

    // A run of bytes of the source or the store: 12 bytes, so that a scattered edit (which
    // splits one piece in three) stays small. Bit 47 of where tells the store.
    struct Piece {
        static constexpr uint64_t kStore = uint64_t{1} << 47;
        uint32_t whereLow = 0;
        uint16_t whereHigh = 0;
        uint16_t lengthHigh = 0;
        uint32_t lengthLow = 0;

        static Piece Of(uint64_t where, int64_t length);
        uint64_t Where() const { return whereLow | uint64_t{whereHigh} << 32; }
        int64_t Length() const {
            return static_cast<int64_t>(lengthLow | uint64_t{lengthHigh} << 32);
        }
        void SetLength(int64_t length);
        bool FromStore() const { return (Where() & kStore) != 0; }
        uint64_t Offset() const { return Where() & ~kStore; }
    };

private:
    struct Node;
    struct Leaf;
    struct Inner;
    struct Outcome;
    class Cursor;
    struct Step;
    struct SavedPiece {
        int64_t start;
        Piece piece;
    };

    template <class Visitor>
    bool Walk(const Node* node, int64_t base, int64_t length, int64_t from, int64_t to,
              bool backward, Visitor& visitor) const;
    template <class Visitor>
    void Walk(int64_t from, int64_t to, bool backward, Visitor&& visitor) const;
    template <class Op> Outcome Descend(Node* node, int64_t offset, Op& op);
    template <class Op> void Modify(int64_t offset, Op&& op);
    void Rebalance(Inner& inner, int index);

    void SplitAt(int64_t offset);
    void RemoveRange(int64_t at, int64_t length);
    void InsertPieces(int64_t at, std::span<const Piece> pieces);
    void MergeAt(int64_t offset);
    struct Finger;
    Finger& Locate(int64_t offset);
    bool ReplaceInOnePiece(int64_t at, int64_t removed, const Piece* added, bool located);
    bool PutInPlaceOf(int64_t at, int64_t removed, const Piece* added);
    void EnsureSpares(int64_t inserts);
    Leaf* NewLeaf();
    Inner* NewInner();
    void Free(Node* node);
    void FreeTree(Node* node);

    Step StepBefore(size_t end) const;
    Step StepAt(size_t begin) const;
    // located: the finger was pointed at at since the tree last changed.
    void Apply(int64_t at, int64_t removed, std::span<const Piece> inserted, bool located = false);
    DocumentChange Put(ByteRange range, std::span<const uint8_t> bytes, SharedBytes shared);
    void AppendRecord(std::span<const uint8_t> record);

    // The bytes of count bytes of piece from offset on: in place when they lie in memory, read
    // into scratch (count bytes at least) otherwise.
    const uint8_t* BytesOf(const Piece& piece, int64_t offset, int64_t count,
                           uint8_t* scratch) const;
    // Copies count bytes from from on, which lies in cursor's piece, stepping a copy of it on.
    void CopyOut(const Cursor& cursor, int64_t from, int64_t count, uint8_t* into) const;
    void VisitForward(ByteRange cut, int64_t overlap, int64_t block,
                      const BlockVisitor& visit) const;
    void VisitBackward(ByteRange cut, int64_t overlap, int64_t block,
                       const BlockVisitor& visit) const;
    template <class Emit> void ScanChanges(ByteRange range, Emit&& emit) const;
    template <class Emit>
    bool CompareWithSaved(const Piece& piece, int64_t start, int64_t from, int64_t to,
                          std::vector<SavedPiece>::const_iterator& saved, Emit& emit) const;

    std::shared_ptr<const ByteSource> source_;
    const uint8_t* sourceMemory_ = nullptr;
    Node* root_ = nullptr;
    int height_ = 0; // 0 while the root is a leaf
    int64_t size_ = 0;
    int64_t pieces_ = 0;
    int64_t leaves_ = 0;
    int64_t inners_ = 0;
    std::vector<Leaf*> spareLeaves_;
    std::vector<Inner*> spareInners_;
    std::unique_ptr<Finger> finger_;
    int editedPiece_ = -1; // the piece of its leaf the change being made began at

    GrowingBytes store_;
    // Blocks of bytes the store took over as they were given, each where it starts in the
    // store's offsets: above every offset of store_ and one apart, so that no piece runs on from
    // one block into another.
    static constexpr uint64_t kAdoptedFrom = uint64_t{1} << 46;
    struct Adopted {
        uint64_t start;
        SharedBytes bytes;
    };
    std::vector<Adopted> blocks_;
    uint64_t adoptedEnd_ = kAdoptedFrom;
    GrowingBytes log_;            // the steps' records, each followed by its length backwards
    std::vector<uint8_t> record_; // the record of the step being made
    size_t done_ = 0;             // where the steps done end in log_
    int groupDepth_ = 0;
    bool groupHasStep_ = false;

    std::vector<SavedPiece> saved_;
    // The saved pieces by where they come from, runs that go on from one another joined.
    std::vector<Piece> savedByWhere_;
    int64_t savedSize_ = 0;
    // The lowest offset a step that changed the size touched since the save: below it the
    // bytes still stand where the saved ones did, so a byte equal to the saved one is not marked.
    int64_t shiftFloor_ = std::numeric_limits<int64_t>::max();
    uint64_t version_ = 0;
    mutable uint64_t modifiedVersion_ = ~uint64_t{0};
    mutable bool modified_ = false;
};
