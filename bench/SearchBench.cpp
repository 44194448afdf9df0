// The search for a text that is not there: Find in the search dialog over a 256 MiB image as a
// ratio to glibc's memmem over the same buffer, and the window-by-window procedure over 4 MiB as
// a multiple of the fast search's time. Both pairs are timed alternately in the same run.
#include "document/MemorySource.h"
#include "editor/Form1.h"
#include "find/ForwardSearch.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "search/Form2.h"
#include "tests/support/WindowProcedureSearch.h"

#include "BenchImage.h"
#include "EventLoopGap.h"
#include "GoalLabel.h"
#include "SilentHost.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

// The searched text holds "#", which the images never do.
const std::string missingText = "Orlimo#search";

void FillRandom(uint8_t* bytes, int64_t size) {
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int64_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const auto byte = static_cast<uint8_t>(state >> 56);
        bytes[i] = byte == '#' ? '$' : byte;
    }
}

std::unique_ptr<TMemoryStream> RandomStream(int64_t size) {
    auto image = std::make_unique<TMemoryStream>();
    image->SetSize(size);
    FillRandom(image->Memory(), size);
    return image;
}

std::span<const uint8_t> BytesOf(const TMemoryStream& image) {
    return {image.Memory(), static_cast<size_t>(image.Size())};
}

template <class Work> double Seconds(Work&& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The designed search window over an image of random bytes that do not hold the text it is given.
// The image shows its bytes in place, so memmem reads the same memory the search does.
struct MissingTextSearch {
    SilentHost host;
    TForm1 editor{nullptr};
    TForm2 dialog{nullptr};
    std::shared_ptr<MemorySource> image;

    explicit MissingTextSearch(int64_t size) : image(std::make_shared<MemorySource>(size)) {
        dialog.Attach(editor);
        FillRandom(image->Bytes(), image->Size());
        ShowImage(editor, image);
        dialog.s1->SetText(missingText);
    }
    double MemmemSeconds() const {
        return Seconds([&] {
            benchmark::DoNotOptimize(memmem(image->Memory(), static_cast<size_t>(image->Size()),
                                            missingText.data(), missingText.size()));
        });
    }
};

void BM_FindMiss256MiB(benchmark::State& state) {
    MissingTextSearch search(int64_t{256} << 20);
    TForm2& dialog = search.dialog;
    double findTime = 0;
    double memmemTime = 0;
    for (auto _ : state) {
        memmemTime += search.MemmemSeconds();
        // Behind the window from 64 MiB on: the search ends when the button is enabled again.
        const double find = Seconds([&] {
            dialog.Button1Click(dialog.Button1);
            EventLoopGap().RunUntil([&] { return dialog.Button1->Enabled(); });
        });
        state.SetIterationTime(find);
        findTime += find;
    }
    if (search.host.messages != state.iterations())
        state.SkipWithError("the search did not miss");
    state.counters["vs_memmem"] = findTime / memmemTime;
    state.SetBytesProcessed(state.iterations() * search.image->Size());
}
BENCHMARK(BM_FindMiss256MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Return in the search dialog to "Not found." over 16 MiB, searched on the window's own thread:
// what it costs beyond memmem of the same bytes is the search's fixed cost.
void BM_FindMiss16MiB(benchmark::State& state) {
    MissingTextSearch search(int64_t{16} << 20);
    TForm2& dialog = search.dialog;
    double findTime = 0;
    double memmemTime = 0;
    for (auto _ : state) {
        memmemTime += search.MemmemSeconds();
        findTime += Seconds([&] {
            char key = '\r';
            dialog.s1KeyPress(dialog.s1, key);
            EventLoopGap().RunUntil([&] { return dialog.Button1->Enabled(); });
        });
    }
    if (search.host.messages != state.iterations())
        state.SkipWithError("the search did not miss");
    const auto n = static_cast<double>(state.iterations());
    const double fixedMs = 1e3 * (findTime - memmemTime) / n;
    state.counters["find_ms"] = 1e3 * findTime / n;
    state.counters["memmem_ms"] = 1e3 * memmemTime / n;
    state.counters["fixed_ms"] = fixedMs;
    state.counters["vs_memmem"] = findTime / memmemTime;
    state.SetLabel(GoalLabel("fixed cost < 5 ms", fixedMs, 5, "the message answered by the host"));
}
BENCHMARK(BM_FindMiss16MiB)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WindowProcedureMiss4MiB(benchmark::State& state) {
    const std::unique_ptr<TMemoryStream> image = RandomStream(int64_t{4} << 20);
    constexpr int fastRounds = 50;
    double windowTime = 0;
    double fastTime = 0;
    for (auto _ : state) {
        fastTime += Seconds([&] {
                        for (int i = 0; i < fastRounds; ++i)
                            benchmark::DoNotOptimize(
                                FindForward(BytesOf(*image), SearchWindowSize, missingText));
                    }) /
                    fastRounds;
        const double window = Seconds([&] {
            image->SetPosition(0);
            benchmark::DoNotOptimize(WindowProcedureSearch(*image, missingText));
        });
        state.SetIterationTime(window);
        windowTime += window;
    }
    state.counters["fast_search_speedup"] = windowTime / fastTime;
    state.SetBytesProcessed(state.iterations() * image->Size());
}
BENCHMARK(BM_WindowProcedureMiss4MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
