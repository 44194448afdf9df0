/*
 * Keeps bookmarks sorted by offset and moves them along with the edits of their document. Follow
 * is told of each change; it shifts, stretches, shrinks or drops the marks through Make and Moved,
 * and files the change as a step on an undo or a redo stack. A step also holds the marks it
 * touched as they stood before it, so that PutBack can restore what shifting alone cannot.
 * FollowGroup joins the changes between its outermost edges into one step. Whatever alters the
 * marks ends in Changed, which drops the index that Overlapping rebuilds when next asked.
 */
#include "bookmarks/BookmarkList.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Swapping the two counts gives the lengths of the opposite change: 3 bytes removed and 5 inserted
// become 5 removed and 3 inserted at the same place.
DocumentChange Reversed(const DocumentChange& change) {
    return {change.at, change.inserted, change.removed};
}

// The id settles equal offsets, so marks at one place keep the order in which they were numbered.
bool Before(const Bookmark& a, const Bookmark& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.id < b.id;
}
} // namespace

// An overwrite moves nothing; any other change is its delete, then its insert at the same place.
bool BookmarkList::Moved(int64_t& start, int64_t& end, const DocumentChange& change,
                         bool& touched) {
    if (change.removed == change.inserted)
        return true;
    const int64_t at = change.at;
    const int64_t gone = at + change.removed;
    int64_t from = start;
    int64_t to = end;
    if (change.removed > 0) {
        if (start < gone && end > at)
            touched = true;
        // A mark on 10..20 with 15..25 removed becomes 10..15; one on 18..30 becomes 15..20, its
        // last five bytes moved down.
        from = start < at ? start : start >= gone ? start - change.removed : at;
        to = end <= at ? end : end >= gone ? end - change.removed : at;
        // The whole mark was removed. start and end stay as they were, and touched is set, so the
        // step records the mark.
        if (from == to)
            return false;
    }
    if (change.inserted > 0) {
        // Five bytes inserted into a mark on 10..20: at 10 they push it to 15..25, at 15 they
        // stretch it to 10..25, and at 20 they leave it alone.
        if (at <= from) {
            from += change.inserted;
            to += change.inserted;
        } else if (at < to) {
            to += change.inserted;
            touched = true;
        }
    }
    start = from;
    end = to;
    return true;
}

uint64_t BookmarkList::Add(Bookmark mark) {
    // Replaces whatever id the caller's mark carried.
    mark.id = nextId_++;
    mark.length = std::max<int64_t>(mark.length, 1);
    const auto place = std::upper_bound(marks_.begin(), marks_.end(), mark, Before);
    marks_.insert(place, std::move(mark));
    Changed();
    return nextId_ - 1;
}

bool BookmarkList::Remove(uint64_t id) {
    const auto found =
        std::find_if(marks_.begin(), marks_.end(), [id](const Bookmark& m) { return m.id == id; });
    if (found == marks_.end())
        return false;
    marks_.erase(found);
    // Remembered so that a later undo or redo, whose step may still hold this mark, does not bring
    // it back.
    removedByUser_.insert(id);
    Changed();
    return true;
}

// The pointer leads into the list's own vector, so it must not be kept across a change to the
// list.
const Bookmark* BookmarkList::Find(uint64_t id) const {
    const auto found =
        std::find_if(marks_.begin(), marks_.end(), [id](const Bookmark& m) { return m.id == id; });
    return found == marks_.end() ? nullptr : &*found;
}

bool BookmarkList::Edit(uint64_t id, const std::function<void(Bookmark&)>& edit) {
    const auto found =
        std::find_if(marks_.begin(), marks_.end(), [id](const Bookmark& m) { return m.id == id; });
    if (found == marks_.end())
        return false;
    Bookmark* mark = &*found;
    // The callback gets a copy, from which just the name, note and colour are taken over. A
    // changed offset or id is dropped, since it would break the sorting or the steps that refer to
    // the mark.
    Bookmark edited = *mark;
    edit(edited);
    mark->name = std::move(edited.name);
    mark->note = std::move(edited.note);
    mark->colour = edited.colour;
    Changed();
    return true;
}

void BookmarkList::ReplaceAll(std::vector<Bookmark> marks) {
    marks_ = std::move(marks);
    for (Bookmark& mark : marks_) {
        // Numbering goes on instead of starting again, so ids in removedByUser_ cannot match a new
        // mark.
        mark.id = nextId_++;
        mark.length = std::max<int64_t>(mark.length, 1);
    }
    Sort();
    // The steps refer to marks that are gone. Undoing an older edit then finds an empty stack, and
    // Follow treats it as a plain change.
    undo_.clear();
    redo_.clear();
    group_ = {};
    groupDepth_ = 0;
    Changed();
}

// The change must already stand in step.changes at index, since the entries before it are used to
// work out where a touched mark was when the step began.
void BookmarkList::Make(const DocumentChange& change, Step& step, size_t index) {
    bool anyMoved = false;
    std::vector<uint64_t> gone;
    for (Bookmark& mark : marks_) {
        if (!mark.Placed())
            continue; // its offset no longer says where its bytes are
        int64_t start = mark.offset;
        int64_t end = mark.offset + mark.length;
        bool touched = false;
        const bool kept = Moved(start, end, change, touched);
        if (touched || !kept) {
            const bool known =
                std::any_of(step.touched.begin(), step.touched.end(),
                            [&](const Touched& t) { return t.before.id == mark.id; });
            // A mark is recorded at its first touch; a later one would store a place from the
            // middle of the step.
            if (!known) {
                // As it stood before the step's earlier changes, which moved it only whole.
                Touched before{mark};
                int64_t from = mark.offset;
                int64_t to = mark.offset + mark.length;
                // Say the step removed 3 bytes at 0 and now touches a mark at 9..13: the reversed
                // first change inserts 3 bytes at 0, which gives 12..16, its place before the
                // step.
                for (size_t earlier = index; earlier-- > 0;) {
                    bool ignored = false;
                    (void)Moved(from, to, Reversed(step.changes[earlier]), ignored);
                }
                before.before.offset = from;
                before.before.length = to - from;
                step.touched.push_back(std::move(before));
            }
        }
        if (!kept) {
            gone.push_back(mark.id);
            continue;
        }
        anyMoved = anyMoved || start != mark.offset || end != mark.offset + mark.length;
        mark.offset = start;
        mark.length = end - start;
    }
    // Erasing and sorting wait until the loop over marks_ is done, as both would disturb it.
    if (!gone.empty())
        std::erase_if(marks_, [&](const Bookmark& m) {
            return std::find(gone.begin(), gone.end(), m.id) != gone.end();
        });
    if (anyMoved || !gone.empty()) {
        Sort();
        Changed();
    }
}

// Runs the changes in order as one step, so that a mark touched by several of them is returned
// once.
std::vector<BookmarkList::Touched>
BookmarkList::MakeAll(const std::vector<DocumentChange>& changes) {
    Step step;
    for (size_t index = 0; index < changes.size(); ++index) {
        step.changes.push_back(changes[index]);
        Make(changes[index], step, index);
    }
    return std::move(step.touched);
}

// What a step took away comes back, unless the user has removed it since; what it changed is put
// where it was, its name and note as they are now.
void BookmarkList::PutBack(const std::vector<Touched>& touched) {
    for (const Touched& t : touched) {
        if (removedByUser_.contains(t.before.id))
            continue;
        const auto found = std::find_if(marks_.begin(), marks_.end(),
                                        [&](const Bookmark& m) { return m.id == t.before.id; });
        if (found == marks_.end()) {
            marks_.push_back(t.before);
        } else {
            found->offset = t.before.offset;
            found->length = t.before.length;
        }
    }
    if (!touched.empty()) {
        Sort();
        Changed();
    }
}

void BookmarkList::Follow(const DocumentChange& change, ChangeKind kind) {
    if (kind == ChangeKind::Replace) {
        // A new edit ends what could be redone.
        redo_.clear();
        if (groupDepth_ > 0) {
            group_.changes.push_back(change);
            Make(change, group_, group_.changes.size() - 1);
            return;
        }
        // Pushed even when no mark was touched, so that each edit has its step to take back.
        undo_.push_back({{change}, MakeAll({change})});
        return;
    }
    std::vector<Step>& from = kind == ChangeKind::Undo ? undo_ : redo_;
    std::vector<Step>& to = kind == ChangeKind::Undo ? redo_ : undo_;
    if (from.empty()) {
        // A step made before these bookmarks were taken on: followed as the change it is.
        (void)MakeAll({change});
        return;
    }
    Step step = std::move(from.back());
    from.pop_back();
    // The step's own changes are replayed here, not the argument. To undo A then B, B is reversed
    // first and then A, because B's offsets count from the document as A left it.
    std::vector<DocumentChange> made = step.changes;
    if (kind == ChangeKind::Undo) {
        std::reverse(made.begin(), made.end());
        for (DocumentChange& c : made)
            c = Reversed(c);
    }
    // This must come before PutBack: it shifts all the marks, and those restored first would be
    // shifted again. What it returns is how the touched marks stood before this move, which the
    // opposite move needs.
    std::vector<Touched> madeTouched = MakeAll(made);
    PutBack(step.touched);
    // The changes are stored in their forward order on either stack; an undo reverses its copy
    // alone.
    to.push_back({std::move(step.changes), std::move(madeTouched)});
}

void BookmarkList::FollowGroup(GroupEdge edge) {
    if (edge == GroupEdge::Begin) {
        if (groupDepth_++ == 0)
            group_ = {};
        return;
    }
    // An end without a beginning is ignored, and an inner end closes nothing.
    if (groupDepth_ == 0 || --groupDepth_ > 0)
        return;
    if (!group_.changes.empty())
        undo_.push_back(std::move(group_));
    group_ = {};
}

// Strictly after: from offset 10 a mark at 10 is passed over. Marks that are not Placed are
// skipped, as their offsets no longer lead to their bytes.
const Bookmark* BookmarkList::NextAfter(int64_t offset) const {
    auto at = std::upper_bound(marks_.begin(), marks_.end(), offset,
                               [](int64_t value, const Bookmark& m) { return value < m.offset; });
    for (; at != marks_.end(); ++at)
        if (at->Placed())
            return &*at;
    return nullptr;
}

const Bookmark* BookmarkList::PreviousBefore(int64_t offset) const {
    auto at = std::lower_bound(marks_.begin(), marks_.end(), offset,
                               [](const Bookmark& m, int64_t value) { return m.offset < value; });
    while (at != marks_.begin()) {
        --at;
        if (at->Placed())
            return &*at;
    }
    return nullptr;
}

void BookmarkList::IndexIfNeeded() const {
    if (indexed_)
        return;
    reach_.resize(marks_.size());
    // reach_[i] is the furthest end among the placed marks 0 to i. It is needed because the marks
    // are sorted by start, and a long early one may end after its successors: 0..100, 10..12 and
    // 20..25 all get 100.
    int64_t reach = std::numeric_limits<int64_t>::min();
    for (size_t i = 0; i < marks_.size(); ++i) {
        if (marks_[i].Placed())
            reach = std::max(reach, marks_[i].offset + marks_[i].length);
        reach_[i] = reach;
    }
    indexed_ = true;
}

void BookmarkList::Overlapping(ByteRange range,
                               const std::function<void(const Bookmark&)>& visit) const {
    if (range.Empty() || marks_.empty())
        return;
    IndexIfNeeded();
    const auto past =
        std::lower_bound(marks_.begin(), marks_.end(), range.End(),
                         [](const Bookmark& m, int64_t value) { return m.offset < value; });
    // Walks back from the last mark that starts before the range's end, so visits run from higher
    // offsets to lower. With those three marks and the range 50..60, the two short ones are passed
    // over and 0..100 is visited. The visitor must not change the list.
    for (size_t i = static_cast<size_t>(past - marks_.begin()); i-- > 0;) {
        if (reach_[i] <= range.start)
            break; // none at or before i reaches the range
        const Bookmark& mark = marks_[i];
        if (mark.Placed() && mark.offset + mark.length > range.start)
            visit(mark);
    }
}

void BookmarkList::Sort() {
    // Many changes shift marks without altering their order, and the check then spares the sort.
    if (!std::is_sorted(marks_.begin(), marks_.end(), Before))
        std::stable_sort(marks_.begin(), marks_.end(), Before);
}

void BookmarkList::Changed() {
    ++revision_;
    indexed_ = false;
}
