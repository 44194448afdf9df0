// Find Bytes over a 256 MiB image that does not hold the pattern, as a ratio to glibc's memmem
// over the same buffer, timed alternately in the same run: a pattern without wildcards (the
// forward search's own fast path), the same with wildcards, and the wildcards backwards.
#include "find/BytePattern.h"
#include "find/PatternSearch.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Every pattern holds "#", which the image never does.
const std::string plainNeedle = "Orlimo#search";

// Built on the first call and shared by all three benchmarks. That call comes before the timing
// loop, so filling the buffer is never timed.
const std::vector<uint8_t>& Image() {
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> bytes(size_t{256} << 20);
        // A fixed seed gives the same image in every run. It must not be zero: the shifts and XORs
        // below would then yield zero for ever.
        uint64_t state = 0x9E3779B97F4A7C15u;
        for (uint8_t& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = static_cast<uint8_t>(state >> 56);
            // Takes "#" out of the image, so no pattern holding it can match and every search must
            // go through the whole buffer.
            if (byte == '#')
                byte = '$';
        }
        return bytes;
    }();
    return image;
}

template <class Work> double Seconds(Work&& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void RunAgainstMemmem(benchmark::State& state, const char* typed, bool forward) {
    const std::vector<uint8_t>& image = Image();
    const PatternReading reading = ReadBytePattern(typed);
    // A pattern that could not be read ends the benchmark with the reader's own message, before
    // the pointer-like result is used.
    if (!reading.pattern) {
        state.SkipWithError(reading.refusal.c_str());
        return;
    }
    const auto size = static_cast<int64_t>(image.size());
    double findTime = 0;
    double memmemTime = 0;
    bool found = false;
    for (auto _ : state) {
        // Looks for the plain needle whatever was typed, so the wildcard ratios have the same
        // baseline as the plain one.
        memmemTime += Seconds([&] {
            benchmark::DoNotOptimize(
                memmem(image.data(), image.size(), plainNeedle.data(), plainNeedle.size()));
        });
        const double find = Seconds([&] {
            // The forward search starts at offset 0, the backward one at the end of the image.
            const auto hit = forward ? FindPatternForward(image, 0, *reading.pattern)
                                     : FindPatternBackward(image, size, *reading.pattern);
            found = found || hit.has_value();
        });
        // Only the find time is handed to the library; memmem's share would otherwise count in the
        // reported time.
        state.SetIterationTime(find);
        findTime += find;
    }
    if (found)
        state.SkipWithError("the pattern was found");
    // Below 1 means faster than memmem.
    state.counters["vs_memmem"] = findTime / memmemTime;
    state.counters["GB_per_s"] =
        static_cast<double>(state.iterations()) * static_cast<double>(size) / findTime / 1e9;
    state.SetBytesProcessed(state.iterations() * size);
}

// "Orlimo#search" as bytes.
void BM_FindBytesPlain256MiB(benchmark::State& state) {
    RunAgainstMemmem(state, "4F 72 6C 69 6D 6F 23 73 65 61 72 63 68", true);
}
BENCHMARK(BM_FindBytesPlain256MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FindBytesWildcards256MiB(benchmark::State& state) {
    // Four of the thirteen places are wildcards, but 23, the "#", stays literal: that keeps the
    // pattern out of the image.
    RunAgainstMemmem(state, "4F 72 ?? 69 6D ?? 23 73 ?? ?? 72 63 68", true);
}
// With manual time the two seconds are filled by find time alone, so a run lasts longer than that
// on the clock.
BENCHMARK(BM_FindBytesWildcards256MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_FindBytesWildcardsBackward256MiB(benchmark::State& state) {
    // The same pattern as the forward run, so the two differ in direction only.
    RunAgainstMemmem(state, "4F 72 ?? 69 6D ?? 23 73 ?? ?? 72 63 68", false);
}
BENCHMARK(BM_FindBytesWildcardsBackward256MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
