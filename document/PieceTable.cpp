#include "document/PieceTable.h"

#include "document/ChangeCover.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

// A node that passes the most is split in two, and one below half is rebalanced with a neighbour.
// A leaf of 65 splits into 32 and 33, so both halves start within the bounds.
constexpr int kLeafMax = 64;
constexpr int kLeafMin = kLeafMax / 2;
constexpr int kInnerMax = 64;
constexpr int kInnerMin = kInnerMax / 2;
// The most a visit copies of a piece read on demand, per block: read straight from the file, past
// the source's own blocks, and large enough that a long visit (a search, a save) costs what
// reading the file costs, while it still fits the processor's cache.
constexpr int64_t kCopyBlock = int64_t{2} << 20;
constexpr uint8_t kJoins = 1; // the step belongs to the group of the one before it

// Writes value at out, 1 to 10 bytes, and moves out past them.
void PutVarint(uint8_t*& out, uint64_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<uint8_t>(value);
}

// Must count exactly the bytes PutVarint would write, since StepAt uses it to step over a record's
// trailing length: 127 takes one byte, 128 takes two.
size_t VarintSize(uint64_t value) {
    size_t size = 1;
    for (; value >= 0x80; value >>= 7)
        ++size;
    return size;
}

// Leaves at on the byte after the number. It must stand on the first byte of a complete number, as
// nothing but a byte with a clear top bit ends the loop.
uint64_t GetVarint(const uint8_t*& at) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *at++;
        value |= uint64_t{byte & 0x7fu} << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
}

// A removed piece is kept by how far where it comes from lies from where it stood, which is
// nothing for bytes of the file no edit before them has moved: a byte of the record, not five.
uint64_t Zigzag(uint64_t difference) {
    return (difference << 1) ^ (0 - (difference >> 63));
}

uint64_t Unzigzag(uint64_t value) {
    return (value >> 1) ^ (0 - (value & 1));
}

// Grows a buffer by a quarter rather than double: the store and the history are most of what
// a long session holds, and the copy a quarter costs is still paid once per byte on average.
void Reserve(GrowingBytes& buffer, size_t need) {
    if (need > buffer.capacity())
        buffer.reserve(std::max(need, buffer.capacity() + buffer.capacity() / 4 + 4096));
}

// Where 100 with length 20 is followed by Where 120. The FromStore test keeps a source run that
// ends at the top of its range from joining the first bytes of the store.
bool Contiguous(const PieceTable::Piece& a, const PieceTable::Piece& b) {
    return a.FromStore() == b.FromStore() &&
           a.Where() + static_cast<uint64_t>(a.Length()) == b.Where();
}

} // namespace

// Where and length are each kept in 48 bits, split 32 and 16: a where of 2^32 + 5 is stored as low
// 5, high 1. Higher bits are dropped, so callers must stay below 2^48.
PieceTable::Piece PieceTable::Piece::Of(uint64_t where, int64_t length) {
    Piece piece;
    piece.whereLow = static_cast<uint32_t>(where);
    piece.whereHigh = static_cast<uint16_t>(where >> 32);
    piece.SetLength(length);
    return piece;
}

void PieceTable::Piece::SetLength(int64_t length) {
    lengthLow = static_cast<uint32_t>(length);
    lengthHigh = static_cast<uint16_t>(static_cast<uint64_t>(length) >> 32);
}

// There is no virtual destructor, so leaf decides which type a node is cast to before it is used
// or deleted. It is set on construction and stays right when a node is reused.
struct PieceTable::Node {
    bool leaf = true;
    int count = 0;
};

struct PieceTable::Leaf : Node {
    // Two beyond the most, for an edit that splits a piece before the leaf itself splits.
    Piece pieces[kLeafMax + 2];
};

// Entry i of lengths is the byte length of everything under children[i]. The arrays hold one entry
// beyond the most, for a child's split to land before the node itself splits.
struct PieceTable::Inner : Node {
    Inner() { leaf = false; }
    int64_t lengths[kInnerMax + 1];
    Node* children[kInnerMax + 1];
};

// The place of the last change: the leaf, the path down to it, and a piece of it with where it
// starts, so that an edit next to the last one finds its piece without a descent from the root.
// Any change of the tree's shape forgets it.
struct PieceTable::Finger {
    Leaf* leaf = nullptr;
    std::pair<Inner*, int> path[16];
    int depth = 0;
    int64_t leafStart = 0;
    int64_t leafLength = 0;
    int index = 0;
    int64_t pieceStart = 0;
};

// What a change below a node did to it: its length changed by delta, and it split off a node
// of splitLength bytes to go right after it.
// grew: the leaf changed holds more pieces than before, so that a short leaf is left to fill up
// rather than shared out.
struct PieceTable::Outcome {
    int64_t delta = 0;
    Node* split = nullptr;
    int64_t splitLength = 0;
    bool grew = false;
};

// One history record decoded: removedLength bytes at at, described by removed, gave way to
// inserted bytes found at storeAt. Reading it in the other direction gives the undo.
struct PieceTable::Step {
    size_t begin = 0;
    // First log byte after the record, its trailing length included; this is where the next record
    // begins.
    size_t end = 0;
    bool joins = false;
    int64_t at = 0;
    int64_t inserted = 0;
    // Kept without the kStore mark, which Redo puts back when it rebuilds the piece.
    uint64_t storeAt = 0;
    int64_t removedLength = 0;
    std::vector<Piece> removed;
};

namespace {

// Where a leaf that overflowed splits. Replace All puts its pieces in one after another, from the
// last match down (or from the first up): an even split would leave every leaf it passed half
// full, so an edit of the leaf's first piece, or of its last (now up to three), leaves the other
// side full and a short leaf where the next edits go. edited: the piece the edit began at, or -1.
int SplitPoint(int count, int edited) {
    if (edited == 0)
        return 2;
    if (edited > 0 && edited + 3 >= count)
        return std::min({edited + 2, count - 1, kLeafMax});
    return count / 2;
}

int64_t LengthOf(const PieceTable::Piece* pieces, int count) {
    int64_t length = 0;
    for (int i = 0; i < count; ++i)
        length += pieces[i].Length();
    return length;
}

} // namespace

PieceTable::PieceTable(std::shared_ptr<const ByteSource> source)
    : source_(std::move(source)), finger_(std::make_unique<Finger>()) {
    if (source_->Size() >= static_cast<int64_t>(Piece::kStore))
        throw std::length_error("source too large for the piece table");
    sourceMemory_ = source_->Memory();
    spareLeaves_.reserve(64);
    spareInners_.reserve(64);
    size_ = source_->Size();
    const Piece whole = Piece::Of(0, size_);
    if (size_ > 0) {
        saved_.push_back({0, whole});
        savedByWhere_.push_back(whole);
    }
    Leaf* leaf = NewLeaf(); // the last that can fail, so that nothing is left behind
    root_ = leaf;
    if (size_ > 0) {
        leaf->pieces[0] = whole;
        leaf->count = 1;
        pieces_ = 1;
    }
    savedSize_ = size_;
}

PieceTable::~PieceTable() {
    FreeTree(root_);
    for (Leaf* leaf : spareLeaves_)
        delete leaf;
    for (Inner* inner : spareInners_)
        delete inner;
}

// Nodes are deleted outright here, without going to the spare lists or changing the counts, since
// the whole table is going away.
void PieceTable::FreeTree(Node* node) {
    if (!node->leaf) {
        auto* inner = static_cast<Inner*>(node);
        for (int i = 0; i < inner->count; ++i)
            FreeTree(inner->children[i]);
        delete inner;
    } else {
        delete static_cast<Leaf*>(node);
    }
}

// Prefers a spare, so that after EnsureSpares a change takes its nodes without allocating. A spare
// still carries the count from its last use, hence the reset.
PieceTable::Leaf* PieceTable::NewLeaf() {
    ++leaves_;
    if (spareLeaves_.empty())
        return new Leaf;
    Leaf* leaf = spareLeaves_.back();
    spareLeaves_.pop_back();
    leaf->count = 0;
    return leaf;
}

PieceTable::Inner* PieceTable::NewInner() {
    ++inners_;
    if (spareInners_.empty())
        return new Inner;
    Inner* inner = spareInners_.back();
    spareInners_.pop_back();
    inner->count = 0;
    return inner;
}

// Sets the node aside for reuse while the list has room. Testing against capacity keeps push_back
// from reallocating, so freeing a node in the middle of a change cannot fail.
void PieceTable::Free(Node* node) {
    if (node->leaf) {
        --leaves_;
        auto* leaf = static_cast<Leaf*>(node);
        if (spareLeaves_.size() < spareLeaves_.capacity())
            spareLeaves_.push_back(leaf);
        else
            delete leaf;
    } else {
        --inners_;
        auto* inner = static_cast<Inner*>(node);
        if (spareInners_.size() < spareInners_.capacity())
            spareInners_.push_back(inner);
        else
            delete inner;
    }
}

// Nodes enough for inserts more pieces, allocated before a change starts, so that the change
// itself cannot fail half-way.
void PieceTable::EnsureSpares(int64_t inserts) {
    const int64_t leaves = 4 + 2 * inserts / kLeafMax;
    const int64_t inners = (height_ + 2) * (3 + 2 * leaves / kInnerMax);
    if (static_cast<int64_t>(spareLeaves_.size()) >= leaves &&
        static_cast<int64_t>(spareInners_.size()) >= inners)
        return;
    const auto fill = [](auto& spares, int64_t want, auto make) {
        if (static_cast<int64_t>(spares.capacity()) < want)
            spares.reserve(static_cast<size_t>(want));
        while (static_cast<int64_t>(spares.size()) < want)
            spares.push_back(make());
    };
    fill(spareLeaves_, leaves, [] { return new Leaf; });
    fill(spareInners_, inners, [] { return new Inner; });
}

// ---- reading the tree

template <class Visitor>
bool PieceTable::Walk(const Node* node, int64_t base, int64_t length, int64_t from, int64_t to,
                      bool backward, Visitor& visitor) const {
    // The visitor gets the whole piece and its true start even where it sticks out of [from, to);
    // trimming is the caller's part. False travels up through the recursion and stops the walk at
    // once.
    if (node->leaf) {
        const auto* leaf = static_cast<const Leaf*>(node);
        if (!backward) {
            int64_t start = base;
            for (int i = 0; i < leaf->count && start < to; ++i) {
                const Piece& piece = leaf->pieces[i];
                // Pieces that end at or before from are passed over by their length. With pieces
                // of 10, 5 and 20 bytes and a range of 12 to 16, the second and third are given,
                // at 10 and 15.
                if (start + piece.Length() > from && !visitor(start, piece))
                    return false;
                start += piece.Length();
            }
        } else {
            int64_t end = base + length;
            // Starts are not stored, so going backward the walk begins from the node's end and
            // subtracts lengths, which is why the node's own length is passed down.
            for (int i = leaf->count - 1; i >= 0 && end > from; --i) {
                const Piece& piece = leaf->pieces[i];
                if (end - piece.Length() < to && !visitor(end - piece.Length(), piece))
                    return false;
                end -= piece.Length();
            }
        }
        return true;
    }
    const auto* inner = static_cast<const Inner*>(node);
    if (!backward) {
        int64_t start = base;
        for (int i = 0; i < inner->count && start < to; ++i) {
            const int64_t child = inner->lengths[i];
            // A child entirely before from is skipped with one addition, so reaching the range
            // costs a pass down the tree rather than a pass over the pieces.
            if (start + child > from &&
                !Walk(inner->children[i], start, child, from, to, backward, visitor))
                return false;
            start += child;
        }
    } else {
        int64_t end = base + length;
        for (int i = inner->count - 1; i >= 0 && end > from; --i) {
            const int64_t child = inner->lengths[i];
            if (end - child < to &&
                !Walk(inner->children[i], end - child, child, from, to, backward, visitor))
                return false;
            end -= child;
        }
    }
    return true;
}

// Gives visitor(start, piece) every piece that holds bytes of [from, to), in order or from the
// end; a visitor returning false ends the walk.
template <class Visitor>
void PieceTable::Walk(int64_t from, int64_t to, bool backward, Visitor&& visitor) const {
    if (from < to)
        Walk(root_, 0, size_, from, to, backward, visitor);
}

// Returns a pointer to count bytes of the piece from offset on. For bytes in memory it points
// straight at them and leaves scratch alone, so a null scratch is allowed there; otherwise scratch
// must hold count bytes. A pointer into store_ lasts until the store grows.
const uint8_t* PieceTable::BytesOf(const Piece& piece, int64_t offset, int64_t count,
                                   uint8_t* scratch) const {
    const auto at = static_cast<int64_t>(piece.Offset()) + offset;
    if (piece.FromStore()) {
        if (static_cast<uint64_t>(at) < kAdoptedFrom)
            return store_.data() + at;
        // Blocks are added with rising starts, so the wanted one is the last that starts at or
        // before at. With starts at base and base + 501, offset base + 200 falls in the first. A
        // piece stays inside one block, so the pointer serves for its whole length.
        const auto block = std::prev(std::upper_bound(
            blocks_.begin(), blocks_.end(), static_cast<uint64_t>(at),
            [](uint64_t where, const Adopted& adopted) { return where < adopted.start; }));
        return block->bytes->data() + (static_cast<uint64_t>(at) - block->start);
    }
    if (sourceMemory_)
        return sourceMemory_ + at;
    int64_t done = 0;
    // A source may return less than asked, so reading goes on until count bytes are there. A read
    // of nothing has to raise an error, or the loop would not end.
    while (done < count) {
        const size_t got =
            source_->Read(at + done, std::span(scratch + done, static_cast<size_t>(count - done)));
        if (got == 0)
            throw SourceReadError("the source ended before its size");
        done += static_cast<int64_t>(got);
    }
    return scratch;
}

size_t PieceTable::Read(int64_t at, std::span<uint8_t> into) const {
    if (at < 0 || at >= size_ || into.empty())
        return 0;
    // The count is cut to what lies before the document's end before it is added to at, so a very
    // large buffer cannot overflow the sum.
    const int64_t to = at + std::min(static_cast<int64_t>(into.size()), size_ - at);
    Walk(at, to, false, [&](int64_t start, const Piece& piece) {
        const int64_t from = std::max(start, at);
        const int64_t count = std::min(start + piece.Length(), to) - from;
        uint8_t* target = into.data() + (from - at);
        // The destination doubles as the scratch buffer: bytes read on demand land in their final
        // place, and bytes from memory are copied once below.
        const uint8_t* bytes = BytesOf(piece, from - start, count, target);
        if (bytes != target)
            std::memcpy(target, bytes, static_cast<size_t>(count));
        return true;
    });
    return static_cast<size_t>(to - at);
}

// ---- changing the tree

template <class Op> PieceTable::Outcome PieceTable::Descend(Node* node, int64_t offset, Op& op) {
    if (node->leaf) {
        auto& leaf = *static_cast<Leaf*>(node);
        const int before = leaf.count;
        editedPiece_ = -1;
        const int64_t delta = op(leaf, offset);
        if (leaf.count <= kLeafMax)
            return {delta, nullptr, 0, leaf.count > before};
        Leaf* right = NewLeaf();
        const int keep = SplitPoint(leaf.count, editedPiece_);
        right->count = leaf.count - keep;
        std::copy(leaf.pieces + keep, leaf.pieces + leaf.count, right->pieces);
        leaf.count = keep;
        return {delta, right, LengthOf(right->pieces, right->count), true};
    }
    auto& inner = *static_cast<Inner*>(node);
    int i = 0;
    while (i < inner.count - 1 && offset >= inner.lengths[i])
        offset -= inner.lengths[i++];
    const Outcome below = Descend(inner.children[i], offset, op);
    inner.lengths[i] += below.delta;
    if (below.split) {
        std::copy_backward(inner.children + i + 1, inner.children + inner.count,
                           inner.children + inner.count + 1);
        std::copy_backward(inner.lengths + i + 1, inner.lengths + inner.count,
                           inner.lengths + inner.count + 1);
        inner.children[i + 1] = below.split;
        inner.lengths[i + 1] = below.splitLength;
        inner.lengths[i] -= below.splitLength;
        ++inner.count;
    } else if (!below.grew) {
        const Node* child = inner.children[i];
        if (inner.count > 1 && child->count < (child->leaf ? kLeafMin : kInnerMin))
            Rebalance(inner, i);
    }
    if (inner.count <= kInnerMax)
        return {below.delta, nullptr, 0, below.grew};
    Inner* right = NewInner();
    const int keep = inner.count / 2;
    right->count = inner.count - keep;
    std::copy(inner.children + keep, inner.children + inner.count, right->children);
    std::copy(inner.lengths + keep, inner.lengths + inner.count, right->lengths);
    inner.count = keep;
    int64_t rightLength = 0;
    for (int k = 0; k < right->count; ++k)
        rightLength += right->lengths[k];
    return {below.delta, right, rightLength, below.grew};
}

// The child at index has too few entries: it takes its neighbour's, or shares them evenly.
void PieceTable::Rebalance(Inner& inner, int index) {
    // Normally pairs the child with its right neighbour, and the last child with its left one.
    // Either way the left node is filled first, and the right is the one that may disappear.
    const int left = index + 1 < inner.count ? index : index - 1;
    Node* a = inner.children[left];
    Node* b = inner.children[left + 1];
    const int most = a->leaf ? kLeafMax : kInnerMax;
    const int total = a->count + b->count;
    // Leaves of 31 and 33 pieces fit together in one. Leaves of 31 and 40 make 71, too many, and
    // end up with 35 and 36.
    const int keep = total <= most ? total : total / 2;
    if (a->leaf) {
        auto* x = static_cast<Leaf*>(a);
        auto* y = static_cast<Leaf*>(b);
        // Both nodes are gathered in one array first, because entries can move in either direction
        // between them and copying in place could overwrite some not yet moved.
        Piece all[2 * kLeafMax + 2];
        std::copy(x->pieces, x->pieces + x->count, all);
        std::copy(y->pieces, y->pieces + y->count, all + x->count);
        std::copy(all, all + keep, x->pieces);
        std::copy(all + keep, all + total, y->pieces);
        x->count = keep;
        y->count = total - keep;
        // Sharing moves bytes between the two but keeps their sum, so only the left length needs
        // counting and the parent's own total stays right.
        const int64_t sum = inner.lengths[left] + inner.lengths[left + 1];
        inner.lengths[left] = LengthOf(x->pieces, x->count);
        inner.lengths[left + 1] = sum - inner.lengths[left];
    } else {
        auto* x = static_cast<Inner*>(a);
        auto* y = static_cast<Inner*>(b);
        Node* children[2 * kInnerMax + 2];
        int64_t lengths[2 * kInnerMax + 2];
        std::copy(x->children, x->children + x->count, children);
        std::copy(y->children, y->children + y->count, children + x->count);
        std::copy(x->lengths, x->lengths + x->count, lengths);
        std::copy(y->lengths, y->lengths + y->count, lengths + x->count);
        std::copy(children, children + keep, x->children);
        std::copy(children + keep, children + total, y->children);
        std::copy(lengths, lengths + keep, x->lengths);
        std::copy(lengths + keep, lengths + total, y->lengths);
        x->count = keep;
        y->count = total - keep;
        const int64_t sum = inner.lengths[left] + inner.lengths[left + 1];
        int64_t first = 0;
        for (int k = 0; k < keep; ++k)
            first += lengths[k];
        inner.lengths[left] = first;
        inner.lengths[left + 1] = sum - first;
    }
    // Reached past this point only when everything went left: the empty node is set aside and its
    // entry closed up. The parent may now be too small itself, which its own parent checks on the
    // way up.
    if (b->count > 0)
        return;
    Free(b);
    std::copy(inner.children + left + 2, inner.children + inner.count, inner.children + left + 1);
    std::copy(inner.lengths + left + 2, inner.lengths + inner.count, inner.lengths + left + 1);
    --inner.count;
}

// Runs op(leaf, offset within the leaf) on the leaf that holds offset (the one where a piece
// starts at offset, when it lies between two), then mends the tree above it.
template <class Op> void PieceTable::Modify(int64_t offset, Op&& op) {
    finger_->leaf = nullptr;
    const Outcome outcome = Descend(root_, offset, op);
    if (outcome.split) {
        Inner* root = NewInner();
        root->count = 2;
        root->children[0] = root_;
        root->children[1] = outcome.split;
        root->lengths[0] = size_ + outcome.delta - outcome.splitLength;
        root->lengths[1] = outcome.splitLength;
        root_ = root;
        ++height_;
    }
    while (!root_->leaf && root_->count == 1) {
        Node* only = static_cast<Inner*>(root_)->children[0];
        Free(root_);
        root_ = only;
        --height_;
    }
    size_ += outcome.delta;
}

namespace {

// The piece of leaf that holds offset, and offset within it; count and 0 at the leaf's end.
std::pair<int, int64_t> Find(const PieceTable::Piece* pieces, int count, int64_t offset) {
    // For lengths 10 and 5, offset 12 gives {1, 2}, the boundary 10 gives {1, 0} and the end 15
    // gives {2, 0}.
    int i = 0;
    while (i < count && offset >= pieces[i].Length())
        offset -= pieces[i++].Length();
    return {i, offset};
}

template <class Leaf> void InsertInto(Leaf& leaf, int index, const PieceTable::Piece& piece) {
    // The leaf must have room for one more. Its two places beyond the most allow that, because
    // Descend splits an over full leaf after each op.
    std::copy_backward(leaf.pieces + index, leaf.pieces + leaf.count, leaf.pieces + leaf.count + 1);
    leaf.pieces[index] = piece;
    ++leaf.count;
}

} // namespace

// Makes sure a piece starts at offset, so that later steps can take or add whole pieces. The text
// is unchanged: a piece at Where 0 of length 100 cut at 30 becomes 0 to 30 and 30 to 100, each
// byte keeping its identity.
void PieceTable::SplitAt(int64_t offset) {
    if (offset <= 0 || offset >= size_)
        return;
    Modify(offset, [this](Leaf& leaf, int64_t local) {
        const auto [i, within] = Find(leaf.pieces, leaf.count, local);
        if (i < leaf.count && within > 0) {
            Piece& piece = leaf.pieces[i];
            const Piece rest =
                Piece::Of(piece.Where() + static_cast<uint64_t>(within), piece.Length() - within);
            piece.SetLength(within);
            InsertInto(leaf, i + 1, rest);
            ++pieces_;
        }
        // The bytes are the same, so the lengths above do not change, though the leaf may still
        // have to split over the added piece.
        return int64_t{0};
    });
}

void PieceTable::RemoveRange(int64_t at, int64_t length) {
    if (length <= 0)
        return;
    // With both ends on piece boundaries, the loop removes whole pieces and never has to trim one.
    SplitAt(at);
    SplitAt(at + length);
    for (int64_t removed = 0; removed < length;) {
        // The same offset serves every round, as the piece after the removed one moves up to at.
        // One piece per descent lets each leaf be rebalanced before the next.
        Modify(at, [&](Leaf& leaf, int64_t local) {
            const int i = Find(leaf.pieces, leaf.count, local).first;
            const int64_t pieceLength = leaf.pieces[i].Length();
            std::copy(leaf.pieces + i + 1, leaf.pieces + leaf.count, leaf.pieces + i);
            --leaf.count;
            --pieces_;
            removed += pieceLength;
            return -pieceLength;
        });
    }
    // What stood on either side may be parts of one earlier run. Undoing an insertion in the
    // middle of a source piece joins its halves again here.
    MergeAt(at);
}

void PieceTable::InsertPieces(int64_t at, std::span<const Piece> pieces) {
    SplitAt(at);
    int64_t end = at;
    for (const Piece& piece : pieces) {
        // A pure deletion arrives as a single piece of length zero, which must stay out of the
        // tree.
        if (piece.Length() == 0)
            continue;
        // The split above and the running end keep the target on a boundary, so each new piece
        // goes in before the piece that starts there, or last at the document's end.
        Modify(end, [&](Leaf& leaf, int64_t local) {
            InsertInto(leaf, Find(leaf.pieces, leaf.count, local).first, piece);
            ++pieces_;
            return piece.Length();
        });
        end += piece.Length();
    }
    // Typing three bytes one after another stores them side by side, so the join at at turns them
    // into one piece of three. Without it, each keystroke would leave a piece behind.
    MergeAt(end);
    MergeAt(at);
}

// Joins the pieces either side of offset when the second goes on where the first ends.
void PieceTable::MergeAt(int64_t offset) {
    if (offset <= 0 || offset >= size_)
        return;
    std::optional<Piece> before;
    std::optional<Piece> after;
    // The two bytes around offset show the pieces to consider. When both lie in one piece, after
    // stays empty and there is nothing to join.
    Walk(offset - 1, offset + 1, false, [&](int64_t start, const Piece& piece) {
        (start < offset ? before : after) = piece;
        return true;
    });
    if (!before || !after || !Contiguous(*before, *after))
        return;
    const int64_t extra = after->Length();
    // The second piece goes first. Had the first been lengthened beforehand, offset would fall
    // inside it and the wrong piece would be removed. Two descents are used because the pieces can
    // lie in different leaves.
    Modify(offset, [this](Leaf& leaf, int64_t local) {
        const int i = Find(leaf.pieces, leaf.count, local).first;
        const int64_t length = leaf.pieces[i].Length();
        std::copy(leaf.pieces + i + 1, leaf.pieces + leaf.count, leaf.pieces + i);
        --leaf.count;
        --pieces_;
        return -length;
    });
    Modify(offset - 1, [extra](Leaf& leaf, int64_t local) {
        Piece& piece = leaf.pieces[Find(leaf.pieces, leaf.count, local).first];
        piece.SetLength(piece.Length() + extra);
        return extra;
    });
}

// Points the finger at the piece that holds offset (the one that starts there, between two; the
// leaf's end at the document's end), descending from the root only when the offset lies outside
// the finger's leaf.
PieceTable::Finger& PieceTable::Locate(int64_t offset) {
    Finger& f = *finger_;
    const bool inLeaf = f.leaf && offset >= f.leafStart &&
                        (offset < f.leafStart + f.leafLength ||
                         (offset == size_ && f.leafStart + f.leafLength == size_));
    // Kept in locals while the loops run: the finger's fields would be stored at every step.
    int64_t leafStart = f.leafStart;
    int64_t leafLength = f.leafLength;
    int index = f.index;
    int64_t pieceStart = f.pieceStart;
    if (!inLeaf) {
        int depth = 0;
        Node* node = root_;
        int64_t length = size_;
        int64_t within = offset;
        while (!node->leaf) {
            auto* inner = static_cast<Inner*>(node);
            int i = 0;
            while (i < inner->count - 1 && within >= inner->lengths[i])
                within -= inner->lengths[i++];
            f.path[depth++] = {inner, i};
            length = inner->lengths[i];
            node = inner->children[i];
        }
        leafStart = offset - within;
        f.depth = depth;
        f.leaf = static_cast<Leaf*>(node);
        leafLength = length;
        index = 0;
        pieceStart = leafStart;
    }
    const Leaf& leaf = *f.leaf;
    // From the finger's piece, or from the end of the leaf nearer the offset when that is closer.
    const int64_t leafEnd = leafStart + leafLength;
    const int64_t away = offset < pieceStart ? pieceStart - offset : offset - pieceStart;
    if (std::min(offset - leafStart, leafEnd - offset) < away) {
        const bool fromEnd = leafEnd - offset < offset - leafStart;
        index = fromEnd ? leaf.count : 0;
        pieceStart = fromEnd ? leafEnd : leafStart;
    }
    while (offset < pieceStart)
        pieceStart -= leaf.pieces[--index].Length();
    while (index < leaf.count && offset >= pieceStart + leaf.pieces[index].Length())
        pieceStart += leaf.pieces[index++].Length();
    f.leafStart = leafStart;
    f.leafLength = leafLength;
    f.index = index;
    f.pieceStart = pieceStart;
    return f;
}

namespace {

// What an edit of one piece of a leaf did: the leaf's length changed by delta; its first piece
// now starts elsewhere, or its last ends elsewhere, so that it may join the next leaf's.
struct LeafEdit {
    int64_t delta = 0;
    bool newFirst = false;
    bool newLast = false;
};

// Puts added (or nothing) in place of removed bytes from within on of the piece at index i (the
// leaf's end for i == count), which holds them, and joins the pieces about it where one goes on
// from the other. The leaf has room for two more pieces.
template <class Leaf>
LeafEdit EditPiece(Leaf& leaf, int i, int64_t within, int64_t removed,
                   const PieceTable::Piece* added) {
    using Piece = PieceTable::Piece;
    const bool inLeaf = i < leaf.count;
    const Piece old = inLeaf ? leaf.pieces[i] : Piece{};
    const int64_t rest = old.Length() - within - removed;
    Piece parts[3];
    int made = 0;
    if (within > 0)
        parts[made++] = Piece::Of(old.Where(), within);
    if (added)
        parts[made++] = *added;
    if (rest > 0)
        parts[made++] = Piece::Of(old.Where() + static_cast<uint64_t>(within + removed), rest);
    const int replaced = inLeaf ? 1 : 0;
    LeafEdit edit;
    edit.newFirst = i == 0 && within == 0;
    edit.newLast = i + replaced == leaf.count && rest == 0;
    if (made > replaced)
        std::copy_backward(leaf.pieces + i + replaced, leaf.pieces + leaf.count,
                           leaf.pieces + leaf.count + made - replaced);
    else
        std::copy(leaf.pieces + i + replaced, leaf.pieces + leaf.count, leaf.pieces + i + made);
    std::copy(parts, parts + made, leaf.pieces + i);
    leaf.count += made - replaced;
    int last = std::min(leaf.count - 1, i + made);
    for (int j = std::max(0, i - 1); j < last;) {
        if (!Contiguous(leaf.pieces[j], leaf.pieces[j + 1])) {
            ++j;
            continue;
        }
        leaf.pieces[j].SetLength(leaf.pieces[j].Length() + leaf.pieces[j + 1].Length());
        std::copy(leaf.pieces + j + 2, leaf.pieces + leaf.count, leaf.pieces + j + 1);
        --leaf.count;
        --last;
    }
    edit.delta = (added ? added->Length() : 0) - removed;
    return edit;
}

} // namespace

// A change whose removed bytes lie in one piece and which puts in at most one: the leaf mended
// where it is, through the finger where the leaf keeps within its bounds (only the lengths above
// it change then), by one descent otherwise, and the pieces about the change joined (with the
// next leaf's only where the change reaches the leaf's edge). Returns false, having changed
// nothing, where the removed bytes run on past the piece. located: the finger is at at already.
bool PieceTable::ReplaceInOnePiece(int64_t at, int64_t removed, const Piece* added, bool located) {
    Finger& f = located ? *finger_ : Locate(at);
    Leaf& leaf = *f.leaf;
    const int64_t within = at - f.pieceStart;
    if (within + removed > (f.index < leaf.count ? leaf.pieces[f.index].Length() : 0))
        return false;
    if (PutInPlaceOf(at, removed, added))
        return true;
    const int64_t leafStart = f.leafStart;
    LeafEdit edit;
    int64_t leafLength = 0;
    const int before = leaf.count;
    if (leaf.count + 2 <= kLeafMax && (height_ == 0 || removed < f.leafLength)) {
        // Pieces before the one edited keep where they start.
        const int keep = std::max(0, f.index - 1);
        const int64_t keepStart =
            f.index > 0 ? f.pieceStart - leaf.pieces[f.index - 1].Length() : f.pieceStart;
        edit = EditPiece(leaf, f.index, within, removed, added);
        for (int d = 0; d < f.depth; ++d)
            f.path[d].first->lengths[f.path[d].second] += edit.delta;
        size_ += edit.delta;
        f.leafLength += edit.delta;
        f.index = keep;
        f.pieceStart = keepStart;
        leafLength = f.leafLength;
        pieces_ += leaf.count - before;
        // A leaf left with too few pieces shares its neighbour's, by a descent that changes
        // nothing else.
        if (height_ > 0 && leaf.count < kLeafMin && leaf.count <= before)
            Modify(leafStart, [](Leaf&, int64_t) { return int64_t{0}; });
    } else {
        Modify(at, [&](Leaf& target, int64_t local) {
            const auto [i, offset] = Find(target.pieces, target.count, local);
            editedPiece_ = i;
            const int count = target.count;
            edit = EditPiece(target, i, offset, removed, added);
            pieces_ += target.count - count;
            if (edit.newLast)
                leafLength = LengthOf(target.pieces, target.count);
            return edit.delta;
        });
    }
    if (edit.newLast)
        MergeAt(leafStart + leafLength);
    if (edit.newFirst)
        MergeAt(leafStart);
    return true;
}

// An overwrite of a whole piece inside its leaf by one as long that goes on from neither
// neighbour: only the piece itself changes (no length, no join), so the finger stays where it is.
bool PieceTable::PutInPlaceOf(int64_t at, int64_t removed, const Piece* added) {
    Finger& f = *finger_;
    Leaf& leaf = *f.leaf;
    const int i = f.index;
    if (!added || added->Length() != removed || at != f.pieceStart || i == 0 ||
        i + 1 >= leaf.count || leaf.pieces[i].Length() != removed ||
        Contiguous(leaf.pieces[i - 1], *added) || Contiguous(*added, leaf.pieces[i + 1]))
        return false;
    leaf.pieces[i] = *added;
    return true;
}

// ---- the history

// A record: flags, at, the inserted length and where the store holds it, the removed pieces (each
// where it comes from less where it stood, and its length);
// then the record's length written backwards, so that undo finds where it begins.
PieceTable::Step PieceTable::StepAt(size_t begin) const {
    Step step;
    step.begin = begin;
    const uint8_t* at = log_.data() + begin;
    step.joins = (*at++ & kJoins) != 0;
    step.at = static_cast<int64_t>(GetVarint(at));
    step.inserted = static_cast<int64_t>(GetVarint(at));
    step.storeAt = GetVarint(at);
    const auto count = GetVarint(at);
    step.removed.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t where =
            Unzigzag(GetVarint(at)) + static_cast<uint64_t>(step.at + step.removedLength);
        const auto length = static_cast<int64_t>(GetVarint(at));
        step.removed.push_back(Piece::Of(where, length));
        step.removedLength += length;
    }
    const auto length = static_cast<size_t>(at - log_.data()) - begin;
    step.end = begin + length + VarintSize(length);
    return step;
}

PieceTable::Step PieceTable::StepBefore(size_t end) const {
    // Reads the trailing length from its last byte back. Put writes the varint reversed, so 300
    // stands as 0x02 0xAC, and 0xAC comes first here with its low seven bits. end must be the end
    // of a record and not the start of the log.
    size_t at = end;
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = log_[--at];
        length |= uint64_t{byte & 0x7fu} << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return StepAt(at - static_cast<size_t>(length));
}

void PieceTable::Apply(int64_t at, int64_t removed, std::span<const Piece> inserted, bool located) {
    if (!located) // Put made sure of them before it changed anything
        EnsureSpares(static_cast<int64_t>(inserted.size()) + 2);
    int64_t insertedLength = 0;
    for (const Piece& piece : inserted)
        insertedLength += piece.Length();
    if (insertedLength != removed)
        shiftFloor_ = std::min(shiftFloor_, at);
    const auto nonEmpty = [](const Piece& piece) { return piece.Length() > 0; };
    const auto first = std::find_if(inserted.begin(), inserted.end(), nonEmpty);
    const bool onePiece =
        std::find_if(first + (first != inserted.end()), inserted.end(), nonEmpty) == inserted.end();
    const Piece* added = first == inserted.end() ? nullptr : &*first;
    if (!onePiece || !ReplaceInOnePiece(at, removed, added, located)) {
        RemoveRange(at, removed);
        InsertPieces(at, inserted);
    }
    ++version_;
    // An undo of a long delete set many nodes aside; what an ordinary edit needs stays.
    constexpr size_t kKept = 24;
    for (; spareLeaves_.size() > kKept; spareLeaves_.pop_back())
        delete spareLeaves_.back();
    for (; spareInners_.size() > kKept; spareInners_.pop_back())
        delete spareInners_.back();
}

DocumentChange PieceTable::Replace(ByteRange range, std::span<const uint8_t> bytes) {
    // Comparing the size with what is left after start avoids adding start and size, a sum that
    // could overflow.
    if (range.start < 0 || range.size < 0 || range.start > size_ ||
        range.size > size_ - range.start)
        throw std::out_of_range("range outside the document");
    // Bytes of the store itself (a block of a visit) would move when the store grows.
    std::vector<uint8_t> own;
    if (!bytes.empty() && bytes.data() >= store_.data() &&
        bytes.data() < store_.data() + store_.size()) {
        own.assign(bytes.begin(), bytes.end());
        bytes = own;
    }
    return Put(range, bytes, nullptr);
}

DocumentChange PieceTable::ReplaceAdopting(ByteRange range, SharedBytes bytes) {
    if (range.start < 0 || range.size < 0 || range.start > size_ ||
        range.size > size_ - range.start)
        throw std::out_of_range("range outside the document");
    // An empty block takes the ordinary path, as an adopted block must have bytes that a piece can
    // point to.
    if (!bytes || bytes->empty())
        return Put(range, {}, nullptr);
    return Put(range, *bytes, bytes);
}

// bytes go in at the end of store_, or, when shared holds them, as an adopted block of their
// own.
DocumentChange PieceTable::Put(ByteRange range, std::span<const uint8_t> bytes,
                               SharedBytes shared) {
    // The pieces the range takes bytes of: most often the one the finger finds.
    const Finger& f = Locate(range.start);
    size_t count = range.size > 0 ? 1 : 0;
    const int64_t firstStart = f.pieceStart;
    const Piece first = f.index < f.leaf->count ? f.leaf->pieces[f.index] : Piece{};
    const bool inOne = range.End() <= firstStart + first.Length();
    if (!inOne) {
        count = 0;
        Walk(range.start, range.End(), false, [&](int64_t, const Piece&) { return ++count > 0; });
    }
    const uint64_t where = shared ? adoptedEnd_ : store_.size();
    // Everything that can fail comes first: the record, the room for it and the bytes, and the
    // nodes the tree may need.
    constexpr size_t kVarintMost = 10;
    // A step of one or two removed pieces (most edits) is written on the stack.
    uint8_t small[1 + (4 + 2 * 2) * kVarintMost];
    uint8_t* begin = small;
    if (count > 2) {
        record_.resize(1 + (4 + 2 * count) * kVarintMost);
        begin = record_.data();
    }
    uint8_t* out = begin;
    const bool joins = groupDepth_ > 0 && groupHasStep_ && done_ > 0;
    *out++ = joins ? kJoins : 0;
    PutVarint(out, static_cast<uint64_t>(range.start));
    PutVarint(out, bytes.size());
    PutVarint(out, where);
    PutVarint(out, count);
    const auto removed = [&](int64_t start, const Piece& piece) {
        const int64_t from = std::max(start, range.start);
        const int64_t to = std::min(start + piece.Length(), range.End());
        PutVarint(out, Zigzag(piece.Where() + static_cast<uint64_t>(from - start) -
                              static_cast<uint64_t>(from)));
        PutVarint(out, static_cast<uint64_t>(to - from));
        return true;
    };
    if (!inOne)
        Walk(range.start, range.End(), false, removed);
    else if (count > 0)
        removed(firstStart, first);
    const std::span<const uint8_t> record(begin, static_cast<size_t>(out - begin));
    Reserve(log_, done_ + record.size() + VarintSize(record.size()));
    if (shared)
        blocks_.reserve(blocks_.size() + 1);
    else
        Reserve(store_, store_.size() + bytes.size());
    EnsureSpares(3);

    AppendRecord(record);
    const Piece added = Piece::Of(Piece::kStore | where, static_cast<int64_t>(bytes.size()));
    if (shared) {
        blocks_.push_back({where, shared});
        adoptedEnd_ = where + bytes.size() + 1;
    } else {
        store_.Append(bytes.data(), bytes.size());
    }
    if (inOne && PutInPlaceOf(range.start, range.size, &added))
        ++version_;
    else
        Apply(range.start, range.size, std::span(&added, 1), true);
    const DocumentChange change{range.start, range.size, static_cast<int64_t>(bytes.size())};
    if (!shared) {
        Notify(change, ChangeKind::Replace);
        return change;
    }
    struct AdoptedReset {
        SharedBytes& adopted;
        ~AdoptedReset() { adopted.reset(); }
    } resetAtEnd{Document::adopted_};
    Document::adopted_ = std::move(shared);
    Notify(change, ChangeKind::Replace);
    return change;
}

// The step's record after the steps done, the undone ones dropped; log_ has the room.
void PieceTable::AppendRecord(std::span<const uint8_t> record) {
    log_.Truncate(done_);
    log_.Append(record.data(), record.size());
    // The length's varint backwards, its lowest seven bits last, so that undo reads it from the
    // end.
    const size_t lengthSize = VarintSize(record.size());
    for (size_t i = lengthSize; i-- > 0;)
        log_.Push(static_cast<uint8_t>(((record.size() >> (7 * i)) & 0x7f) |
                                       (i + 1 < lengthSize ? 0x80 : 0)));
    done_ = log_.size();
    groupHasStep_ = groupDepth_ > 0;
    // A long record (a delete of many pieces) leaves no large scratch behind.
    if (record_.capacity() > 4096)
        record_ = {};
}

void PieceTable::BeginGroup() {
    // Groups nest, but only the outermost counts: inner ones add to its step and send no notice of
    // their own.
    if (groupDepth_++ == 0) {
        groupHasStep_ = false;
        NotifyGroup(GroupEdge::Begin);
    }
}

void PieceTable::EndGroup() {
    // A call with no open group is ignored, so the depth does not go below zero.
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        NotifyGroup(GroupEdge::End);
}

DocumentChange PieceTable::Undo() {
    if (!CanUndo())
        throw std::out_of_range("nothing to undo");
    // After moving through the history, the next edit must start a step of its own even in an open
    // group, or it would join one that was there before.
    groupHasStep_ = false;
    std::optional<DocumentChange> total;
    for (;;) {
        const Step step = StepBefore(done_);
        // The reverse of the edit: the inserted length is taken out and the recorded pieces go
        // back. As these are the original pieces, bytes from the saved file are recognised again
        // without being compared.
        Apply(step.at, step.inserted, step.removed);
        done_ = step.begin;
        const DocumentChange change{step.at, step.inserted, step.removedLength};
        // A grouped undo is gathered into one change, so listeners hear once about the span all
        // its steps touched.
        total = total ? Covering(*total, change) : change;
        // The mark sits on the later steps of a group, so the first unmarked one going back is
        // where the group began, and it is undone too.
        if (!step.joins)
            break;
    }
    Notify(*total, ChangeKind::Undo);
    return *total;
}

DocumentChange PieceTable::Redo() {
    if (!CanRedo())
        throw std::out_of_range("nothing to redo");
    groupHasStep_ = false;
    std::optional<DocumentChange> total;
    int steps = 0;
    uint64_t storeAt = 0;
    do {
        const Step step = StepAt(done_);
        const Piece added = Piece::Of(Piece::kStore | step.storeAt, step.inserted);
        Apply(step.at, step.removedLength, std::span(&added, 1));
        done_ = step.end;
        const DocumentChange change{step.at, step.removedLength, step.inserted};
        total = total ? Covering(*total, change) : change;
        storeAt = step.storeAt;
        ++steps;
    } while (done_ < log_.size() && (log_[done_] & kJoins) != 0);
    // A step that put in an adopted block puts it in again: the notice may keep it as it was
    // handed over, without reading it out.
    struct AdoptedReset {
        SharedBytes& adopted;
        ~AdoptedReset() { adopted.reset(); }
    } resetAtEnd{Document::adopted_};
    if (steps == 1 && storeAt >= kAdoptedFrom) {
        const auto block = std::lower_bound(
            blocks_.begin(), blocks_.end(), storeAt,
            [](const Adopted& adopted, uint64_t where) { return adopted.start < where; });
        if (block != blocks_.end() && block->start == storeAt &&
            static_cast<int64_t>(block->bytes->size()) == total->inserted)
            Document::adopted_ = block->bytes;
    }
    Notify(*total, ChangeKind::Redo);
    return *total;
}

// ---- what differs from the file as saved

void PieceTable::MarkSaved() {
    // Both lists are built aside and moved in at the end, so a failed allocation leaves the
    // previous saved state whole. The history is not touched, and undo can go back past a save.
    std::vector<SavedPiece> saved;
    saved.reserve(static_cast<size_t>(pieces_));
    std::vector<Piece> byWhere;
    byWhere.reserve(static_cast<size_t>(pieces_));
    Walk(0, size_, false, [&](int64_t start, const Piece& piece) {
        saved.push_back({start, piece});
        byWhere.push_back(piece);
        return true;
    });
    // saved_ answers what stood at an offset, while this list answers whether a byte was in the
    // file at all, so it is ordered by Where. Pieces 50 to 80 and 0 to 50 become one run 0 to 80.
    std::sort(byWhere.begin(), byWhere.end(),
              [](const Piece& a, const Piece& b) { return a.Where() < b.Where(); });
    size_t kept = 0;
    for (const Piece& piece : byWhere) {
        if (kept > 0 && Contiguous(byWhere[kept - 1], piece))
            byWhere[kept - 1].SetLength(byWhere[kept - 1].Length() + piece.Length());
        else
            byWhere[kept++] = piece;
    }
    byWhere.resize(kept);
    byWhere.shrink_to_fit();
    saved_ = std::move(saved);
    savedByWhere_ = std::move(byWhere);
    savedSize_ = size_;
    // Nothing has moved since this save, so offsets can be compared over the whole saved length.
    shiftFloor_ = std::numeric_limits<int64_t>::max();
    modifiedVersion_ = version_;
    modified_ = false;
}

// Gives emit(from, to) the runs of [from, to), which lies in piece (starting at start), whose
// bytes differ from the saved bytes at their offsets, below the saved size; saved is a saved
// piece at or before from, moved on as the runs go. Where a byte comes from the same place as
// the saved byte at its offset it is the same; elsewhere the two are compared.
template <class Emit>
bool PieceTable::CompareWithSaved(const Piece& piece, int64_t start, int64_t from, int64_t to,
                                  std::vector<SavedPiece>::const_iterator& saved,
                                  Emit& emit) const {
    for (int64_t at = from; at < to;) {
        // Needs a saved piece to exist at at, which is why callers keep to below the saved size.
        // The iterator moves forward only, so successive calls must come in rising order.
        while (saved->start + saved->piece.Length() <= at)
            ++saved;
        const int64_t end = std::min(to, saved->start + saved->piece.Length());
        // Within this stretch both places advance together, so one comparison of where and then
        // settles all of it: if equal, the bytes are the same and are not read.
        const uint64_t now = piece.Where() + static_cast<uint64_t>(at - start);
        const uint64_t then = saved->piece.Where() + static_cast<uint64_t>(at - saved->start);
        for (int64_t next = at; now != then && next < end;) {
            constexpr int64_t kChunk = 4096;
            // Two buffers, because both sides may have to be read on demand and must be in hand at
            // once. Reading in chunks keeps the memory fixed however long the piece is.
            uint8_t scratchNow[kChunk];
            uint8_t scratchThen[kChunk];
            const int64_t count = std::min(kChunk, end - next);
            const uint8_t* a = BytesOf(piece, next - start, count, scratchNow);
            const uint8_t* b = BytesOf(saved->piece, next - saved->start, count, scratchThen);
            for (int64_t i = 0; i < count;) {
                if (a[i] == b[i]) {
                    ++i;
                    continue;
                }
                const int64_t first = i;
                // A run of differing bytes is cut at the end of a chunk, so a change across that
                // edge is given as two touching runs. ChangedRanges joins them.
                while (i < count && a[i] != b[i])
                    ++i;
                if (!emit(next + first, next + i))
                    return false;
            }
            next += count;
        }
        at = end;
    }
    return true;
}

// Gives emit(from, to) the changed runs of range in order (touching runs possibly apart); emit
// returning false ends the scan. A byte whose identity is among the saved pieces' is one of
// the saved file's own wherever it now stands; any other is compared with the saved byte at
// its offset where nothing has shifted the bytes since the save, and is changed elsewhere.
template <class Emit> void PieceTable::ScanChanges(ByteRange range, Emit&& emit) const {
    const ByteRange cut = range.Within({0, size_});
    if (cut.Empty())
        return;
    // Present and saved offsets correspond only below the first shift and within the saved length.
    // With the floor at 100 and 500 bytes saved, comparison stops at 100.
    const int64_t compared = std::min(shiftFloor_, savedSize_);
    // Finds the last saved piece that starts at or before the cut. It is then carried through the
    // whole walk, whose pieces come in rising order.
    auto saved = std::upper_bound(saved_.begin(), saved_.end(), cut.start,
                                  [](int64_t at, const SavedPiece& s) { return at < s.start; });
    if (saved != saved_.begin())
        --saved;
    Walk(cut.start, cut.End(), false, [&](int64_t start, const Piece& piece) {
        int64_t at = std::max(start, cut.start);
        const int64_t end = std::min(start + piece.Length(), cut.End());
        const auto whereOf = [&](int64_t offset) {
            return piece.Where() + static_cast<uint64_t>(offset - start);
        };
        // The first saved run that ends after the byte at at.
        auto kept =
            std::upper_bound(savedByWhere_.begin(), savedByWhere_.end(), whereOf(at),
                             [](uint64_t where, const Piece& s) {
                                 return where < s.Where() + static_cast<uint64_t>(s.Length());
                             });
        while (at < end) {
            const uint64_t where = whereOf(at);
            // The byte at at belongs to the saved file, so the rest of the saved run is skipped
            // unread, even if it now stands at another offset.
            if (kept != savedByWhere_.end() && kept->Where() <= where) {
                const uint64_t keptEnd = kept->Where() + static_cast<uint64_t>(kept->Length());
                at = std::min(end, at + static_cast<int64_t>(keptEnd - where));
                ++kept;
                continue;
            }
            // The stretch of bytes unknown to the saved file, up to the next saved run or the
            // piece's end. For Where 100 to 200 with a saved run of 120 to 150, the stretches are
            // 100 to 120 and 150 to 200.
            const int64_t other =
                kept == savedByWhere_.end()
                    ? end
                    : std::min(end, at + static_cast<int64_t>(kept->Where() - where));
            // With the limit at 110 and a stretch from 100 to 120, the first ten bytes are
            // compared, so retyping the same value is no change; the last ten are reported whole.
            if (at < compared) {
                const int64_t to = std::min(other, compared);
                if (!CompareWithSaved(piece, start, at, to, saved, emit))
                    return false;
                at = to;
            }
            if (at < other) {
                if (!emit(at, other))
                    return false;
                at = other;
            }
        }
        return true;
    });
}

bool PieceTable::Changed(int64_t offset) const {
    if (offset < 0)
        return false;
    // Offsets past the end count as changed, while negative ones do not.
    if (offset >= size_)
        return true;
    bool changed = false;
    // The first run settles the answer, so the callback notes it and returns false to end the
    // scan.
    ScanChanges({offset, 1}, [&](int64_t, int64_t) { return !(changed = true); });
    return changed;
}

std::vector<ByteRange> PieceTable::ChangedRanges(ByteRange within) const {
    std::vector<ByteRange> ranges;
    ScanChanges(within, [&](int64_t from, int64_t to) {
        // Runs come in order but may be split at chunk and piece edges, so touching ones are
        // joined and the result has a gap between any two ranges.
        if (!ranges.empty() && ranges.back().End() == from)
            ranges.back().size += to - from;
        else
            ranges.push_back({from, to - from});
        return true;
    });
    return ranges;
}

void PieceTable::VisitRuns(ByteRange range, const RunVisitor& visit) const {
    const ByteRange cut = range.Within({0, size_});
    // Starts with length zero, which marks that no run is open yet; the first piece then sets its
    // source.
    DocumentRun run{cut.start, 0, -1};
    Walk(cut.start, cut.End(), false, [&](int64_t start, const Piece& piece) {
        const int64_t from = std::max(start, cut.start);
        const int64_t length = std::min(start + piece.Length(), cut.End()) - from;
        const int64_t source =
            piece.FromStore() ? -1 : static_cast<int64_t>(piece.Offset()) + from - start;
        // Stored bytes go on from stored bytes wherever they lie in the store. Source bytes must
        // follow in the source too: 0 to 10 and then 20 to 30 are two runs.
        const bool goesOn =
            run.sourceOffset < 0 ? source < 0 : source == run.sourceOffset + run.length;
        if (run.length > 0 && !goesOn) {
            visit(run);
            run = {from, 0, source};
        }
        if (run.length == 0)
            run = {from, 0, source};
        run.length += length;
        return true;
    });
    if (run.length > 0)
        visit(run);
}

// Compares the pieces with the saved ones offset by offset: where both give a byte the same
// identity, the file already holds it there.
std::optional<std::vector<ByteRange>> PieceTable::UnsavedRanges() const {
    // With another size, no list of ranges to overwrite in place would give the file, so the
    // caller gets no list. An empty list, by contrast, means nothing has to be written.
    if (size_ != savedSize_)
        return std::nullopt;
    std::vector<ByteRange> ranges;
    const auto add = [&](int64_t from, int64_t to) {
        if (!ranges.empty() && ranges.back().End() == from)
            ranges.back().size += to - from;
        else
            ranges.push_back({from, to - from});
    };
    auto saved = saved_.cbegin();
    Walk(0, size_, false, [&](int64_t start, const Piece& piece) {
        const int64_t end = start + piece.Length();
        for (int64_t at = start; at < end;) {
            while (saved->start + saved->piece.Length() <= at)
                ++saved;
            const int64_t to = std::min(end, saved->start + saved->piece.Length());
            // Compares places by their distance from the offset and reads no bytes. A byte retyped
            // with its old value is therefore still listed, unlike in ChangedRanges.
            const bool same = piece.FromStore() == saved->piece.FromStore() &&
                              static_cast<int64_t>(piece.Offset()) - start ==
                                  static_cast<int64_t>(saved->piece.Offset()) - saved->start;
            if (!same)
                add(at, to);
            at = to;
        }
        return true;
    });
    return ranges;
}

bool PieceTable::Modified() const {
    // A different length answers at once. Equal lengths also ensure that each offset below has a
    // saved piece to compare with.
    if (size_ != savedSize_)
        return true;
    // The answer is kept for the version it was worked out for, so repeated calls between edits
    // cost nothing. The comparison may read bytes, but it stops at the first that differs.
    if (modifiedVersion_ != version_) {
        bool changed = false;
        const auto found = [&](int64_t, int64_t) { return !(changed = true); };
        auto saved = saved_.cbegin();
        Walk(0, size_, false, [&](int64_t start, const Piece& piece) {
            return CompareWithSaved(piece, start, start, start + piece.Length(), saved, found);
        });
        modified_ = changed;
        modifiedVersion_ = version_;
    }
    return modified_;
}

// ---- visits

// A place in the sequence of pieces: the piece, where it starts, and the path down to it, so
// that the next or the previous piece is a step away rather than a search from the root.
class PieceTable::Cursor {
public:
    // At the piece that holds offset, which lies in the document.
    Cursor(const PieceTable& table, int64_t offset) {
        const Node* node = table.root_;
        start_ = 0;
        while (!node->leaf) {
            const auto* inner = static_cast<const Inner*>(node);
            int i = 0;
            // Goes down as Descend does, a boundary leading to the piece that starts there, but
            // notes the node and the child taken at each level.
            while (i < inner->count - 1 && offset - start_ >= inner->lengths[i])
                start_ += inner->lengths[i++];
            path_[depth_++] = {inner, i};
            node = inner->children[i];
        }
        leaf_ = static_cast<const Leaf*>(node);
        index_ = 0;
        while (index_ < leaf_->count - 1 && offset - start_ >= leaf_->pieces[index_].Length())
            start_ += leaf_->pieces[index_++].Length();
    }
    const Piece& Get() const { return leaf_->pieces[index_]; }
    int64_t Start() const { return start_; }
    int64_t End() const { return start_ + Get().Length(); }
    // Only while End() < the document's size, or Start() > 0.
    void Next() {
        // Taken before index_ moves, since End() depends on the current piece.
        start_ = End();
        if (++index_ < leaf_->count)
            return;
        // Climbs past the nodes whose last child was just finished, then takes the next child and
        // goes down its left edge. At the document's last piece no level would have a next child,
        // hence the condition above.
        while (path_[depth_ - 1].second + 1 == path_[depth_ - 1].first->count)
            --depth_;
        ++path_[depth_ - 1].second;
        Down(false);
    }
    void Previous() {
        // The index has already moved back when the length is read, so what is subtracted is the
        // length of the previous piece, giving its start.
        if (index_-- > 0) {
            start_ -= Get().Length();
            return;
        }
        while (path_[depth_ - 1].second == 0)
            --depth_;
        --path_[depth_ - 1].second;
        Down(true);
        // start_ was the old piece's start, which is the new piece's end, so the new length is
        // taken off.
        start_ -= Get().Length();
    }

private:
    // Goes from the child the path now points at to the first or the last piece beneath it, adding
    // a level at a time. It leaves start_ to its callers.
    void Down(bool last) {
        const Node* node = path_[depth_ - 1].first->children[path_[depth_ - 1].second];
        while (!node->leaf) {
            const auto* inner = static_cast<const Inner*>(node);
            const int i = last ? inner->count - 1 : 0;
            path_[depth_++] = {inner, i};
            node = inner->children[i];
        }
        leaf_ = static_cast<const Leaf*>(node);
        index_ = last ? leaf_->count - 1 : 0;
    }

    // Inner nodes at least half full of 64: 2^47 one-byte pieces need 11 levels even in leaves
    // of one piece each.
    std::pair<const Inner*, int> path_[16];
    int depth_ = 0;
    const Leaf* leaf_ = nullptr;
    int index_ = 0;
    int64_t start_ = 0;
};

// The cursor must stand on the piece that holds from. A copy of it is moved, so the caller's stays
// where it was for the next block.
void PieceTable::CopyOut(const Cursor& cursor, int64_t from, int64_t count, uint8_t* into) const {
    Cursor at = cursor;
    while (count > 0) {
        const int64_t part = std::min(count, at.End() - from);
        const uint8_t* bytes = BytesOf(at.Get(), from - at.Start(), part, into);
        if (bytes != into)
            std::memcpy(into, bytes, static_cast<size_t>(part));
        into += part;
        from += part;
        count -= part;
        // Steps on only when more is wanted, since the last piece copied may be the document's
        // last and has no successor.
        if (count > 0)
            at.Next();
    }
}

// A block whose bytes, overlap included, lie in one piece held in memory is given in place.
// Where that cannot be (the piece ends before the overlap does, or it is read on demand), the
// bytes are copied, running on over the short pieces after it to where a piece can be given in
// place again, so that a one-byte edit costs one copied block of about twice the overlap.
void PieceTable::Visit(ByteRange range, int64_t overlap, int64_t maxBlock, bool backward,
                       const BlockVisitor& visit) const {
    const ByteRange cut = range.Within({0, size_});
    if (cut.Empty())
        return;
    overlap = std::max<int64_t>(overlap, 0);
    // A block of at least one byte guarantees that the loops below move forward, whatever maxBlock
    // says.
    const int64_t block = std::max<int64_t>(maxBlock, 1);
    if (backward)
        VisitBackward(cut, overlap, block, visit);
    else
        VisitForward(cut, overlap, block, visit);
}

void PieceTable::VisitForward(ByteRange cut, int64_t overlap, int64_t block,
                              const BlockVisitor& visit) const {
    const auto resident = [&](const Piece& piece) { return sourceMemory_ || piece.FromStore(); };
    // The furthest a block held in place in the piece may reach with its overlap.
    const auto reach = [&](const Cursor& at) {
        // The last piece has no bytes after it, so a block may run to its end; the overlap is then
        // cut short by the document's size.
        return at.End() == size_ ? at.End() : at.End() - overlap;
    };
    std::vector<uint8_t> scratch;
    Cursor cursor(*this, cut.start);
    for (int64_t at = cut.start; at < cut.End();) {
        // In a piece from 0 to 1000 with an overlap of 16, blocks are given in place up to 984.
        // From there own comes out as zero or less, and the rest is copied.
        int64_t own = std::min({block, cut.End() - at, reach(cursor) - at});
        if (resident(cursor.Get()) && own >= 1) {
            const int64_t extra = std::min(overlap, size_ - at - own);
            // The piece is in memory, so no scratch is needed and count does not matter; the reach
            // ensures that own and extra both lie inside the piece.
            const uint8_t* bytes = BytesOf(cursor.Get(), at - cursor.Start(), 0, nullptr);
            if (!visit({at, std::span(bytes, static_cast<size_t>(own + extra)), own}))
                return;
        } else {
            // The copy block caps the length even when the caller allows more, so scratch stays
            // bounded apart from the overlap.
            const int64_t most = std::min({block, kCopyBlock, cut.End() - at});
            int64_t to = cursor.End();
            // Take pieces ending at 1000, 1001 and 5000 with an overlap of 16. Copying from 984
            // takes in the one-byte piece and stops at 1001, as the long piece can be given in
            // place: 17 bytes and 16 of overlap.
            for (Cursor ahead = cursor; to < cut.End() && to - at < most;) {
                ahead.Next();
                if (resident(ahead.Get()) && reach(ahead) > ahead.Start())
                    break;
                to = ahead.End();
            }
            own = std::min(to - at, most);
            const int64_t extra = std::min(overlap, size_ - at - own);
            // The buffer is used again for the next copied block, so a visitor must not keep the
            // span after it returns.
            scratch.resize(static_cast<size_t>(own + extra));
            CopyOut(cursor, at, own + extra, scratch.data());
            if (!visit({at, scratch, own}))
                return;
        }
        at += own;
        // Moves on to the piece that holds at. The test against the cut comes first and keeps the
        // cursor from stepping past the document's end.
        while (at < cut.End() && at >= cursor.End())
            cursor.Next();
    }
}

void PieceTable::VisitBackward(ByteRange cut, int64_t overlap, int64_t block,
                               const BlockVisitor& visit) const {
    std::vector<uint8_t> scratch;
    // Starts on the piece with the last byte of the cut, and to is the end of what remains. Blocks
    // come from the end, but the bytes inside each run forward.
    Cursor cursor(*this, cut.End() - 1);
    for (int64_t to = cut.End(); to > cut.start;) {
        // The overlap lies after the block here too, so the first block may carry bytes beyond the
        // cut, up to the document's end.
        const int64_t extra = std::min(overlap, size_ - to);
        const int64_t first = std::max(cursor.Start(), cut.start);
        const bool resident = sourceMemory_ || cursor.Get().FromStore();
        int64_t own = std::min(block, to - first);
        // The start is already held inside the piece by first, so only the far end of the overlap
        // has to be checked.
        if (resident && to + extra <= cursor.End()) {
            const uint8_t* bytes = BytesOf(cursor.Get(), to - own - cursor.Start(), 0, nullptr);
            if (!visit({to - own, std::span(bytes, static_cast<size_t>(own + extra)), own}))
                return;
        } else {
            // As few bytes as bring the next block's overlap inside this piece.
            own =
                std::min({block, to - cut.start,
                          resident ? std::max<int64_t>(1, to + extra - cursor.End()) : kCopyBlock});
            // A second cursor goes back to where the copy begins, while the first stays on the
            // piece that holds to - 1.
            Cursor from = cursor;
            while (from.Start() > to - own)
                from.Previous();
            scratch.resize(static_cast<size_t>(own + extra));
            CopyOut(from, to - own, own + extra, scratch.data());
            if (!visit({to - own, scratch, own}))
                return;
        }
        to -= own;
        // A cursor at the start of its piece has nothing left before to, so it goes back. The
        // first test stops it at the cut, and so before the document's start.
        while (to > cut.start && to <= cursor.Start())
            cursor.Previous();
    }
}

int64_t PieceTable::MemoryUse() const {
    // leaves_ and inners_ count the nodes in use by the tree, so those set aside are added
    // separately.
    const auto spares = static_cast<int64_t>(spareLeaves_.size() * sizeof(Leaf) +
                                             spareInners_.size() * sizeof(Inner));
    // Buffers count by capacity, the memory they hold rather than use. The adopted span includes
    // the one offset left after each block, and the source itself is not counted.
    return leaves_ * static_cast<int64_t>(sizeof(Leaf)) +
           inners_ * static_cast<int64_t>(sizeof(Inner)) + spares +
           static_cast<int64_t>(adoptedEnd_ - kAdoptedFrom) +
           static_cast<int64_t>(store_.capacity() + log_.capacity() +
                                saved_.capacity() * sizeof(SavedPiece) +
                                savedByWhere_.capacity() * sizeof(Piece));
}
