// The byte document the editor works through: its bytes, the one operation that changes them
// (a range replaced by bytes: overwrite, insert and delete alike), the history of those changes
// in undoable steps, and what differs from the file as last opened or saved.
#pragma once

#include "document/ByteRange.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class ByteSource;

// What a change did: at offset at, removed bytes were taken out and inserted bytes put in their
// place. For an undo, that is the step's own change turned round.
struct DocumentChange {
    int64_t at = 0;
    int64_t removed = 0;
    int64_t inserted = 0;

    int64_t SizeDelta() const { return inserted - removed; }
    // The bytes the change put in place, as they stand after it.
    ByteRange After() const { return {at, inserted}; }
    // Where the byte at offset before the change stands after it; one the change took out stands
    // where the change was made.
    int64_t Moved(int64_t offset) const {
        if (offset < at)
            return offset;
        return offset >= at + removed ? offset + SizeDelta() : at;
    }
    friend bool operator==(const DocumentChange&, const DocumentChange&) = default;
};

// Which operation made a change: a listener that keeps a record of the history (the recovery
// journal) tells a step taken back from a new one.
enum class ChangeKind : uint8_t { Replace, Undo, Redo };
// The outermost BeginGroup and its EndGroup, as the group notice tells them.
enum class GroupEdge : uint8_t { Begin, End };

// One block of a visit: bytes begin at the document offset at; the first own of them are the
// block's, the rest (up to the visit's overlap) are the bytes that follow it, given so that a
// needle starting in the block lies whole in bytes.
struct DocumentBlock {
    int64_t at = 0;
    std::span<const uint8_t> bytes;
    int64_t own = 0;
};

// A run of a document's bytes: length bytes from at on, which are the source's own bytes from
// sourceOffset on, or -1 where they are not (put in since, or a source that is no file).
struct DocumentRun {
    int64_t at = 0;
    int64_t length = 0;
    int64_t sourceOffset = -1;
    friend bool operator==(const DocumentRun&, const DocumentRun&) = default;
};

class Document {
public:
    using ChangeNotice = std::function<void(const DocumentChange&, ChangeKind)>;
    using GroupNotice = std::function<void(GroupEdge)>;
    // Returns false to end the visit.
    using BlockVisitor = std::function<bool(const DocumentBlock& block)>;

    virtual ~Document() = default;
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    virtual int64_t Size() const = 0;
    // Copies the bytes from at on into into, as many as there are up to into.size(), and returns
    // their count: 0 at or past the end, or for a negative at. Safe to call from a worker while
    // nothing changes the document. Raises what the source raises.
    virtual size_t Read(int64_t at, std::span<uint8_t> into) const = 0;

    // Puts bytes in place of range, which must lie within [0, Size()]: an overwrite when the
    // sizes agree, an insert when range is empty, a delete when bytes is. It is one undo step,
    // or part of the open group's; the steps that were undone are dropped. Tells the change
    // notice. Raises std::bad_alloc or std::out_of_range (for a range outside the document),
    // leaving the document as it was.
    virtual DocumentChange Replace(ByteRange range, std::span<const uint8_t> bytes) = 0;
    // The bytes of a change shared with whoever else holds them: they never change.
    using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;
    // Replace, with bytes that the document may keep as its own as they are, without a copy (a
    // large paste read behind the window). The change notice may keep them too (AdoptedBytes).
    // This one copies them, as Replace does.
    virtual DocumentChange ReplaceAdopting(ByteRange range, SharedBytes bytes) {
        struct AdoptedReset {
            SharedBytes& adopted;
            ~AdoptedReset() { adopted.reset(); }
        } resetAtEnd{adopted_};
        adopted_ = bytes;
        return Replace(range,
                       bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
    }
    // While the change notice of a ReplaceAdopting runs, the bytes it put in, and the same for a
    // redo of it where the document can tell; nullptr otherwise.
    const SharedBytes& AdoptedBytes() const { return adopted_; }

    // Every change between BeginGroup and its EndGroup is one undo step (a paste, an insert of
    // many bytes); groups nest, the outermost counting.
    virtual void BeginGroup() = 0;
    virtual void EndGroup() = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    // Takes back the last step, or does again the last one taken back, and tells the notice;
    // only while CanUndo or CanRedo. For a group the change covers all its steps.
    virtual DocumentChange Undo() = 0;
    virtual DocumentChange Redo() = 0;

    // The document as it stands is now the file on disk: nothing differs; the history stays.
    virtual void MarkSaved() = 0;
    // Whether any byte differs from the file as last opened or saved, its length included.
    virtual bool Modified() const = 0;
    // Whether the byte at offset shows as changed since the file was last opened or saved. The
    // marks follow the bytes, not the offsets: a byte that is one of that file's own (the same
    // byte of the source or of what was put in, wherever an insert or a delete moved it) is not
    // changed; nor is one that lies below every change of the size since the save and equals
    // the file's byte at its offset (an overwrite written back to the original). Any other byte
    // is, and so is every offset at or past the document's end.
    virtual bool Changed(int64_t offset) const = 0;
    // The ranges of within's bytes that are Changed, in order, none touching another.
    virtual std::vector<ByteRange> ChangedRanges(ByteRange within) const = 0;

    // Gives visit the bytes of range (cut to the document) block by block, each block at most
    // maxBlock bytes of its own (1 or more) and followed in its bytes by up to overlap more of
    // the document's, wherever it ends; in order, or from the end when backward. Bytes held in
    // memory are given in place. Stops when visit returns false.
    virtual void Visit(ByteRange range, int64_t overlap, int64_t maxBlock, bool backward,
                       const BlockVisitor& visit) const = 0;

    // Tells visit the runs of range (cut to the document) in order, so that a save can copy the
    // source's own bytes file to file instead of through memory. This says -1 for every byte.
    using RunVisitor = std::function<void(const DocumentRun& run)>;
    virtual void VisitRuns(ByteRange range, const RunVisitor& visit) const {
        const ByteRange cut = range.Within({0, Size()});
        if (!cut.Empty())
            visit({cut.start, cut.size, -1});
    }
    // The ranges, in order and none touching another, outside which every byte is the very byte
    // the file as last opened or saved holds at its offset (by where it came from, not by its
    // value), so that a save over that file need write only them; nothing when the length
    // differs from that file's or the document cannot tell.
    virtual std::optional<std::vector<ByteRange>> UnsavedRanges() const { return std::nullopt; }
    // Where the unchanged bytes come from; none for a document that holds all its bytes itself.
    virtual std::shared_ptr<const ByteSource> Source() const { return nullptr; }

    // The one listener told of every change, undo and redo, after it is made, with its kind;
    // nullptr for none. A listener of the change alone may be given as well.
    void SetOnChange(ChangeNotice notice) { notice_ = std::move(notice); }
    template <class Listener>
    requires std::invocable<Listener&, const DocumentChange&>
    void SetOnChange(Listener listener) {
        notice_ = [listener = std::move(listener)](const DocumentChange& change,
                                                   ChangeKind) mutable { listener(change); };
    }
    // The one listener told when the outermost group begins and ends; nullptr for none.
    void SetOnGroup(GroupNotice notice) { groupNotice_ = std::move(notice); }
    // A second listener of every change, after the first, for a view that follows the bytes
    // (the overview) beside the one that keeps the history; nullptr for none.
    using SeenNotice = std::function<void(const DocumentChange&)>;
    void SetOnChangeSeen(SeenNotice seen) { seen_ = std::move(seen); }

protected:
    SharedBytes adopted_;
    void Notify(const DocumentChange& change, ChangeKind kind) const {
        if (notice_)
            notice_(change, kind);
        if (seen_)
            seen_(change);
    }
    void NotifyGroup(GroupEdge edge) const {
        if (groupNotice_)
            groupNotice_(edge);
    }

private:
    ChangeNotice notice_;
    GroupNotice groupNotice_;
    SeenNotice seen_;
};
