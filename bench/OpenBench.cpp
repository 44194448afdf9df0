// Opening a large file into the image as the editor opens a file in one go, against a plain
// read() into a malloc'd buffer.
#include "BenchFiles.h"

#include "editor/Form1.h"
#include "storage/BackgroundLimits.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// The whole file is read inside the handler while this lives, as files below the limit are.
struct ReadInOneGo {
    ReadInOneGo() { BackgroundLimits().readInOneGo = kLargeSize; }
    ~ReadInOneGo() { BackgroundLimits().readInOneGo = saved; }
    const int64_t saved = BackgroundLimits().readInOneGo;
};

// Each iteration times both ways over the same (cached) file, so the ratio compares like with
// like; each open is into a new window, made and let go outside the timing. The peak memory of
// one open is measured apart.
void BM_OpenLargeFile(benchmark::State& state) {
    const ReadInOneGo limits;
    const TFilePath path = TFilePath::FromNative(LargeFile());
    PlainRead(LargeFile());
    double readSeconds = 0;
    double openSeconds = 0;
    for (auto _ : state) {
        auto editor = std::make_unique<TForm1>(nullptr);
        const auto t0 = Clock::now();
        PlainRead(LargeFile());
        const auto t1 = Clock::now();
        editor->OpenPath(path);
        const auto t2 = Clock::now();
        if (editor->State().FileImage().Size() != kLargeSize)
            state.SkipWithError("the file did not open");
        editor.reset();
        readSeconds += std::chrono::duration<double>(t1 - t0).count();
        openSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    {
        TForm1 editor(nullptr);
        ResetPeakMemory();
        const int64_t before = CurrentMemory();
        editor.OpenPath(path);
        const int64_t peak = PeakMemory();
        state.counters["peak_over_file_MiB"] =
            static_cast<double>(peak - before - kLargeSize) / (1 << 20);
    }
    state.counters["open_to_read_ratio"] = openSeconds / readSeconds;
    state.counters["read_ms"] = 1000 * readSeconds / static_cast<double>(state.iterations());
    state.counters["open_ms"] = 1000 * openSeconds / static_cast<double>(state.iterations());
    state.SetLabel("goal: ratio <= 1.1, peak over file <= 80 MiB");
}
BENCHMARK(BM_OpenLargeFile)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
