#include "compare/Comparison.h"

#include "compare/Anchors.h"
#include "compare/ContentChunks.h"
#include "compare/SideBySide.h"
#include "document/Document.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Equal runs shorter than this between two differences are told inside one changed run: a
// random overwrite shares a byte here and there with what it replaced by chance alone.
constexpr int64_t kLeastKeptEqual = 4;
// A stretch too long to diff in one piece is diffed a window at a time, each up to the last run
// of this many bytes or more that the two windows share: a run that long is no chance.
constexpr int64_t kWindow = int64_t{64} << 10;
constexpr int64_t kFirstWindow = int64_t{4} << 10;
constexpr int64_t kLeastSharedRun = 32;

// Holds back the last difference found until the next shows whether the two are to be joined.
// Each is told in its simplest form (refine's).
class DifferenceStream {
public:
    using Refine = std::function<Difference(const Difference&)>;
    DifferenceStream(const CompareEvents& events, bool joinNear, Refine refine)
        : events_(events), join_(joinNear), refine_(std::move(refine)) {}
    void Add(const Difference& next) {
        if (held_ && join_ && next.atA - held_->EndA() < kLeastKeptEqual) {
            held_->lengthA = next.EndA() - held_->atA;
            held_->lengthB = next.EndB() - held_->atB;
            held_->kind = KindOf(held_->lengthA, held_->lengthB);
            return;
        }
        Flush();
        held_ = next;
    }
    void Flush() {
        if (held_ && events_.found)
            events_.found(refine_ ? refine_(*held_) : *held_);
        held_.reset();
    }

private:
    const CompareEvents& events_;
    bool join_;
    Refine refine_;
    std::optional<Difference> held_;
};

// The places x in a and y in b, nearest their starts (by the further of the two), from which
// kLeastSharedRun bytes agree: each side's runs looked up among the other's.
std::optional<std::pair<int64_t, int64_t>> NearestAgreement(std::span<const uint8_t> a,
                                                            std::span<const uint8_t> b) {
    const auto runs = [](std::span<const uint8_t> bytes) {
        std::unordered_map<std::string_view, int64_t> first;
        const auto* chars = reinterpret_cast<const char*>(bytes.data());
        for (size_t at = 0; at + kLeastSharedRun <= bytes.size(); ++at)
            first.try_emplace(std::string_view(chars + at, kLeastSharedRun), int64_t(at));
        return first;
    };
    const auto lookUp = [](std::span<const uint8_t> bytes,
                           const std::unordered_map<std::string_view, int64_t>& other)
        -> std::optional<std::pair<int64_t, int64_t>> {
        const auto* chars = reinterpret_cast<const char*>(bytes.data());
        for (size_t at = 0; at + kLeastSharedRun <= bytes.size(); ++at) {
            const auto hit = other.find(std::string_view(chars + at, kLeastSharedRun));
            if (hit != other.end())
                return std::pair{int64_t(at), hit->second};
        }
        return std::nullopt;
    };
    const auto fromA = lookUp(a, runs(b));
    auto fromB = lookUp(b, runs(a));
    if (fromB)
        fromB = std::pair{fromB->second, fromB->first};
    if (!fromA || !fromB)
        return fromA ? fromA : fromB;
    const auto further = [](const std::pair<int64_t, int64_t>& place) {
        return std::max(place.first, place.second);
    };
    return further(*fromA) <= further(*fromB) ? fromA : fromB;
}

class Comparison {
public:
    Comparison(const Document& a, const Document& b, const CompareOptions& options,
               const CompareEvents& events, const std::atomic<bool>& stopped)
        : a_(a), b_(b), options_(options), events_(events), stopped_(stopped),
          stream_(events, !options.positional,
                  [this](const Difference& difference) { return Simplest(difference); }),
          sides_(
              a, b, [this] { return Stopped(); }, [this](int64_t bytes) { Read(bytes); }),
          total_(a.Size() + b.Size()) {}

    CompareEnd Run() {
        if (options_.positional)
            ComparePositions();
        else
            CompareAligned();
        stream_.Flush();
        return Stopped() ? CompareEnd::Stopped : CompareEnd::Finished;
    }

private:
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }
    void Read(int64_t bytes) {
        done_ += bytes;
        if (events_.progress)
            events_.progress(std::min(done_, total_), total_);
    }

    void ComparePositions() {
        const int64_t both = std::min(a_.Size(), b_.Size());
        sides_.DifferingRuns({0, both}, [this](ByteRange run) {
            stream_.Add({DifferenceKind::Changed, run.start, run.size, run.start, run.size});
        });
        if (!Stopped())
            Tell({both, a_.Size() - both}, {both, b_.Size() - both});
    }

    void CompareAligned() {
        const ByteRange wholeA{0, a_.Size()};
        const ByteRange wholeB{0, b_.Size()};
        const int64_t start = sides_.CommonStart(wholeA, wholeB);
        const ByteRange afterA{start, wholeA.size - start};
        const ByteRange afterB{start, wholeB.size - start};
        const int64_t end = sides_.CommonEnd(afterA, afterB);
        const ByteRange middleA{start, afterA.size - end};
        const ByteRange middleB{start, afterB.size - end};
        if (!Stopped())
            CompareStretch(middleA, middleB, true);
    }

    void CompareByAnchors(ByteRange middleA, ByteRange middleB) {
        const ChunkSizes sizes = options_.averageChunk > 0
                                     ? ChunkSizes{options_.averageChunk}
                                     : ChunkSizesFor(std::max(middleA.size, middleB.size));
        std::vector<Chunk> chunksA;
        std::vector<Chunk> chunksB;
        CutBoth(middleA, middleB, sizes, chunksA, chunksB);
        if (Stopped())
            return;
        const std::vector<Anchor> anchors = FindAnchors(chunksA, chunksB);
        int64_t fromA = middleA.start;
        int64_t fromB = middleB.start;
        for (const Anchor& anchor : anchors) {
            if (Stopped())
                return;
            const int64_t atA = chunksA[anchor.a].at;
            const int64_t atB = chunksB[anchor.b].at;
            CompareStretch({fromA, atA - fromA}, {fromB, atB - fromB});
            fromA = ChunkEnd(chunksA, anchor.a, middleA);
            fromB = ChunkEnd(chunksB, anchor.b, middleB);
        }
        CompareStretch({fromA, middleA.End() - fromA}, {fromB, middleB.End() - fromB});
    }

    static int64_t ChunkEnd(const std::vector<Chunk>& chunks, uint32_t index, ByteRange range) {
        return index + 1 < chunks.size() ? chunks[index + 1].at : range.End();
    }

    // Cuts the larger side here and the other on a thread of its own, at once, as reading both
    // is what a comparison costs.
    void CutBoth(ByteRange middleA, ByteRange middleB, ChunkSizes sizes,
                 std::vector<Chunk>& chunksA, std::vector<Chunk>& chunksB) {
        const bool aHere = middleA.size >= middleB.size;
        std::atomic<int64_t> readThere{0};
        std::atomic<bool> halted{false};
        const auto stopped = [&] { return Stopped() || halted.load(); };
        std::exception_ptr failure;
        std::thread there([&] {
            try {
                (aHere ? chunksB : chunksA) = CutIntoChunks(
                    aHere ? b_ : a_, aHere ? middleB : middleA, sizes,
                    [&](int64_t bytes) { readThere += bytes; }, stopped);
            } catch (...) {
                failure = std::current_exception();
                halted = true;
            }
        });
        const int64_t before = done_;
        int64_t readHere = 0;
        try {
            (aHere ? chunksA : chunksB) = CutIntoChunks(
                aHere ? a_ : b_, aHere ? middleA : middleB, sizes,
                [&](int64_t bytes) {
                    readHere += bytes;
                    done_ = before;
                    Read(readHere + readThere.load());
                },
                stopped);
        } catch (...) {
            halted = true;
            there.join();
            throw;
        }
        there.join();
        if (failure)
            std::rethrow_exception(failure);
        done_ = before;
        Read(middleA.size + middleB.size);
    }

    // A stretch between anchors: its common start and end set aside, the rest diffed exactly
    // where it is short enough and the diff cheap enough, else a window at a time: each up to
    // the last long run the two windows share, or, where the diff of the windows costs too much,
    // up to the nearest place where the two agree again. Only what neither finds is told as one
    // changed run.
    //
    // The stretch between the common start and end of the whole files goes the same way from its
    // start, so that differences are told as the reading reaches them in one pass over both;
    // only where no window finds the two agreeing again (a long insert, a moved block) is the
    // rest of it anchored by its chunks (wholeFiles).
    void CompareStretch(ByteRange inA, ByteRange inB, bool wholeFiles = false) {
        SkipCommonStart(inA, inB);
        const int64_t end = sides_.CommonEnd(inA, inB);
        inA.size -= end;
        inB.size -= end;
        while (!Stopped()) {
            if (inA.Empty() || inB.Empty()) {
                Tell(inA, inB);
                break;
            }
            if (inA.size <= options_.mostExact && inB.size <= options_.mostExact &&
                TellExactly(inA, inB))
                break;
            if (!TellUpToAgreementInWindows(inA, inB)) {
                stream_.Flush();
                if (wholeFiles)
                    CompareByAnchors(inA, inB);
                else
                    Tell(inA, inB);
                break;
            }
            // Past a run long enough to keep the differences apart, the last one is told now.
            if (SkipCommonStart(inA, inB) >= kLeastKeptEqual)
                stream_.Flush();
        }
        stream_.Flush();
    }

    // The diff in one small window, as most differences are short; then the nearest agreement
    // in windows growing from there, as a window costs what it holds.
    bool TellUpToAgreementInWindows(ByteRange& inA, ByteRange& inB) {
        const int64_t most = std::min(options_.mostExact, kWindow);
        int64_t window = std::min(most, kFirstWindow);
        if (TellUpToSharedRun(inA, inB, window))
            return true;
        for (;; window = std::min(most, window * 4)) {
            if (TellUpToAgreement(inA, inB, window))
                return true;
            if (window == most || Stopped())
                return false;
        }
    }

    // Tells the bytes from the starts of both up to the nearest place within a window where a
    // run of kLeastSharedRun bytes of one is found in the other, as one difference, and moves
    // inA and inB there; false when there is none.
    bool TellUpToAgreement(ByteRange& inA, ByteRange& inB, int64_t window) {
        const std::vector<uint8_t> bytesA = Bytes(a_, {inA.start, std::min(inA.size, window)});
        const std::vector<uint8_t> bytesB = Bytes(b_, {inB.start, std::min(inB.size, window)});
        const auto found = NearestAgreement(bytesA, bytesB);
        if (!found)
            return false;
        const auto [x, y] = *found;
        Tell({inA.start, x}, {inB.start, y});
        inA = {inA.start + x, inA.size - x};
        inB = {inB.start + y, inB.size - y};
        return true;
    }

    int64_t SkipCommonStart(ByteRange& inA, ByteRange& inB) {
        const int64_t start = sides_.CommonStart(inA, inB);
        inA = {inA.start + start, inA.size - start};
        inB = {inB.start + start, inB.size - start};
        return start;
    }

    bool TellExactly(ByteRange inA, ByteRange inB) {
        const std::optional<std::vector<CommonRun>> common = CommonRuns(inA, inB);
        if (!common)
            return false;
        const auto [x, y] = TellBetween(inA, inB, *common, common->size());
        Tell({inA.start + x, inA.size - x}, {inB.start + y, inB.size - y});
        return true;
    }

    // Diffs the first window of each and tells the differences up to the last run of
    // kLeastSharedRun bytes or more that the two share, moving inA and inB past it; false when
    // they share none such. An overwrite is told as one where the script would rather insert
    // here and delete further on, as it may among repeated bytes.
    bool TellUpToSharedRun(ByteRange& inA, ByteRange& inB, int64_t window) {
        const std::vector<uint8_t> bytesA = Bytes(a_, {inA.start, std::min(inA.size, window)});
        const std::vector<uint8_t> bytesB = Bytes(b_, {inB.start, std::min(inB.size, window)});
        const std::optional<std::vector<CommonRun>> common =
            ExactCommonRuns(bytesA, bytesB, options_.exact, &stopped_);
        if (!common || common->empty())
            return false;
        const CommonRun& first = common->front();
        if (first.atA != first.atB) {
            const int64_t overwrite = SharedRunInPlace(bytesA, bytesB);
            if (overwrite >= 0 && overwrite <= first.atA + first.atB) {
                Tell({inA.start, overwrite}, {inB.start, overwrite});
                inA = {inA.start + overwrite, inA.size - overwrite};
                inB = {inB.start + overwrite, inB.size - overwrite};
                return true;
            }
        }
        size_t last = common->size();
        while (last > 0 && (*common)[last - 1].length < kLeastSharedRun)
            --last;
        if (last == 0)
            return false;
        const auto [x, y] = TellBetween(inA, inB, *common, last);
        inA = {inA.start + x, inA.size - x};
        inB = {inB.start + y, inB.size - y};
        return true;
    }

    // The first offset from which x and y agree for kLeastSharedRun bytes at the same offsets;
    // -1 for none.
    static int64_t SharedRunInPlace(std::span<const uint8_t> x, std::span<const uint8_t> y) {
        const auto length = static_cast<int64_t>(std::min(x.size(), y.size()));
        int64_t agreed = 0;
        for (int64_t i = 0; i < length; ++i) {
            agreed = x[size_t(i)] == y[size_t(i)] ? agreed + 1 : 0;
            if (agreed == kLeastSharedRun)
                return i + 1 - kLeastSharedRun;
        }
        return -1;
    }

    std::optional<std::vector<CommonRun>> CommonRuns(ByteRange inA, ByteRange inB) {
        const std::vector<uint8_t> bytesA = Bytes(a_, inA);
        const std::vector<uint8_t> bytesB = Bytes(b_, inB);
        return ExactCommonRuns(bytesA, bytesB, options_.exact, &stopped_);
    }

    // Tells the differences before each of the first count runs and gives where the last of
    // them ends in each.
    std::pair<int64_t, int64_t> TellBetween(ByteRange inA, ByteRange inB,
                                            const std::vector<CommonRun>& runs, size_t count) {
        int64_t x = 0;
        int64_t y = 0;
        for (size_t i = 0; i < count; ++i) {
            const CommonRun& run = runs[i];
            Tell({inA.start + x, run.atA - x}, {inB.start + y, run.atB - y});
            x = run.atA + run.length;
            y = run.atB + run.length;
        }
        return {x, y};
    }

    static std::vector<uint8_t> Bytes(const Document& document, ByteRange range) {
        std::vector<uint8_t> bytes(static_cast<size_t>(range.size));
        bytes.resize(document.Read(range.start, bytes));
        return bytes;
    }

    // A difference in its simplest form: a changed run loses the few equal bytes it may begin
    // or end with on both sides (a byte shared by chance that a join took in), and one whose
    // shorter side is a few bytes that the longer side begins or ends with is the rest of the
    // longer side put in or taken out.
    Difference Simplest(Difference difference) const {
        if (difference.kind != DifferenceKind::Changed)
            return difference;
        TrimEqualEnds(difference);
        const int64_t shorter = std::min(difference.lengthA, difference.lengthB);
        if (difference.kind != DifferenceKind::Changed || shorter >= kLeastKeptEqual ||
            difference.lengthA == difference.lengthB)
            return difference;
        const bool longerA = difference.lengthA > difference.lengthB;
        const int64_t extra = longerA ? difference.lengthA - shorter : difference.lengthB - shorter;
        const auto kept = [&](int64_t fromA, int64_t fromB) {
            return Bytes(a_, {fromA, shorter}) == Bytes(b_, {fromB, shorter});
        };
        const Difference atEnd =
            longerA
                ? Difference{DifferenceKind::Deleted, difference.atA, extra, difference.atB, 0}
                : Difference{DifferenceKind::Inserted, difference.atA, 0, difference.atB, extra};
        if (longerA ? kept(difference.atA + extra, difference.atB)
                    : kept(difference.atA, difference.atB + extra))
            return atEnd;
        Difference atStart = atEnd;
        atStart.atA += shorter;
        atStart.atB += shorter;
        if (kept(difference.atA, difference.atB))
            return atStart;
        return difference;
    }

    // Takes off the equal bytes a changed run begins and ends with on both sides, up to a few.
    void TrimEqualEnds(Difference& difference) const {
        const auto byteAt = [](const Document& document, int64_t at) {
            uint8_t byte = 0;
            (void)document.Read(at, {&byte, 1});
            return byte;
        };
        for (int i = 0; i < kLeastKeptEqual && difference.lengthA > 1 && difference.lengthB > 1 &&
                        byteAt(a_, difference.EndA() - 1) == byteAt(b_, difference.EndB() - 1);
             ++i) {
            --difference.lengthA;
            --difference.lengthB;
        }
        for (int i = 0; i < kLeastKeptEqual && difference.lengthA > 1 && difference.lengthB > 1 &&
                        byteAt(a_, difference.atA) == byteAt(b_, difference.atB);
             ++i) {
            ++difference.atA;
            ++difference.atB;
            --difference.lengthA;
            --difference.lengthB;
        }
    }

    // Tells a's run against b's as one difference, unless both are empty.
    void Tell(ByteRange inA, ByteRange inB) {
        if (inA.Empty() && inB.Empty())
            return;
        stream_.Add({KindOf(inA.size, inB.size), inA.start, inA.size, inB.start, inB.size});
    }

    const Document& a_;
    const Document& b_;
    const CompareOptions& options_;
    const CompareEvents& events_;
    const std::atomic<bool>& stopped_;
    DifferenceStream stream_;
    SideBySide sides_;
    int64_t total_;
    int64_t done_ = 0;
};

} // namespace

CompareEnd CompareDocuments(const Document& a, const Document& b, const CompareOptions& options,
                            const CompareEvents& events, const std::atomic<bool>& stopped) {
    return Comparison(a, b, options, events, stopped).Run();
}
