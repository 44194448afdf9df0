// The plain record documents are checked against: the bytes as a vector with an identity for
// each (the source's bytes 0..n-1, every byte put in a fresh one), every step with what it
// removed and inserted, and the bytes and identities as last saved.
#pragma once

#include "document/Document.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

class DocumentOracle {
public:
    explicit DocumentOracle(std::vector<uint8_t> bytes)
        : bytes_(std::move(bytes)), ids_(bytes_.size()), saved_(bytes_) {
        std::iota(ids_.begin(), ids_.end(), uint64_t{0});
        nextId_ = ids_.size();
        savedIds_ = ids_;
    }

    const std::vector<uint8_t>& Now() const { return bytes_; }
    int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }

    void Replace(ByteRange range, const std::vector<uint8_t>& bytes) {
        const auto from = static_cast<size_t>(range.start);
        const auto to = from + static_cast<size_t>(range.size);
        Step step{range.start,
                  std::vector<uint8_t>(bytes_.begin() + from, bytes_.begin() + to),
                  std::vector<uint64_t>(ids_.begin() + from, ids_.begin() + to),
                  bytes,
                  std::vector<uint64_t>(bytes.size()),
                  openGroup_};
        std::iota(step.insertedIds.begin(), step.insertedIds.end(), nextId_);
        nextId_ += bytes.size();
        Apply(step.at, step.removed.size(), step.inserted, step.insertedIds);
        steps_.resize(done_);
        steps_.push_back(std::move(step));
        ++done_;
    }
    void BeginGroup() {
        if (depth_++ == 0)
            openGroup_ = nextGroup_++;
    }
    void EndGroup() {
        if (depth_ > 0 && --depth_ == 0)
            openGroup_ = 0;
    }
    // Both return how many steps they took back or did again.
    int Undo() {
        const uint64_t group = steps_[done_ - 1].group;
        int count = 0;
        do {
            const Step& step = steps_[--done_];
            Apply(step.at, step.inserted.size(), step.removed, step.removedIds);
            ++count;
        } while (group != 0 && done_ > 0 && steps_[done_ - 1].group == group);
        return count;
    }
    int Redo() {
        const uint64_t group = steps_[done_].group;
        int count = 0;
        do {
            const Step& step = steps_[done_++];
            Apply(step.at, step.removed.size(), step.inserted, step.insertedIds);
            ++count;
        } while (group != 0 && done_ < steps_.size() && steps_[done_].group == group);
        return count;
    }
    // The change of the one step last taken back, or done again.
    DocumentChange LastUndone() const {
        const Step& step = steps_[done_];
        return {step.at, static_cast<int64_t>(step.inserted.size()),
                static_cast<int64_t>(step.removed.size())};
    }
    DocumentChange LastRedone() const {
        const Step& step = steps_[done_ - 1];
        return {step.at, static_cast<int64_t>(step.removed.size()),
                static_cast<int64_t>(step.inserted.size())};
    }
    void MarkSaved() {
        saved_ = bytes_;
        savedIds_ = ids_;
        std::sort(savedIds_.begin(), savedIds_.end());
        shiftFloor_ = kNoShift;
    }
    // A byte is unchanged when it is one of the saved file's own bytes, wherever it moved; or
    // when it lies before every shift since the save and equals the saved byte at its offset.
    bool Changed(int64_t offset) const {
        const auto at = static_cast<size_t>(offset);
        if (at >= bytes_.size())
            return true;
        if (std::binary_search(savedIds_.begin(), savedIds_.end(), ids_[at]))
            return false;
        return !(offset < shiftFloor_ && at < saved_.size() && bytes_[at] == saved_[at]);
    }
    bool Modified() const { return bytes_ != saved_; }
    std::vector<ByteRange> ChangedRanges(ByteRange within) const {
        std::vector<ByteRange> ranges;
        const ByteRange cut = within.Within({0, Size()});
        for (int64_t offset = cut.start; offset < cut.End(); ++offset) {
            if (!Changed(offset))
                continue;
            if (!ranges.empty() && ranges.back().End() == offset)
                ++ranges.back().size;
            else
                ranges.push_back({offset, 1});
        }
        return ranges;
    }

private:
    static constexpr int64_t kNoShift = std::numeric_limits<int64_t>::max();
    struct Step {
        int64_t at;
        std::vector<uint8_t> removed;
        std::vector<uint64_t> removedIds;
        std::vector<uint8_t> inserted;
        std::vector<uint64_t> insertedIds;
        uint64_t group;
    };
    void Apply(int64_t at, size_t removed, const std::vector<uint8_t>& inserted,
               const std::vector<uint64_t>& insertedIds) {
        if (removed != inserted.size())
            shiftFloor_ = std::min(shiftFloor_, at);
        const auto count = static_cast<int64_t>(removed);
        bytes_.erase(bytes_.begin() + at, bytes_.begin() + at + count);
        bytes_.insert(bytes_.begin() + at, inserted.begin(), inserted.end());
        ids_.erase(ids_.begin() + at, ids_.begin() + at + count);
        ids_.insert(ids_.begin() + at, insertedIds.begin(), insertedIds.end());
    }

    std::vector<uint8_t> bytes_;
    std::vector<uint64_t> ids_;
    uint64_t nextId_ = 0;
    std::vector<uint8_t> saved_;
    std::vector<uint64_t> savedIds_; // sorted
    // The lowest offset a step that changed the size touched since the save.
    int64_t shiftFloor_ = kNoShift;
    std::vector<Step> steps_;
    size_t done_ = 0;
    int depth_ = 0;
    uint64_t openGroup_ = 0;
    uint64_t nextGroup_ = 1;
};
