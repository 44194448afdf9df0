// One typed cell written back into the image and the page drawn again, against the drawing alone.
#include "BenchImage.h"

#include "editor/Form1.h"

#include "platform/StringGrid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void BM_CellWriteBack(benchmark::State& state) {
    TForm1 form(nullptr);
    ShowImage(form, std::vector<uint8_t>(1 << 20));
    // Draws the page once before timing, so that the first round does not carry the first filling
    // of the grid.
    form.CitescDinStream();
    double writeBackSeconds = 0;
    double redrawSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        writeBackSeconds += TimedWriteBack(form, n);
        const auto t1 = Clock::now();
        // The same drawing with no cell typed before it, as the baseline for the round.
        form.CitescDinStream();
        redrawSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
        ++n;
        // Pending events are handled off the clock, so one round's leftovers do not pile up into
        // the next.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const auto count = static_cast<double>(state.iterations());
    state.counters["write_back_us"] = 1e6 * writeBackSeconds / count;
    state.counters["redraw_only_us"] = 1e6 * redrawSeconds / count;
    // A ratio of sums, in which the round count cancels out: 0.06 s against 0.04 s gives 1.5.
    state.counters["write_back_to_redraw_ratio"] = writeBackSeconds / redrawSeconds;
    state.SetLabel("goal: write_back_us < 50");
}
BENCHMARK(BM_CellWriteBack)->Unit(benchmark::kMicrosecond);

} // namespace
