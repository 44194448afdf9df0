// Find and Replace over a 1 GiB image holding a million planted ELF headers, each figure against
// a baseline timed in the same run: Find All of a 4-byte pattern against a memmem loop counting
// the same hits over the flat bytes, a regular expression against memmem of its fixed part, and
// Replace All (same length and another) in seconds and in bytes of memory per replacement; and
// the window's longest event-loop gap through Find All and Replace All of them all.
#include "bench/BenchImage.h"
#include "bench/EventLoopGap.h"
#include "bench/GoalLabel.h"
#include "bench/SilentHost.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "editor/Form1.h"
#include "find/FindQuery.h"
#include "find/HitList.h"
#include "find/ReplaceAll.h"
#include "platform/Button.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "search/FindReplaceForm.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>

namespace {

constexpr int64_t kSize = int64_t{1} << 30;
constexpr int64_t kHits = 1000000;
// The literal is split after \x7F because a hex escape takes every hex digit that follows, and the
// E would become part of it. The length is given because the header holds zero bytes, at which the
// string would otherwise end.
const std::string kHeader("\x7F"
                          "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00",
                          18);

// Random bytes without 0x7F, and the header every kSize / kHits bytes.
std::shared_ptr<MemorySource> Image() {
    // Built on the first call and shared by all later ones, so the benchmarks search the same
    // bytes and the gigabyte is filled once.
    static const std::shared_ptr<MemorySource> image = [] {
        auto source = std::make_shared<MemorySource>(kSize);
        uint8_t* bytes = source->Bytes();
        uint64_t state = 0x9E3779B97F4A7C15u;
        for (int64_t i = 0; i < kSize; i += 8) {
            // A xorshift generator with a fixed seed, which gives the same bytes in every run. The
            // state must not start at zero, since it would then stay zero.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The mask clears the highest and lowest bit of each byte, so 0xFF becomes 0x7E and
            // 0x7F cannot arise. Without it a chance match could push the count past kHits.
            uint64_t word = state & 0x7E7E7E7E7E7E7E7Eu; // no 0x7F in any byte
            std::memcpy(bytes + i, &word, 8);
        }
        // The division rounds down to 1073 bytes, well over the 18 of a header, so headers never
        // overlap. The last one starts at 999,999 * 1073 = 1,072,998,927 and ends inside the
        // image.
        const int64_t apart = kSize / kHits;
        for (int64_t n = 0; n < kHits; ++n)
            std::memcpy(bytes + n * apart, kHeader.data(), kHeader.size());
        return source;
    }();
    return image;
}

template <class Work> double Seconds(Work&& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Counts hits that do not overlap, going on after the end of each one. When memmem finds nothing
// it returns null, which ends the loop. The needle must not be empty, or the position would never
// advance.
int64_t MemmemCount(const uint8_t* bytes, int64_t size, std::string_view needle) {
    int64_t count = 0;
    for (const uint8_t* at = bytes; at;) {
        const auto left = static_cast<size_t>(bytes + size - at);
        at = static_cast<const uint8_t*>(memmem(at, left, needle.data(), needle.size()));
        if (at) {
            ++count;
            at += needle.size();
        }
    }
    return count;
}

FindQuery Query(FindKind kind, const std::string& find, const std::string& replacement = "") {
    FindQuery query;
    query.kind = kind;
    query.find = {find, find};
    query.replacement = {replacement, replacement};
    return query;
}

// Times both searches in each iteration, so that their ratio comes from the same conditions on the
// machine. Only the Find All time is handed to the library as the iteration's time, which is why
// the callers register with UseManualTime.
void FindAllAgainstMemmem(benchmark::State& state, const FindQuery& query,
                          std::string_view fixedPart, double most, const std::string& goal) {
    const auto image = Image();
    const PieceTable document(image);
    const ReadQuery read = ReadFindQuery(query);
    double findTime = 0;
    double memmemTime = 0;
    int64_t found = 0;
    int64_t counted = 0;
    for (auto _ : state) {
        memmemTime += Seconds([&] { counted = MemmemCount(image->Memory(), kSize, fixedPart); });
        HitList hits;
        // Storing the hits is part of the timed work, while the memmem loop only counts its own.
        const double find = Seconds([&] {
            read.finder->Matches(
                document, {0, kSize}, 0, int64_t{1} << 24,
                [&hits](const Match& match) {
                    hits.Add(match);
                    return true;
                },
                [](int64_t) { return true; });
        });
        found = hits.Total();
        state.SetIterationTime(find);
        findTime += find;
    }
    // Both counts come from the last iteration. They must equal the number planted, or the ratio
    // would compare unequal work.
    if (found != kHits || counted != kHits)
        state.SkipWithError("the hits were not all found");
    state.counters["vs_memmem"] = findTime / memmemTime;
    state.counters["bytes_per_hit_kept"] = static_cast<double>(sizeof(Match));
    state.SetLabel(GoalLabel(goal, findTime / memmemTime, most,
                             std::to_string(sizeof(Match)) + " bytes a hit kept"));
}

void BM_FindAll1MHitsIn1GiB(benchmark::State& state) {
    FindAllAgainstMemmem(state, Query(FindKind::Hex, "7F 45 4C 46"),
                         "\x7F"
                         "ELF",
                         1.5, "Find All <= 1.5x a memmem loop");
}
BENCHMARK(BM_FindAll1MHitsIn1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The pattern covers the whole 18-byte header: four fixed bytes, any twelve, then the 02 00 at
// offsets 16 and 17. The baseline looks for the first four bytes only, and both find one hit per
// header.
void BM_RegexOver1GiB(benchmark::State& state) {
    FindAllAgainstMemmem(state, Query(FindKind::Regex, "\\x7FELF.{12}\\x02\\x00"),
                         "\x7F"
                         "ELF",
                         3.0, "regex <= 3x memmem of its fixed part");
}
BENCHMARK(BM_RegexOver1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Replace All of the million hits: the seconds, and what the document holds more per replacement
// (its pieces, its history, its store) with the matches found first.
void ReplaceAllOf(benchmark::State& state, const std::string& replacement, double mostSeconds) {
    const ReadQuery read = ReadFindQuery(Query(FindKind::Hex, "7F 45 4C 46", replacement));
    double seconds = 0;
    double perReplacement = 0;
    for (auto _ : state) {
        // A new document over the shared image for each iteration, made outside the timed part, so
        // every run starts with all the hits in place and an empty history.
        PieceTable document(Image());
        const int64_t before = document.MemoryUse();
        int64_t replaced = 0;
        const double took = Seconds([&] {
            const std::vector<Match> matches = AllMatches(document, *read.finder, {0, kSize});
            // Taken here because the vector is gone once the lambda returns. Capacity is used
            // rather than size, so that slots reserved but not filled count too.
            perReplacement = static_cast<double>(matches.capacity() * sizeof(Match));
            replaced = ReplaceMatches(document, matches, *read.replacement).count;
        });
        if (replaced != kHits || !document.CanUndo())
            state.SkipWithError("the hits were not all replaced in one step");
        // Until here perReplacement held the bytes of the match list; now the document's growth is
        // added and the sum shared out. With 16 MB of matches and 40 MB of growth it would be 56
        // bytes. It is set anew in each iteration, so the label shows the last run, whereas
        // seconds is a mean.
        perReplacement = (perReplacement + static_cast<double>(document.MemoryUse() - before)) /
                         static_cast<double>(kHits);
        state.SetIterationTime(took);
        seconds += took;
    }
    seconds /= static_cast<double>(state.iterations());
    state.counters["seconds"] = seconds;
    state.counters["bytes_per_replacement"] = perReplacement;
    char more[64];
    std::snprintf(more, sizeof more, "%.1f bytes a replacement (goal <= 64): %s", perReplacement,
                  perReplacement <= 64 ? "met" : "MISSED");
    // The cast drops any fraction, so a limit of 2.5 would be printed as 2 although the comparison
    // still used 2.5.
    state.SetLabel(GoalLabel("Replace All of 1M hits < " + std::to_string(int(mostSeconds)) + " s",
                             seconds, mostSeconds, more));
}

// Four bytes replace four, so nothing after a hit changes its offset.
void BM_ReplaceAllSameLength(benchmark::State& state) {
    ReplaceAllOf(state, "7F 45 4C 47", 2.0);
}
BENCHMARK(BM_ReplaceAllSameLength)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// One byte replaces four, so the document shrinks by three bytes a hit, 3,000,000 in all, and
// everything behind a hit moves.
void BM_ReplaceAllOtherLength(benchmark::State& state) {
    ReplaceAllOf(state, "00", 3.0);
}
BENCHMARK(BM_ReplaceAllOtherLength)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Through the window: Find All of the million hits behind it, then Replace All of them, the
// event loop watched all along.
void BM_FindAndReplaceAllThroughTheWindow(benchmark::State& state) {
    SilentHost host;
    double findGap = 0;
    double replaceGap = 0;
    std::string told;
    for (auto _ : state) {
        // The editor is declared before the window attached to it, so the window is destroyed
        // first.
        TForm1 editor(nullptr);
        TFindReplaceForm window(nullptr);
        window.Attach(editor);
        ShowImage(editor, Image());
        window.Kind1->SetItemIndex(1); // hex
        window.Find1->SetText("7F 45 4C 46");
        window.ReplaceWith1->SetText("7F 45 4C 47");
        // The gap's clock starts in its constructor, so it has to be made before the click for the
        // work done inside the click handler to count.
        EventLoopGap finding;
        window.FindAll1Click(nullptr);
        // The button being enabled is taken as the sign that the search is over. If it is enabled
        // already when first asked, RunUntil returns at once and the gap is the time since the
        // clock started.
        findGap = std::max(findGap, finding.RunUntil([&] { return window.FindAll1->Enabled(); }));
        EventLoopGap replacing;
        window.ReplaceAll1Click(nullptr);
        replaceGap =
            std::max(replaceGap, replacing.RunUntil([&] { return window.ReplaceAll1->Enabled(); }));
        // Read before the undo, so that it is the window's report on the replacement.
        told = window.Count1->Caption();
        editor.Undo1Click(nullptr);
    }
    // The caption is the check that all the hits were replaced, so it must match to the letter,
    // thousands separators included.
    if (told != "Replaced 1,000,000 hits.")
        state.SkipWithError(("the window said " + told).c_str());
    state.counters["find_all_gap_ms"] = findGap;
    state.counters["replace_all_gap_ms"] = replaceGap;
    char more[80];
    std::snprintf(more, sizeof more, "Replace All gap %.0f ms: %s", replaceGap,
                  replaceGap < 50 ? "met" : "MISSED");
    state.SetLabel(GoalLabel("Find All gap < 50 ms", findGap, 50, more));
}
BENCHMARK(BM_FindAndReplaceAllThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
