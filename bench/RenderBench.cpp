// One page rendered into the real grid, against formatting the same page's texts alone.
#include "BenchImage.h"

#include "editor/Form1.h"
#include "editor/PageGeometry.h"
#include "editor/TextForms.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

namespace {

constexpr PageLayout kDesigned;
constexpr int BytesPerRow = kDesigned.BytesPerRow();
constexpr int RowsPerPage = kDesigned.RowsPerPage();
constexpr int BytesPerPage = kDesigned.BytesPerPage();

using Clock = std::chrono::steady_clock;

// The baseline formats from the same bytes as they lie in memory.
void FormatPage(const std::vector<uint8_t>& image, int64_t start,
                std::array<std::string, 336>& cells) {
    // A row takes BytesPerRow + 2 cells: the offset, the bytes one by one, and their text. The
    // index is not checked, so RowsPerPage such rows must fit in the 336 cells.
    size_t n = 0;
    for (int row = 0; row < RowsPerPage; ++row) {
        cells[n++] = OffsetText(start + row * BytesPerRow, TDisplayMode::Hex);
        std::string text;
        for (int col = 0; col < BytesPerRow; ++col) {
            const uint8_t byte = image[static_cast<size_t>(start + row * BytesPerRow + col)];
            cells[n++] = ByteText(byte, TDisplayMode::Hex);
            text.push_back(TextColumnChar(byte));
        }
        cells[n++] = text;
    }
}

void BM_RenderPage(benchmark::State& state) {
    TForm1 form(nullptr);
    const std::vector<uint8_t> bytes = PatternBytes(1 << 20);
    ShowImage(form, bytes);
    PlacedDocument image = form.State().FileImage();
    std::array<std::string, 336> cells;
    double renderSeconds = 0;
    double formatSeconds = 0;
    int64_t page = 0;
    for (auto _ : state) {
        // Pages 0, 1 and 2 start at 0, 1237 and 2474, so neighbouring rounds draw different bytes.
        // The remainder keeps the start below the size less one page, so FormatPage, which indexes
        // the bytes unchecked, stays inside them.
        const int64_t start = (page++ * 1237) % (image.Size() - BytesPerPage);
        const auto t0 = Clock::now();
        image.SetPosition(start);
        form.CitescDinStream();
        // One reading ends the render and starts the formatting, so the two stretches neither
        // overlap nor leave a gap.
        const auto t1 = Clock::now();
        FormatPage(bytes, start, cells);
        // Nothing else reads the cells, so without this the compiler could drop formatting work
        // and flatter the baseline.
        benchmark::DoNotOptimize(cells);
        const auto t2 = Clock::now();
        renderSeconds += std::chrono::duration<double>(t1 - t0).count();
        formatSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Pending events are handled after t2 and with the framework's timer paused, so neither
        // the counters nor the reported time include them.
        state.PauseTiming();
        QCoreApplication::processEvents(); // the grid tells its view once per page
        state.ResumeTiming();
    }
    const auto pages = static_cast<double>(state.iterations());
    state.counters["render_us"] = 1e6 * renderSeconds / pages;
    state.counters["format_only_us"] = 1e6 * formatSeconds / pages;
    state.counters["render_to_format_ratio"] = renderSeconds / formatSeconds;
    state.SetLabel("goal: render_us < 20");
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMicrosecond);

} // namespace
