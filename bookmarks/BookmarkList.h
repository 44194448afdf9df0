// A file's bookmarks as the document changes under them: an insert or a delete before one moves
// it, one inside it grows or shrinks it, a delete of all its bytes takes it away, and an undo or a
// redo of the step puts it back as it was. Kept in the order of their offsets, so that a page finds
// its bookmarks without looking at the others.
#pragma once

#include "bookmarks/Bookmark.h"
#include "document/Document.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class BookmarkList {
public:
    // In the order of their offsets (then of their ids).
    const std::vector<Bookmark>& All() const { return marks_; }
    bool Empty() const { return marks_.empty(); }
    // Counts every change of the bookmarks, whoever made it, so that what shows them or keeps them
    // can tell it is behind.
    uint64_t Revision() const { return revision_; }

    // Adds mark (given a new id, which is returned); its length is at least 1.
    uint64_t Add(Bookmark mark);
    // The user's removal: no undo of the document's brings it back.
    bool Remove(uint64_t id);
    const Bookmark* Find(uint64_t id) const;
    // Changes what the user may change in place: the name, the note, the colour. The range and id
    // stay whatever edit does to them.
    bool Edit(uint64_t id, const std::function<void(Bookmark&)>& edit);
    // The bookmarks of another file, or of a file opened again: ids given anew, the history of
    // the document's steps forgotten.
    void ReplaceAll(std::vector<Bookmark> marks);

    // What the document told of a change, as Document::SetOnChange tells it, and of its groups:
    // every step between the outermost group's edges is one step to undo.
    void Follow(const DocumentChange& change, ChangeKind kind);
    void FollowGroup(GroupEdge edge);

    // The first bookmark on its bytes that starts after offset, or before it; nullptr for none.
    const Bookmark* NextAfter(int64_t offset) const;
    const Bookmark* PreviousBefore(int64_t offset) const;
    // Tells visit every bookmark on its bytes that holds a byte of range, the last to start first.
    void Overlapping(ByteRange range, const std::function<void(const Bookmark&)>& visit) const;

    // Where a change leaves the bytes [start, end): false when it took them all. touched tells
    // whether the bytes' range changed other than by moving whole.
    static bool Moved(int64_t& start, int64_t& end, const DocumentChange& change, bool& touched);

private:
    // A bookmark as it stood before the steps that changed it other than by moving it whole.
    struct Touched {
        Bookmark before;
    };
    struct Step {
        std::vector<DocumentChange> changes;
        std::vector<Touched> touched; // as they stood before the changes
    };
    // Makes change, the index-th of step's changes, on the bookmarks, adding to step.touched those
    // it changes for the first time in step, as they stood before the step's first change.
    void Make(const DocumentChange& change, Step& step, size_t index);
    std::vector<Touched> MakeAll(const std::vector<DocumentChange>& changes);
    void PutBack(const std::vector<Touched>& touched);
    void Sort();
    void Changed();
    void IndexIfNeeded() const;

    std::vector<Bookmark> marks_;
    uint64_t nextId_ = 1;
    uint64_t revision_ = 0;
    std::unordered_set<uint64_t> removedByUser_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    int groupDepth_ = 0;
    Step group_;
    // The greatest end of the placed bookmarks up to each index, for Overlapping; rebuilt after a
    // change, when first asked.
    mutable std::vector<int64_t> reach_;
    mutable bool indexed_ = false;
};
