/*
 * Cuts a document into bands and gives each the class that most of its bytes fall in. Reset or
 * Changed marks bands pending; Fill takes the first pending one, walks its bytes through Take,
 * which tallies them chunk by chunk, and stores the winner. The band in progress lives in members
 * rather than locals, so a stopped Fill resumes mid-band. Until the first Reset there are no bands
 * and Fill has nothing to do.
 */
#include "overview/core/OverviewMap.h"

#include "document/Document.h"

#include <algorithm>
#include <cstdio>
#include <exception>

OverviewMap::OverviewMap(int bands) : most_(std::max(1, bands)) {}

void OverviewMap::Reset(int64_t size) {
    size_ = std::max<int64_t>(0, size);
    // Rounded up, so any byte gets a band: 1000 bytes make 4 bands of 250, 0 bytes make none.
    const auto count =
        static_cast<size_t>(std::min<int64_t>(most_, (size_ + kLeastBand - 1) / kLeastBand));
    classes_.assign(count, BandClass::Pending);
    pending_.assign(count, 1);
    pendingCount_ = static_cast<int>(count);
    current_ = -1;
}

void OverviewMap::Changed(const DocumentChange& change, int64_t size) {
    if (size != size_) {
        std::vector<BandClass> kept = std::move(classes_);
        Reset(size);
        // Old classes are carried over by band index, not by offset; they only stand in until Fill
        // replaces them, as Reset left every band pending.
        std::copy_n(kept.begin(), std::min(kept.size(), classes_.size()), classes_.begin());
        return;
    }
    if (BandCount() == 0)
        return;
    // A change that inserts nothing still touches the band at its offset.
    const int64_t last = change.at + std::max<int64_t>(1, change.inserted) - 1;
    for (int band = BandAt(change.at); band <= BandAt(last); ++band) {
        // Counted only on the flag's change, or pendingCount_ would drift from the flags and Done
        // would never hold.
        if (!pending_[static_cast<size_t>(band)])
            ++pendingCount_;
        pending_[static_cast<size_t>(band)] = 1;
        // The tally so far mixes in old bytes, so it is dropped and the band starts over.
        if (band == current_)
            current_ = -1;
    }
}

ByteRange OverviewMap::BandRange(int band) const {
    const int64_t count = BandCount();
    // band * size / count without overflow at any size.
    const auto edge = [&](int64_t i) { return (size_ / count) * i + (size_ % count) * i / count; };
    const int64_t start = edge(band);
    return {start, edge(band + 1) - start};
}

int OverviewMap::BandAt(int64_t offset) const {
    if (BandCount() == 0)
        return -1;
    const int64_t at = std::clamp<int64_t>(offset, 0, size_ - 1);
    // The estimate is off by at most one either way.
    int band = static_cast<int>(std::min<int64_t>(
        BandCount() - 1,
        static_cast<int64_t>(static_cast<double>(at) / static_cast<double>(size_) * BandCount())));
    // Settles the rounding against the real edges: in those 3 bands, offset 666 is estimated as 1
    // (1.998) and moved up to 2.
    while (band > 0 && BandRange(band).start > at)
        --band;
    while (band + 1 < BandCount() && BandRange(band + 1).start <= at)
        ++band;
    return band;
}

int OverviewMap::UnreadableCount() const {
    return static_cast<int>(std::count(classes_.begin(), classes_.end(), BandClass::Unreadable));
}

std::optional<int> OverviewMap::NextPending(int from) const {
    for (int i = 0; i < BandCount(); ++i) {
        const int band = (from + i) % BandCount();
        if (pending_[static_cast<size_t>(band)])
            return band;
    }
    return std::nullopt;
}

void OverviewMap::StartBand(int band) {
    current_ = band;
    walk_ = RangeWalk(BandRange(band));
    // A band given up midway can leave a chunk open.
    chunk_.reset();
    classBytes_.fill(0);
}

void OverviewMap::FinishBand(BandClass kind) {
    classes_[static_cast<size_t>(current_)] = kind;
    pending_[static_cast<size_t>(current_)] = 0;
    --pendingCount_;
    current_ = -1;
}

// Splits the bytes at the chunks' edges, which lie every kChunk bytes from the band's start.
void OverviewMap::Take(int64_t at, std::span<const uint8_t> bytes) {
    const ByteRange band = walk_.Range();
    while (!bytes.empty()) {
        // A chunk may span several calls, so it stays open until its last byte arrives.
        if (!chunk_) {
            chunkEnd_ = std::min(band.End(), at + kChunk);
            chunkSize_ = chunkEnd_ - at;
            chunk_.emplace(chunkSize_);
        }
        const auto part = static_cast<size_t>(
            std::min<int64_t>(chunkEnd_ - at, static_cast<int64_t>(bytes.size())));
        chunk_->Add(bytes.first(part));
        at += static_cast<int64_t>(part);
        bytes = bytes.subspan(part);
        if (at == chunkEnd_) {
            // Weighted by bytes, so a short last chunk counts for less.
            classBytes_[static_cast<size_t>(chunk_->Class())] += chunkSize_;
            chunk_.reset();
        }
    }
}

bool OverviewMap::Fill(const Document& document, const std::function<bool()>& goOn) {
    bool going = true;
    // Keeps the answer, since a stop on a band's last block still lets Step return true; the band
    // is then finished before the loop ends.
    const auto stepGoOn = [&] { return going = goOn(); };
    while (going) {
        if (current_ < 0) {
            const std::optional<int> next = NextPending(0);
            if (!next)
                return true;
            StartBand(*next);
        }
        try {
            if (!walk_.Step(document, stepGoOn, [this](int64_t at, std::span<const uint8_t> bytes) {
                    Take(at, bytes);
                }))
                return false;
        } catch (const std::exception&) {
            FinishBand(BandClass::Unreadable);
            continue;
        }
        // On a tie the class declared first wins, such as text over low entropy.
        const auto most = std::max_element(classBytes_.begin(), classBytes_.end());
        FinishBand(static_cast<BandClass>(most - classBytes_.begin()));
    }
    return Done();
}

std::vector<OverviewRegion> OverviewMap::Regions() const {
    std::vector<OverviewRegion> regions;
    for (int band = 0; band < BandCount(); ++band) {
        const ByteRange range = BandRange(band);
        // Bands adjoin, so growing the size is enough to merge them.
        if (!regions.empty() && regions.back().kind == Class(band))
            regions.back().range.size += range.size;
        else
            regions.push_back({range, Class(band)});
    }
    return regions;
}

std::string OverviewMap::RegionsText() const {
    std::string text;
    for (const OverviewRegion& region : Regions()) {
        if (!text.empty())
            text += "; ";
        text += HexOffset(region.range.start) + " to " + HexOffset(region.range.End() - 1) + ": " +
                BandClassName(region.kind);
    }
    return text;
}

std::string HexOffset(int64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(offset));
    return text;
}
