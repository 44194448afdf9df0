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
        if (got == 0)
            throw SourceReadError("the source ended before its size");
        done += got;
    }
    return bytes;
}
} // namespace

ContiguousDocument::ContiguousDocument(const ByteSource& source)
    : bytes_(ReadWhole(source)), savedSize_(static_cast<int64_t>(bytes_.size())) {}

ContiguousDocument::ContiguousDocument(std::shared_ptr<const ByteSource> source)
    : savedSize_(source->Size()) {
    if (source->Memory())
        source_ = std::move(source);
    else
        bytes_ = ReadWhole(*source);
}

int64_t ContiguousDocument::Size() const {
    return source_ ? source_->Size() : static_cast<int64_t>(bytes_.size());
}

void ContiguousDocument::Materialize() {
    if (!source_)
        return;
    bytes_.assign(source_->Memory(), source_->Memory() + source_->Size());
    source_.reset();
}

ContiguousDocument::ContiguousDocument(std::span<const uint8_t> bytes)
    : bytes_(bytes.begin(), bytes.end()), savedSize_(static_cast<int64_t>(bytes.size())) {}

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
    Step step{range.start,
              {bytes_.begin() + range.start, bytes_.begin() + range.End()},
              {bytes.begin(), bytes.end()},
              openGroup_};
    // Grown by half again, not by one: an exact reserve would move the whole history each step.
    if (steps_.capacity() < done_ + 1)
        steps_.reserve(std::max(done_ + 1, steps_.capacity() * 3 / 2));
    // From the step's copy: bytes may be the document's own (a block of a visit), which the
    // change moves.
    Apply(range.start, range.size, step.inserted);
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    ++done_;
    const DocumentChange change{range.start, range.size, static_cast<int64_t>(bytes.size())};
    Notify(change, ChangeKind::Replace);
    return change;
}

void ContiguousDocument::BeginGroup() {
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
    const uint64_t group = steps_.at(done_ - 1).group;
    do {
        const Step& step = steps_[--done_];
        Apply(step.at, static_cast<int64_t>(step.inserted.size()), step.removed);
        const DocumentChange change{step.at, static_cast<int64_t>(step.inserted.size()),
                                    static_cast<int64_t>(step.removed.size())};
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
        Apply(step.at, static_cast<int64_t>(step.removed.size()), step.inserted);
        const DocumentChange change{step.at, static_cast<int64_t>(step.removed.size()),
                                    static_cast<int64_t>(step.inserted.size())};
        total = total ? Covering(*total, change) : change;
    } while (group != 0 && done_ < steps_.size() && steps_[done_].group == group);
    Notify(*total, ChangeKind::Redo);
    return *total;
}

void ContiguousDocument::Apply(int64_t at, int64_t removedCount,
                               std::span<const uint8_t> inserted) {
    const auto insertedCount = static_cast<int64_t>(inserted.size());
    if (removedCount == insertedCount) {
        RecordOriginals(at, at + removedCount);
        std::copy(inserted.begin(), inserted.end(), bytes_.begin() + at);
        ForgetRestored(at, at + removedCount);
        return;
    }
    if (!savedCopy_) {
        // The bytes as they stand with the originals put back: what SavedByte tells of each
        // offset, without a look-up per byte (a gigabyte would take seconds).
        std::vector<uint8_t> saved(static_cast<size_t>(savedSize_));
        std::copy_n(bytes_.begin(), std::min(Size(), savedSize_), saved.begin());
        for (const auto& [offset, byte] : originals_)
            saved[static_cast<size_t>(offset)] = byte;
        savedCopy_ = std::move(saved);
        originals_.clear();
    }
    // Room first, so that a failed allocation leaves the bytes whole.
    const size_t need =
        bytes_.size() + static_cast<size_t>(std::max<int64_t>(insertedCount - removedCount, 0));
    if (need > bytes_.capacity())
        bytes_.reserve(std::max(need, 2 * bytes_.size())); // as insert itself would grow
    bytes_.erase(bytes_.begin() + at, bytes_.begin() + at + removedCount);
    bytes_.insert(bytes_.begin() + at, inserted.begin(), inserted.end());
}

void ContiguousDocument::RecordOriginals(int64_t from, int64_t to) {
    if (savedCopy_)
        return;
    for (int64_t offset = from; offset < std::min(to, savedSize_); ++offset)
        originals_.try_emplace(offset, bytes_[static_cast<size_t>(offset)]);
}

void ContiguousDocument::ForgetRestored(int64_t from, int64_t to) {
    if (savedCopy_)
        return;
    for (int64_t offset = from; offset < std::min(to, savedSize_); ++offset) {
        const auto found = originals_.find(offset);
        if (found != originals_.end() && found->second == bytes_[static_cast<size_t>(offset)])
            originals_.erase(found);
    }
}

// The byte at offset of the file as last saved, as far as it can still be told: the bytes a
// shrink cut off and a growth filled with zeros read as zeros until the shift copy is taken.
std::optional<uint8_t> ContiguousDocument::SavedByte(int64_t offset) const {
    if (offset >= savedSize_)
        return std::nullopt;
    if (savedCopy_)
        return (*savedCopy_)[static_cast<size_t>(offset)];
    if (const auto found = originals_.find(offset); found != originals_.end())
        return found->second;
    return offset < Size() ? std::optional<uint8_t>(Data()[offset]) : std::nullopt;
}

void ContiguousDocument::MarkSaved() {
    savedSize_ = Size();
    originals_.clear();
    savedCopy_.reset();
}

bool ContiguousDocument::Modified() const {
    if (Size() != savedSize_)
        return true;
    if (!savedCopy_)
        return !originals_.empty();
    return !std::equal(Data(), Data() + Size(), savedCopy_->begin());
}

bool ContiguousDocument::Changed(int64_t offset) const {
    if (offset < 0)
        return false;
    if (offset >= savedSize_)
        return true;
    if (!savedCopy_)
        return originals_.contains(offset);
    return offset >= Size() || Data()[offset] != (*savedCopy_)[static_cast<size_t>(offset)];
}

std::vector<ByteRange> ContiguousDocument::ChangedRanges(ByteRange within) const {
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
    const int64_t block = std::max<int64_t>(maxBlock, 1);
    const auto give = [&](int64_t at, int64_t own) {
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
        const int64_t at = std::max(cut.start, end - block);
        if (!give(at, end - at))
            return;
    }
}
