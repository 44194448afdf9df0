// The document's two forms side by side, each figure against a baseline timed in the same run:
// a page read (its bytes and its change marks) on the piece table against the contiguous image;
// the piece table with 100,000 scattered edits over 1 GiB (a page, a search miss over the whole
// visit against memmem over a flat copy, the memory each edit costs), and the page again after a
// save of them and inserts since (the marks then look each piece up among the saved ones); and
// a one-byte insert in the middle of 16 MiB, 1 GiB and 4 GiB against the same insert in a flat
// 16 MiB buffer.
#include "document/ContiguousDocument.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kPage = 285;
constexpr int64_t kScatteredEdits = 100000;
// The image never holds '#', so a needle with one is a miss everywhere.
const std::string missNeedle = "Orlimo#document";

template <class Work> double Seconds(Work&& work) {
    const auto started = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - started).count();
}

uint64_t Next(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

std::shared_ptr<MemorySource> RandomSource(int64_t size) {
    auto source = std::make_shared<MemorySource>(size);
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto* words = reinterpret_cast<uint64_t*>(source->Bytes());
    for (int64_t i = 0; i < size / 8; ++i)
        words[i] = Next(state);
    for (int64_t i = 0; i < size; ++i)
        if (source->Bytes()[i] == '#')
            source->Bytes()[i] = '$';
    return source;
}

int64_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// Scattered one-byte overwrites, never '#': the same for every document they are made to.
void Scatter(Document& document, int64_t edits) {
    uint64_t state = 12345;
    const auto value = std::vector<uint8_t>{'e'};
    for (int64_t i = 0; i < edits; ++i) {
        const auto at = static_cast<int64_t>(Next(state) % static_cast<uint64_t>(document.Size()));
        document.Replace({at, 1}, value);
    }
}

// Page reads at scattered offsets, the way the window draws them: the bytes, then the marks.
double PageSeconds(const Document& document, int pages) {
    std::vector<uint8_t> page(kPage);
    uint64_t state = 777;
    size_t marks = 0;
    const double seconds = Seconds([&] {
        for (int i = 0; i < pages; ++i) {
            const auto at =
                static_cast<int64_t>(Next(state) % static_cast<uint64_t>(document.Size() - kPage));
            document.Read(at, page);
            marks += document.ChangedRanges({at, kPage}).size();
            benchmark::DoNotOptimize(page.data());
        }
    });
    benchmark::DoNotOptimize(marks);
    return seconds / pages;
}

void BM_PageReadPieceTableVsContiguous(benchmark::State& state) {
    const int64_t size = int64_t{64} << 20;
    const auto source = RandomSource(size);
    PieceTable table(source);
    ContiguousDocument contiguous(*source);
    Scatter(table, 10000);
    Scatter(contiguous, 10000);
    double pieceSeconds = 0;
    double contiguousSeconds = 0;
    for (auto _ : state) {
        contiguousSeconds += PageSeconds(contiguous, 2000);
        pieceSeconds += PageSeconds(table, 2000);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["piece_page_us"] = 1e6 * pieceSeconds / n;
    state.counters["contiguous_page_us"] = 1e6 * contiguousSeconds / n;
    state.counters["piece_to_contiguous_ratio"] = pieceSeconds / contiguousSeconds;
    state.SetLabel("64 MiB, 10,000 scattered edits; goal: ratio <= 1.1");
}
BENCHMARK(BM_PageReadPieceTableVsContiguous)->Unit(benchmark::kMillisecond);

// The 1 GiB piece table with its scattered edits, made once, with the heap the edits took.
struct Scattered {
    std::shared_ptr<MemorySource> source;
    std::unique_ptr<PieceTable> table;
    int64_t heapPerEdit = 0;
    int64_t ownPerEdit = 0;
};

const Scattered& ScatteredGigabyte() {
    static const Scattered scattered = [] {
        Scattered made;
        made.source = RandomSource(int64_t{1} << 30);
        const int64_t before = HeapInUse();
        made.table = std::make_unique<PieceTable>(made.source);
        const int64_t own = made.table->MemoryUse();
        Scatter(*made.table, kScatteredEdits);
        made.heapPerEdit = (HeapInUse() - before) / kScatteredEdits;
        made.ownPerEdit = (made.table->MemoryUse() - own) / kScatteredEdits;
        return made;
    }();
    return scattered;
}

void BM_ScatteredEditsPageRead(benchmark::State& state) {
    const Scattered& scattered = ScatteredGigabyte();
    const ContiguousDocument small(std::span(scattered.source->Memory(), size_t{64} << 20));
    double pieceSeconds = 0;
    double flatSeconds = 0;
    for (auto _ : state) {
        flatSeconds += PageSeconds(small, 2000);
        pieceSeconds += PageSeconds(*scattered.table, 2000);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["page_us"] = 1e6 * pieceSeconds / n;
    state.counters["unedited_contiguous_page_us"] = 1e6 * flatSeconds / n;
    state.counters["page_to_unedited_ratio"] = pieceSeconds / flatSeconds;
    state.counters["pieces"] = static_cast<double>(scattered.table->PieceCount());
    state.SetLabel("1 GiB, 100,000 scattered edits; goal: page_us < 20");
}
BENCHMARK(BM_ScatteredEditsPageRead)->Unit(benchmark::kMillisecond);

// Scattered one-byte inserts, never '#'.
void ScatterInserts(Document& document, int64_t inserts, uint64_t seed) {
    uint64_t state = seed;
    const auto value = std::vector<uint8_t>{'i'};
    for (int64_t i = 0; i < inserts; ++i) {
        const auto at = static_cast<int64_t>(Next(state) % static_cast<uint64_t>(document.Size()));
        document.Replace({at, 0}, value);
    }
}

// The marks with a saved file of many pieces: 100,000 scattered edits and 1,000 inserts saved,
// then 1,000 inserts and 1,000 overwrites since, so that most of a page lies past a shift and
// each of its pieces is looked up among the saved ones.
void BM_ScatteredEditsPageReadAfterSave(benchmark::State& state) {
    const Scattered& scattered = ScatteredGigabyte();
    PieceTable table(scattered.source);
    Scatter(table, kScatteredEdits);
    ScatterInserts(table, 1000, 99);
    table.MarkSaved();
    ScatterInserts(table, 1000, 4242);
    Scatter(table, 1000);
    double pieceSeconds = 0;
    double unsavedSeconds = 0;
    for (auto _ : state) {
        unsavedSeconds += PageSeconds(*scattered.table, 2000);
        pieceSeconds += PageSeconds(table, 2000);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["page_us"] = 1e6 * pieceSeconds / n;
    state.counters["never_saved_page_us"] = 1e6 * unsavedSeconds / n;
    state.counters["page_to_never_saved_ratio"] = pieceSeconds / unsavedSeconds;
    state.counters["pieces"] = static_cast<double>(table.PieceCount());
    state.SetLabel("1 GiB, 101,000 edits saved, 2,000 since; goal: page_us < 10");
}
BENCHMARK(BM_ScatteredEditsPageReadAfterSave)->Unit(benchmark::kMillisecond);

void BM_ScatteredEditsSearchMiss(benchmark::State& state) {
    const Scattered& scattered = ScatteredGigabyte();
    const PieceTable& table = *scattered.table;
    std::vector<uint8_t> flat(static_cast<size_t>(table.Size()));
    table.Read(0, flat);
    const auto overlap = static_cast<int64_t>(missNeedle.size()) - 1;
    double visitSeconds = 0;
    double memmemSeconds = 0;
    double walkSeconds = 0;
    double chunkedSeconds = 0;
    // The same flat copy cut in as many pieces as the visit gives blocks: what any search by
    // blocks pays for its calls alone.
    const size_t chunk = flat.size() / (2 * kScatteredEdits);
    bool found = false;
    int64_t blocks = 0;
    for (auto _ : state) {
        memmemSeconds += Seconds([&] {
            found = found || memmem(flat.data(), flat.size(), missNeedle.data(), missNeedle.size());
        });
        visitSeconds += Seconds([&] {
            table.Visit({0, table.Size()}, overlap, int64_t{1} << 20, false,
                        [&](const DocumentBlock& block) {
                            ++blocks;
                            found = found || memmem(block.bytes.data(), block.bytes.size(),
                                                    missNeedle.data(), missNeedle.size());
                            return true;
                        });
        });
        chunkedSeconds += Seconds([&] {
            for (size_t at = 0; at < flat.size(); at += chunk) {
                const size_t length = std::min(chunk + missNeedle.size() - 1, flat.size() - at);
                found =
                    found || memmem(flat.data() + at, length, missNeedle.data(), missNeedle.size());
            }
        });
        walkSeconds += Seconds([&] {
            table.Visit({0, table.Size()}, overlap, int64_t{1} << 20, false,
                        [&](const DocumentBlock& block) {
                            benchmark::DoNotOptimize(block.bytes.data());
                            return true;
                        });
        });
    }
    if (found)
        state.SkipWithError("the needle was found");
    const auto n = static_cast<double>(state.iterations());
    state.counters["visit_ms"] = 1e3 * visitSeconds / n;
    state.counters["memmem_flat_ms"] = 1e3 * memmemSeconds / n;
    state.counters["visit_to_memmem_ratio"] = visitSeconds / memmemSeconds;
    state.counters["visit_alone_ms"] = 1e3 * walkSeconds / n;
    state.counters["memmem_flat_in_as_many_blocks_ms"] = 1e3 * chunkedSeconds / n;
    state.counters["visit_to_memmem_in_as_many_blocks_ratio"] = visitSeconds / chunkedSeconds;
    state.counters["blocks"] = static_cast<double>(blocks) / n;
    state.SetLabel("1 GiB, 100,000 scattered edits; goal: ratio <= 1.2");
}
BENCHMARK(BM_ScatteredEditsSearchMiss)->Unit(benchmark::kMillisecond)->Iterations(6);

// The heap is measured around the edits (tree, history and store, as malloc holds them); the
// table's own count of what it reserved is given beside it.
void BM_ScatteredEditsMemory(benchmark::State& state) {
    const Scattered& scattered = ScatteredGigabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(scattered.table->MemoryUse());
    state.counters["heap_bytes_per_edit"] = static_cast<double>(scattered.heapPerEdit);
    state.counters["table_bytes_per_edit"] = static_cast<double>(scattered.ownPerEdit);
    state.counters["heap_per_edit_to_goal_ratio"] =
        static_cast<double>(scattered.heapPerEdit) / 64.0;
    state.SetLabel("100,000 scattered one-byte edits; goal: <= 64 bytes per edit");
}
BENCHMARK(BM_ScatteredEditsMemory)->Iterations(1);

// Inserts one byte at a time about the middle, each at a place of its own, and returns the
// seconds per insert.
double InsertSeconds(Document& document, int inserts) {
    const std::vector<uint8_t> byte{'i'};
    const int64_t middle = document.Size() / 2;
    return Seconds([&] {
               for (int i = 0; i < inserts; ++i)
                   document.Replace({middle + int64_t{i} * 4099, 0}, byte);
           }) /
           inserts;
}

// The same inserts into a flat buffer: what an image held in one block pays for the move alone
// (the contiguous document pays more, for the identity it keeps beside each byte).
double FlatInsertSeconds(std::vector<uint8_t>& flat, int inserts) {
    const auto middle = static_cast<int64_t>(flat.size() / 2);
    return Seconds([&] {
               for (int i = 0; i < inserts; ++i)
                   flat.insert(flat.begin() + middle + int64_t{i} * 4099, 'i');
           }) /
           inserts;
}

void BM_InsertInTheMiddle(benchmark::State& state) {
    const int64_t size = state.range(0);
    // Never read: an insert must not touch the source, so its pages need not exist.
    const auto source = std::make_shared<MemorySource>(size);
    const auto baselineSource = RandomSource(int64_t{16} << 20);
    double pieceSeconds = 0;
    double contiguousSeconds = 0;
    for (auto _ : state) {
        PieceTable table(source);
        std::vector<uint8_t> flat(baselineSource->Memory(),
                                  baselineSource->Memory() + baselineSource->Size());
        contiguousSeconds += FlatInsertSeconds(flat, 20);
        pieceSeconds += InsertSeconds(table, 2000);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["piece_insert_us"] = 1e6 * pieceSeconds / n;
    state.counters["flat_16MiB_insert_us"] = 1e6 * contiguousSeconds / n;
    state.counters["piece_to_flat_16MiB_ratio"] = pieceSeconds / contiguousSeconds;
    state.SetLabel(std::to_string(size >> 20) + " MiB piece table");
}
BENCHMARK(BM_InsertInTheMiddle)
    ->Arg(int64_t{16} << 20)
    ->Arg(int64_t{1} << 30)
    ->Arg(int64_t{4} << 30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
