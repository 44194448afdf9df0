// A page of Fit to Window at 1920 x 1080, drawn and painted, against the designed page; and the
// longest time a resize of that window holds it.
#include "BenchImage.h"
#include "platform/qt/Widgets.h"

#include "editor/Form1.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"

#include <QApplication>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

void Choose(TForm1& form, const char* item) {
    dynamic_cast<TMenuItem*>(form.FindComponent(item))->Click();
}

struct PageTimes {
    double drawn = 0;   // the page's cells written
    double painted = 0; // the view told and the grid painted with them
};

// Draws the page at start and paints the grid, as a page move does.
void DrawPage(TForm1& form, int64_t start, PageTimes& times) {
    const auto t0 = Clock::now();
    form.State().FileImage().SetPosition(start);
    form.CitescDinStream();
    const auto t1 = Clock::now();
    QCoreApplication::processEvents();
    WidgetOf(form.Grid)->viewport()->repaint();
    const auto t2 = Clock::now();
    times.drawn += std::chrono::duration<double>(t1 - t0).count();
    times.painted += std::chrono::duration<double>(t2 - t1).count();
}

void BM_FitToWindowPage(benchmark::State& state) {
    TForm1 designed(nullptr);
    TForm1 fitted(nullptr);
    const std::vector<uint8_t> bytes = PatternBytes(1 << 22);
    for (TForm1* form : {&designed, &fitted}) {
        ShowImage(*form, bytes);
        WindowOf(*form).show();
    }
    Choose(fitted, "FitToWindow1");
    WindowOf(fitted).resize(1920, 1080);
    QCoreApplication::processEvents();
    PageTimes fit;
    PageTimes designedTimes;
    int64_t page = 0;
    for (auto _ : state) {
        const int64_t start = (page++ * 4099) % (static_cast<int64_t>(bytes.size()) - 4096);
        DrawPage(fitted, start, fit);
        DrawPage(designed, start, designedTimes);
    }
    const auto pages = static_cast<double>(state.iterations());
    const PageLayout& layout = fitted.State().Layout;
    state.counters["bytes_per_row"] = layout.BytesPerRow();
    state.counters["rows"] = layout.RowsPerPage();
    state.counters["fit_page_ms"] = 1e3 * fit.drawn / pages;
    state.counters["designed_page_ms"] = 1e3 * designedTimes.drawn / pages;
    state.counters["fit_to_designed_ratio"] = fit.drawn / designedTimes.drawn;
    state.counters["fit_paint_ms"] = 1e3 * fit.painted / pages;
    state.counters["designed_paint_ms"] = 1e3 * designedTimes.painted / pages;
    state.SetLabel("goal: fit_page_ms < 1 (painting apart)");
    Choose(fitted, "Row19"); // the next run starts designed
}
BENCHMARK(BM_FitToWindowPage)->Unit(benchmark::kMillisecond);

// Each resize lays the page out anew and paints it; the longest one counts.
void BM_FitToWindowResize(benchmark::State& state) {
    TForm1 form(nullptr);
    const std::vector<uint8_t> bytes = PatternBytes(1 << 22);
    ShowImage(form, bytes);
    WindowOf(form).show();
    Choose(form, "Group4");
    Choose(form, "FitToWindow1");
    double longest = 0;
    double total = 0;
    int step = 0;
    for (auto _ : state) {
        const int width = 1000 + (step * 97) % 920;
        const int height = 500 + (step * 53) % 580;
        ++step;
        const auto t0 = Clock::now();
        WindowOf(form).resize(width, height);
        QCoreApplication::processEvents();
        WindowOf(form).repaint();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        longest = std::max(longest, seconds);
        total += seconds;
    }
    state.counters["longest_resize_ms"] = 1e3 * longest;
    state.counters["mean_resize_ms"] = 1e3 * total / static_cast<double>(state.iterations());
    state.SetLabel("goal: longest_resize_ms < 16");
    Choose(form, "Group1");
    Choose(form, "Row19");
}
BENCHMARK(BM_FitToWindowResize)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
