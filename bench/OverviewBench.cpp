// The overview's one pass over 1 GiB in memory and the strings of the same bytes, each against a
// plain pass that sums the bytes block by block; the overview of files read on demand (1 GiB from
// the disk, 16 GiB sparse from the page cache) against a sequential read of them; the map's memory
// for each block of the file; and how live the Strings window keeps the event loop; all in the
// same run.
#include "BenchFiles.h"
#include "EventLoopGap.h"
#include "GoalLabel.h"
#include "SilentHost.h"

#include "document/ContiguousDocument.h"
#include "document/FileBlockSource.h"
#include "document/PieceTable.h"
#include "editor/Form1.h"
#include "editor/OverviewCommands.h"
#include "overview/StringsForm.h"
#include "overview/core/OverviewMap.h"
#include "overview/core/StringsPass.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Text, zeros, random and structured stretches of a few MiB each, to 1 GiB.
const std::vector<uint8_t>& MixedGiB() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> all(static_cast<size_t>(kHugeSize));
        std::mt19937_64 random(7);
        constexpr size_t kStretch = size_t{3} << 20;
        for (size_t at = 0; at < all.size(); at += kStretch) {
            const size_t end = std::min(all.size(), at + kStretch);
            const int kind = static_cast<int>((at / kStretch) % 4);
            for (size_t i = at; i < end; i += 8) {
                const uint64_t word = random();
                for (size_t k = 0; k < 8 && i + k < end; ++k) {
                    const auto byte = static_cast<uint8_t>(word >> (8 * k));
                    all[i + k] = kind == 0   ? static_cast<uint8_t>('a' + byte % 26)
                                 : kind == 1 ? 0
                                 : kind == 2 ? byte
                                             : static_cast<uint8_t>(byte % 5);
                }
            }
        }
        return all;
    }();
    return bytes;
}

double SumPass(const Document& document) {
    const auto started = Clock::now();
    uint64_t sum = 0;
    document.Visit({0, document.Size()}, 0, RangeWalk::kBlock, false, [&](const DocumentBlock& b) {
        for (const uint8_t byte : b.bytes.first(static_cast<size_t>(b.own)))
            sum += byte;
        return true;
    });
    benchmark::DoNotOptimize(sum);
    return Since(started);
}

double OverviewPass(const Document& document) {
    const auto started = Clock::now();
    OverviewMap map;
    map.Reset(document.Size());
    (void)map.Fill(document, [] { return true; });
    benchmark::DoNotOptimize(map.DoneCount());
    return Since(started);
}

void BM_OverviewOf1GiBInMemory(benchmark::State& state) {
    const ContiguousDocument document(MixedGiB());
    double sums = 0;
    double overviews = 0;
    for (auto _ : state) {
        sums += SumPass(document);
        overviews += OverviewPass(document);
    }
    const double ratio = overviews / sums;
    state.counters["overview_to_sum"] = ratio;
    state.SetLabel(GoalLabel("overview <= 1.5x a summing pass", ratio, 1.5));
}
BENCHMARK(BM_OverviewOf1GiBInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StringsOf1GiB(benchmark::State& state) {
    const ContiguousDocument document(MixedGiB());
    double sums = 0;
    double strings = 0;
    for (auto _ : state) {
        sums += SumPass(document);
        const auto started = Clock::now();
        StringsPass pass({0, document.Size()}, 4);
        (void)pass.Step(document, [] { return true; });
        benchmark::DoNotOptimize(pass.Scanner().Total());
        strings += Since(started);
    }
    const double ratio = strings / sums;
    state.counters["strings_to_sum"] = ratio;
    state.SetLabel(GoalLabel("strings <= 2x a summing pass", ratio, 2.0));
}
BENCHMARK(BM_StringsOf1GiB)->Unit(benchmark::kMillisecond)->Iterations(2);

// The file's pages are dropped before each pass, so both read it from the disk where they can.
void DropPages(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

void BM_OverviewOnDemand(benchmark::State& state) {
    const std::string& path = HugeFile();
    double reads = 0;
    double overviews = 0;
    for (auto _ : state) {
        DropPages(path);
        auto started = Clock::now();
        PlainRead(path);
        reads += Since(started);
        DropPages(path);
        const PieceTable document(std::make_shared<FileBlockSource>(path));
        overviews += OverviewPass(document);
    }
    const double ratio = overviews / reads;
    OverviewMap map;
    map.Reset(kHugeSize);
    const double perBlock = static_cast<double>(sizeof map + size_t{2} * OverviewMap::kBands) /
                            (static_cast<double>(kHugeSize) / OverviewMap::kChunk);
    state.counters["overview_to_read"] = ratio;
    state.counters["bytes_per_block"] = perBlock;
    state.SetLabel(GoalLabel("overview on demand <= 1.2x a sequential read", ratio, 1.2,
                             GoalLabel("map memory <= 16 bytes per block", perBlock, 16)));
}
BENCHMARK(BM_OverviewOnDemand)->Unit(benchmark::kMillisecond)->Iterations(2);

// A sparse file of 16 GiB read on demand: the holes come from the page cache as zeros, so the
// processor and not the disk sets both figures. Against a read() of it in 2 MiB pieces.
void BM_OverviewOnDemand16GiBSparse(benchmark::State& state) {
    std::string path = "/tmp/orlimo-bench-overview-XXXXXX";
    const int fd = mkstemp(path.data());
    const int64_t size = int64_t{16} << 30;
    if (fd < 0 || ftruncate(fd, size) != 0 || pwrite(fd, "Orlimo", 6, size / 2) != 6) {
        state.SkipWithError("no sparse file");
        return;
    }
    close(fd);
    // Each pass finds none of the file's pages kept by the one before: a file near the size of
    // memory is otherwise held in part, and how much of it depends on what else holds memory.
    const auto timedRead = [&path] {
        DropPages(path);
        const auto started = Clock::now();
        const int in = open(path.c_str(), O_RDONLY);
        std::vector<char> buffer(size_t{2} << 20);
        while (read(in, buffer.data(), buffer.size()) > 0) {
        }
        close(in);
        return Since(started);
    };
    const auto timedOverview = [&path] {
        DropPages(path);
        const PieceTable document(std::make_shared<FileBlockSource>(path));
        return OverviewPass(document);
    };
    double reads = 0;
    double overviews = 0;
    bool readFirst = true;
    // By turns which goes first, so that neither gains by what the other left in the page cache.
    for (auto _ : state) {
        if (readFirst) {
            reads += timedRead();
            overviews += timedOverview();
        } else {
            overviews += timedOverview();
            reads += timedRead();
        }
        readFirst = !readFirst;
    }
    std::remove(path.c_str());
    const double ratio = overviews / reads;
    state.counters["overview_to_read"] = ratio;
    state.SetLabel(GoalLabel("overview of 16 GiB on demand <= 1.2x a sequential read", ratio, 1.2,
                             "sparse, from the page cache"));
}
BENCHMARK(BM_OverviewOnDemand16GiBSparse)->Unit(benchmark::kMillisecond)->Iterations(2);

// The Strings window over 1 GiB held in memory: the longest stretch the event loop waits while
// the strings are found a slice at a time.
void BM_StringsWindowStaysLive(benchmark::State& state) {
    SilentHost host;
    TForm1 editor(nullptr);
    editor.OpenPath(TFilePath::FromNative(HugeFile()));
    EventLoopGap().RunUntil([&] { return !editor.Busy(); });
    TStringsForm strings(nullptr);
    strings.Attach(editor);
    double gap = 0;
    double work = 0;
    for (auto _ : state) {
        EventLoopGap loop;
        strings.ShowStrings({0, editor.State().FileImage().Size()});
        gap = std::max(gap, loop.RunUntil([&] { return strings.Found(); }));
        work = std::max(work, loop.TakeLongestWork());
    }
    state.counters["longest_gap_ms"] = gap;
    state.counters["longest_work_ms"] = work;
    state.SetLabel(GoalLabel("longest event-loop gap < 50 ms", gap, 50,
                             "processor time within it: " + std::to_string(work) + " ms"));
}
BENCHMARK(BM_StringsWindowStaysLive)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
