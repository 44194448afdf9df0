/*
 * Holds a document as one run of bytes with a parallel list of ids, one per byte, which tell old
 * bytes from new ones wherever they move. Replace records a step, and Undo and Redo play steps
 * back and forth; all three change the bytes through Apply and then notify once. MarkSaved
 * remembers which ids were saved, and Changed checks against them. A source that lies in memory is
 * read in place until the first change, when Materialize copies it.
 */
#include "document/ContiguousDocument.h"

#include "document/ByteSource.h"
#include "document/ChangeCover.h"

#include <algorithm>
#include <stdexcept>

namespace {
std::vector<uint8_t> ReadWhole(const ByteSource& source) {
    std::vector<uint8_t> bytes(static_cast<size_t>(source.Size()));
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t got = source.Read(static_cast<int64_t>(done), std::span(bytes).subspan(done));
        // A read may give fewer bytes than asked, so the loop goes on; a read of none would repeat
        // for ever.
        if (got == 0)
            throw SourceReadError("the source ended before its size");
        done += got;
    }
    return bytes;
}
} // namespace

// The opened bytes get ids 0 to size - 1, and new bytes are numbered from nextId_ on. bytes_ must
// be declared before the two members that read its size.
ContiguousDocument::ContiguousDocument(const ByteSource& source)
    : bytes_(ReadWhole(source)), nextId_(bytes_.size()),
      savedSize_(static_cast<int64_t>(bytes_.size())) {
    if (savedSize_ > 0)
        savedIds_.emplace_back(0, nextId_);
}

ContiguousDocument::ContiguousDocument(std::shared_ptr<const ByteSource> source)
    : savedSize_(source->Size()) {
    // While source_ is set, bytes_ stays empty. The size was taken beforehand, as source may be
    // moved from here.
    if (source->Memory())
        source_ = std::move(source);
    else
        bytes_ = ReadWhole(*source);
    nextId_ = static_cast<uint64_t>(savedSize_);
    if (savedSize_ > 0)
        savedIds_.emplace_back(0, nextId_);
}

int64_t ContiguousDocument::Size() const {
    return source_ ? source_->Size() : static_cast<int64_t>(bytes_.size());
}

// Must run before bytes_ or ids_ is used directly. The ids it makes, 0 to size - 1, are those the
// constructors listed as saved, so creating them late changes no answer.
void ContiguousDocument::Materialize() {
    if (source_) {
        bytes_.assign(source_->Memory(), source_->Memory() + source_->Size());
        source_.reset();
    }
    if (!ids_)
        ids_ = Run(0, bytes_.size());
}

// Consecutive ids: Run(100, 3) gives 100, 101, 102.
std::vector<uint64_t> ContiguousDocument::Run(uint64_t first, size_t count) {
    std::vector<uint64_t> ids(count);
    for (size_t i = 0; i < count; ++i)
        ids[i] = first + i;
    return ids;
}

ContiguousDocument::ContiguousDocument(std::span<const uint8_t> bytes)
    : bytes_(bytes.begin(), bytes.end()), nextId_(bytes.size()),
      savedSize_(static_cast<int64_t>(bytes.size())) {
    if (savedSize_ > 0)
        savedIds_.emplace_back(0, nextId_);
}

size_t ContiguousDocument::Read(int64_t at, std::span<uint8_t> into) const {
    if (at < 0 || at >= Size())
        return 0;
    const auto count = std::min(into.size(), static_cast<size_t>(Size() - at));
    std::copy_n(Data() + at, count, into.begin());
    return count;
}

DocumentChange ContiguousDocument::Replace(ByteRange range, std::span<const uint8_t> bytes) {
    // Compared without forming range.End(), which a huge size would overflow.
    if (range.start < 0 || range.size < 0 || range.start > Size() ||
        range.size > Size() - range.start)
        throw std::out_of_range("range outside the document");
    Materialize();
    // The removed ids are kept with the bytes, so that Undo brings back the same identities and
    // those bytes count as unchanged again. For the inserted bytes the first id is enough, since
    // Redo can count up from it.
    Step step{range.start,
              {bytes_.begin() + range.start, bytes_.begin() + range.End()},
              {ids_->begin() + range.start, ids_->begin() + range.End()},
              {bytes.begin(), bytes.end()},
              nextId_,
              openGroup_};
    // Grown by half again, not by one: an exact reserve would move the whole history each step.
    if (steps_.capacity() < done_ + 1)
        steps_.reserve(std::max(done_ + 1, steps_.capacity() * 3 / 2));
    // From the step's copy: bytes may be the document's own (a block of a visit), which the
    // change moves.
    Apply(range.start, range.size, step.inserted, Run(step.firstId, step.inserted.size()));
    nextId_ += step.inserted.size();
    // Drops the undone steps, which can no longer be redone. Room for the new step was reserved
    // before the bytes changed, so the push does not have to move the history.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    ++done_;
    const DocumentChange change{range.start, range.size, static_cast<int64_t>(bytes.size())};
    Notify(change, ChangeKind::Replace);
    return change;
}

void ContiguousDocument::BeginGroup() {
    // Groups nest, and only the outermost one gets a number and is announced. A step with group 0
    // belongs to none.
    if (groupDepth_++ == 0) {
        openGroup_ = nextGroup_++;
        NotifyGroup(GroupEdge::Begin);
    }
}

void ContiguousDocument::EndGroup() {
    if (groupDepth_ > 0 && --groupDepth_ == 0) {
        openGroup_ = 0;
        NotifyGroup(GroupEdge::End);
    }
}

DocumentChange ContiguousDocument::Undo() {
    std::optional<DocumentChange> total;
    // With nothing to undo, the index wraps to a huge value and at() throws std::out_of_range.
    const uint64_t group = steps_.at(done_ - 1).group;
    do {
        const Step& step = steps_[--done_];
        Apply(step.at, static_cast<int64_t>(step.inserted.size()), step.removed, step.removedIds);
        const DocumentChange change{step.at, static_cast<int64_t>(step.inserted.size()),
                                    static_cast<int64_t>(step.removed.size())};
        // Steps of a group are merged into one covering change, so listeners hear of a group once.
        total = total ? Covering(*total, change) : change;
    } while (group != 0 && done_ > 0 && steps_[done_ - 1].group == group);
    Notify(*total, ChangeKind::Undo);
    return *total;
}

DocumentChange ContiguousDocument::Redo() {
    std::optional<DocumentChange> total;
    const uint64_t group = steps_.at(done_).group;
    do {
        const Step& step = steps_[done_++];
        // The ids are those the bytes had at first, so bytes saved, undone and then redone count
        // as saved again.
        Apply(step.at, static_cast<int64_t>(step.removed.size()), step.inserted,
              Run(step.firstId, step.inserted.size()));
        const DocumentChange change{step.at, static_cast<int64_t>(step.removed.size()),
                                    static_cast<int64_t>(step.inserted.size())};
        total = total ? Covering(*total, change) : change;
    } while (group != 0 && done_ < steps_.size() && steps_[done_].group == group);
    Notify(*total, ChangeKind::Redo);
    return *total;
}

void ContiguousDocument::Apply(int64_t at, int64_t removedCount, std::span<const uint8_t> inserted,
                               std::span<const uint64_t> ids) {
    Materialize();
    // The saved state is copied just before the first change after a save; until then no copy
    // exists, which Modified and Changed take as unchanged.
    if (!savedCopy_)
        savedCopy_.emplace(bytes_.begin(), bytes_.end());
    const auto insertedCount = static_cast<int64_t>(inserted.size());
    std::vector<uint64_t>& idsNow = *ids_;
    // Equal lengths move nothing, so the bytes are overwritten and shiftFloor_ stays.
    if (removedCount == insertedCount) {
        std::copy(inserted.begin(), inserted.end(), bytes_.begin() + at);
        std::copy(ids.begin(), ids.end(), idsNow.begin() + at);
        return;
    }
    // Room first, so that a failed allocation leaves the bytes whole.
    const size_t need =
        bytes_.size() + static_cast<size_t>(std::max<int64_t>(insertedCount - removedCount, 0));
    // Replacing 2 bytes by 5 in a full buffer of 10 needs 13, and 20 are reserved.
    if (need > bytes_.capacity())
        bytes_.reserve(std::max(need, 2 * bytes_.size())); // as insert itself would grow
    if (need > idsNow.capacity())
        idsNow.reserve(std::max(need, 2 * idsNow.size()));
    // The lowest offset at which the length changed since the save. Below it each byte still
    // stands at its saved offset, which Changed relies on.
    shiftFloor_ = std::min(shiftFloor_, at);
    bytes_.erase(bytes_.begin() + at, bytes_.begin() + at + removedCount);
    bytes_.insert(bytes_.begin() + at, inserted.begin(), inserted.end());
    idsNow.erase(idsNow.begin() + at, idsNow.begin() + at + removedCount);
    idsNow.insert(idsNow.begin() + at, ids.begin(), ids.end());
}

// Stores the present ids as sorted half-open runs. Ids 0 1 2 100 101 3 4 give [0,3), [100,102),
// [3,5), which sort and merge into [0,5), [100,102).
void ContiguousDocument::MarkSaved() {
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    const int64_t size = Size();
    if (!ids_ && size > 0)
        runs.emplace_back(0, static_cast<uint64_t>(size));
    for (int64_t offset = 0; ids_ && offset < size;) {
        const uint64_t first = IdAt(offset);
        int64_t end = offset + 1;
        while (end < size && IdAt(end) == first + static_cast<uint64_t>(end - offset))
            ++end;
        runs.emplace_back(first, first + static_cast<uint64_t>(end - offset));
        offset = end;
    }
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& run : runs) {
        if (!merged.empty() && merged.back().second == run.first)
            merged.back().second = run.second;
        else
            merged.push_back(run);
    }
    savedIds_ = std::move(merged);
    savedSize_ = size;
    savedCopy_.reset();
    shiftFloor_ = kNoShift;
}

bool ContiguousDocument::SavedHolds(uint64_t id) const {
    const auto after = std::upper_bound(
        savedIds_.begin(), savedIds_.end(), id,
        [](uint64_t value, const std::pair<uint64_t, uint64_t>& run) { return value < run.first; });
    // Only the last run starting at or before id can hold it. With [0,5) and [100,102), id 4 is
    // found and id 50 is not.
    return after != savedIds_.begin() && id < std::prev(after)->second;
}

// Compares contents, not ids, so typing the old value back makes the document unmodified. The
// sizes are compared first, which keeps the comparison inside the copy.
bool ContiguousDocument::Modified() const {
    return savedCopy_ &&
           (Size() != savedSize_ || !std::equal(Data(), Data() + Size(), savedCopy_->begin()));
}

bool ContiguousDocument::Changed(int64_t offset) const {
    if (offset < 0)
        return false;
    if (offset >= Size())
        return true;
    if (!savedCopy_)
        return false;
    // Below the floor offsets still match the saved copy, so a byte retyped with its old value
    // counts as unchanged despite its new id.
    if (offset < shiftFloor_ && offset < savedSize_ &&
        Data()[offset] == (*savedCopy_)[static_cast<size_t>(offset)])
        return false;
    // Elsewhere the id decides: after one byte is inserted at 10, the byte at 11 carries saved id
    // 10 and is unchanged.
    return !SavedHolds(IdAt(offset));
}

std::vector<ByteRange> ContiguousDocument::ChangedRanges(ByteRange within) const {
    // Cut to the document first, since Changed answers true for offsets past the end.
    const ByteRange range = within.Within({0, Size()});
    std::vector<ByteRange> ranges;
    for (int64_t offset = range.start; offset < range.End(); ++offset) {
        if (!Changed(offset))
            continue;
        if (!ranges.empty() && ranges.back().End() == offset)
            ++ranges.back().size;
        else
            ranges.push_back({offset, 1});
    }
    return ranges;
}

void ContiguousDocument::Visit(ByteRange range, int64_t overlap, int64_t maxBlock, bool backward,
                               const BlockVisitor& visit) const {
    const ByteRange cut = range.Within({0, Size()});
    // At least 1, or the loops below would not advance.
    const int64_t block = std::max<int64_t>(maxBlock, 1);
    const auto give = [&](int64_t at, int64_t own) {
        // The overlap may reach past the range but not past the document. For range 0 to 10 of 12
        // bytes, block 4 and overlap 3, the blocks own 4, 4 and 2 bytes and see 3, 3 and 2 more.
        const int64_t extra = std::clamp<int64_t>(overlap, 0, Size() - at - own);
        return visit({at, std::span(Data() + at, static_cast<size_t>(own + extra)), own});
    };
    if (!backward) {
        for (int64_t at = cut.start; at < cut.End(); at += block)
            if (!give(at, std::min(block, cut.End() - at)))
                return;
        return;
    }
    for (int64_t end = cut.End(); end > cut.start; end -= block) {
        // Backward, blocks are cut from the end, so the short one comes last: the same range gives
        // starts 6, 2 and 0.
        const int64_t at = std::max(cut.start, end - block);
        if (!give(at, end - at))
            return;
    }
}
