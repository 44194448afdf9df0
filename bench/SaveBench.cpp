// Saving a large image as the editor saves its document, against write() of the same bytes to a
// new file and fsync.
#include "BenchFiles.h"

#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "editor/DocumentSave.h"
#include "platform/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void BM_SaveLargeImage(benchmark::State& state) {
    std::shared_ptr<MemorySource> bytes;
    {
        TMemoryStream file;
        file.LoadFromFile(LargeFile());
        bytes = std::make_shared<MemorySource>(
            std::span<const uint8_t>(file.Memory(), static_cast<size_t>(file.Size())));
    }
    const auto document = std::make_unique<PieceTable>(bytes);
    const std::string plain = LargeFile() + ".plain";
    const std::string saved = LargeFile() + ".saved";
    double writeSeconds = 0;
    double saveSeconds = 0;
    bool saveFirst = false;
    for (auto _ : state) {
        // Both ways write a new file, so neither pays for freeing an old one; they take turns
        // going first, so neither always meets the other's write-back still under way.
        std::remove(plain.c_str());
        std::remove(saved.c_str());
        saveFirst = !saveFirst;
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn == 0) == saveFirst) {
                SaveDocument(*document, TFilePath::FromNative(saved));
                saveSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            } else {
                PlainWrite(plain, bytes->Memory(), bytes->Size());
                writeSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
    }
    std::remove(plain.c_str());
    std::remove(saved.c_str());
    state.counters["save_to_write_ratio"] = saveSeconds / writeSeconds;
    state.counters["write_ms"] = 1000 * writeSeconds / static_cast<double>(state.iterations());
    state.counters["save_ms"] = 1000 * saveSeconds / static_cast<double>(state.iterations());
    state.SetLabel("goal: ratio <= 1.2");
}
BENCHMARK(BM_SaveLargeImage)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
