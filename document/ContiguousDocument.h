// The document as one contiguous buffer, changed in place: the simplest form, and the reference
// the piece table is measured and checked against. Its history keeps each step's removed and
// inserted bytes; what differs from the file is kept as the original byte of each changed
// offset while lengths stay, and against a copy of the file's bytes once a change shifts them.
#pragma once

#include "document/ByteSource.h"
#include "document/Document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class ContiguousDocument : public Document {
public:
    // A document of source's bytes, read whole now; the source is not kept.
    explicit ContiguousDocument(const ByteSource& source);
    // A document of the bytes of source, read in place until the first change copies them, so
    // that a source still being filled (a file loading behind the window) shows as it fills.
    explicit ContiguousDocument(std::shared_ptr<const ByteSource> source);
    explicit ContiguousDocument(std::span<const uint8_t> bytes = {});

    int64_t Size() const override;
    size_t Read(int64_t at, std::span<uint8_t> into) const override;
    DocumentChange Replace(ByteRange range, std::span<const uint8_t> bytes) override;
    void BeginGroup() override;
    void EndGroup() override;
    bool CanUndo() const override { return done_ > 0; }
    bool CanRedo() const override { return done_ < steps_.size(); }
    DocumentChange Undo() override;
    DocumentChange Redo() override;
    void MarkSaved() override;
    bool Modified() const override;
    bool Changed(int64_t offset) const override;
    std::vector<ByteRange> ChangedRanges(ByteRange within) const override;
    void Visit(ByteRange range, int64_t overlap, int64_t maxBlock, bool backward,
               const BlockVisitor& visit) const override;

    const uint8_t* Memory() const { return Data(); }

private:
    struct Step {
        int64_t at = 0;
        std::vector<uint8_t> removed;
        std::vector<uint8_t> inserted;
        uint64_t group = 0; // steps of one group share it; 0 for a step of its own
    };
    // Puts inserted in place of removedCount bytes at at, keeping the marks; the history is the
    // caller's.
    void Apply(int64_t at, int64_t removedCount, std::span<const uint8_t> inserted);
    void RecordOriginals(int64_t from, int64_t to);
    void ForgetRestored(int64_t from, int64_t to);
    std::optional<uint8_t> SavedByte(int64_t offset) const;
    const uint8_t* Data() const { return source_ ? source_->Memory() : bytes_.data(); }
    // Takes the source's bytes into the document's own buffer before they change.
    void Materialize();

    std::shared_ptr<const ByteSource> source_; // until the first change, when it lies in memory
    std::vector<uint8_t> bytes_;
    std::vector<Step> steps_;
    size_t done_ = 0;
    int groupDepth_ = 0;
    uint64_t openGroup_ = 0;
    uint64_t nextGroup_ = 1;
    int64_t savedSize_ = 0;
    // The saved byte of every offset below savedSize_ that now differs, while no change has
    // shifted bytes since the save; after one, savedCopy_ holds the saved bytes instead.
    std::unordered_map<int64_t, uint8_t> originals_;
    std::optional<std::vector<uint8_t>> savedCopy_;
};
