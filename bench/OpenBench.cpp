// Opening a large file into the image, against a plain read() into a malloc'd buffer.
#include "BenchFiles.h"

#include "platform/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each iteration times both ways over the same (cached) file, so the ratio compares like with
// like; the peak memory of one open is measured apart.
void BM_OpenLargeFile(benchmark::State& state) {
    const std::string& path = LargeFile();
    PlainRead(path);
    double readSeconds = 0;
    double openSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PlainRead(path);
        const auto t1 = Clock::now();
        {
            TMemoryStream image;
            image.LoadFromFile(path);
            benchmark::DoNotOptimize(image.Memory());
        }
        const auto t2 = Clock::now();
        readSeconds += std::chrono::duration<double>(t1 - t0).count();
        openSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    ResetPeakMemory();
    const int64_t before = CurrentMemory();
    {
        TMemoryStream image;
        image.LoadFromFile(path);
        benchmark::DoNotOptimize(image.Memory());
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
