// The document as one contiguous buffer, changed in place: the simplest form, and the reference
// the piece table is measured and checked against. Its history keeps each step's removed and
// inserted bytes. From the first change on, every byte has an identity beside it (a source
// byte its offset in the source, a byte put in a fresh number), so that the marks follow the
// bytes as they move; the saved file is kept as the set of its bytes' identities, and as a copy
// of its bytes taken by the first change after the save.
#pragma once

#include "document/ByteSource.h"
#include "document/Document.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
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
        std::vector<uint64_t> removedIds;
        std::vector<uint8_t> inserted;
        uint64_t firstId = 0; // the inserted bytes' identities run on from it
        uint64_t group = 0;   // steps of one group share it; 0 for a step of its own
    };
    static constexpr int64_t kNoShift = std::numeric_limits<int64_t>::max();
    // Puts inserted, of identities ids, in place of removedCount bytes at at, keeping what
    // the marks need; the history is the caller's.
    void Apply(int64_t at, int64_t removedCount, std::span<const uint8_t> inserted,
               std::span<const uint64_t> ids);
    static std::vector<uint64_t> Run(uint64_t first, size_t count);
    uint64_t IdAt(int64_t offset) const {
        return ids_ ? (*ids_)[static_cast<size_t>(offset)] : static_cast<uint64_t>(offset);
    }
    bool SavedHolds(uint64_t id) const;
    const uint8_t* Data() const { return source_ ? source_->Memory() : bytes_.data(); }
    // Takes the source's bytes into the document's own buffer, and gives them their
    // identities, before they change.
    void Materialize();

    std::shared_ptr<const ByteSource> source_; // until the first change, when it lies in memory
    std::vector<uint8_t> bytes_;
    // Each byte's identity, from the first change on; until then a byte's is its offset.
    std::optional<std::vector<uint64_t>> ids_;
    uint64_t nextId_ = 0;
    std::vector<Step> steps_;
    size_t done_ = 0;
    int groupDepth_ = 0;
    uint64_t openGroup_ = 0;
    uint64_t nextGroup_ = 1;
    int64_t savedSize_ = 0;
    // The saved bytes, taken by the first change after the save (so none means nothing has
    // changed since), and the saved bytes' identities as sorted runs [first, end).
    std::optional<std::vector<uint8_t>> savedCopy_;
    std::vector<std::pair<uint64_t, uint64_t>> savedIds_;
    // The lowest offset a step that changed the size touched since the save: below it the
    // bytes still stand where the saved ones did, so a byte equal to the saved one is not marked.
    int64_t shiftFloor_ = kNoShift;
};
