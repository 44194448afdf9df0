// The plain record documents are checked against: the bytes as a vector, every step with what
// it removed and inserted, and a copy of the bytes as last saved.
#pragma once

#include "document/Document.h"

#include <cstdint>
#include <utility>
#include <vector>

class DocumentOracle {
public:
    explicit DocumentOracle(std::vector<uint8_t> bytes)
        : bytes_(std::move(bytes)), saved_(bytes_) {}

    const std::vector<uint8_t>& Now() const { return bytes_; }
    int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }

    void Replace(ByteRange range, const std::vector<uint8_t>& bytes) {
        const auto from = bytes_.begin() + range.start;
        Step step{range.start, std::vector<uint8_t>(from, from + range.size), bytes, openGroup_};
        Apply(step.at, step.removed.size(), step.inserted);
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
            Apply(step.at, step.inserted.size(), step.removed);
            ++count;
        } while (group != 0 && done_ > 0 && steps_[done_ - 1].group == group);
        return count;
    }
    int Redo() {
        const uint64_t group = steps_[done_].group;
        int count = 0;
        do {
            const Step& step = steps_[done_++];
            Apply(step.at, step.removed.size(), step.inserted);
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
    void MarkSaved() { saved_ = bytes_; }
    bool Changed(int64_t offset) const {
        const auto at = static_cast<size_t>(offset);
        return at >= saved_.size() || at >= bytes_.size() || bytes_[at] != saved_[at];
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
    struct Step {
        int64_t at;
        std::vector<uint8_t> removed;
        std::vector<uint8_t> inserted;
        uint64_t group;
    };
    void Apply(int64_t at, size_t removed, const std::vector<uint8_t>& inserted) {
        bytes_.erase(bytes_.begin() + at, bytes_.begin() + at + static_cast<int64_t>(removed));
        bytes_.insert(bytes_.begin() + at, inserted.begin(), inserted.end());
    }

    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> saved_;
    std::vector<Step> steps_;
    size_t done_ = 0;
    int depth_ = 0;
    uint64_t openGroup_ = 0;
    uint64_t nextGroup_ = 1;
};
