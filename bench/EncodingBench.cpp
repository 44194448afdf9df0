// A page whose String column is read in UTF-16 or Shift_JIS, against the same page in the
// designed Windows-1252.
#include "BenchImage.h"

#include "editor/Form1.h"
#include "platform/Menu.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Times moving to start and the redraw that CitescDinStream does. The clock is read before
// processEvents, so events left in the queue run between two measurements and not inside one.
double DrawnPage(TForm1& form, int64_t start) {
    const auto t0 = Clock::now();
    form.State().FileImage().SetPosition(start);
    form.CitescDinStream();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    QCoreApplication::processEvents();
    return seconds;
}

// The time the library reports for an iteration covers all three pages together, so the encodings
// can only be told apart by the sums kept here.
void BM_EncodedPage(benchmark::State& state) {
    TForm1 designed(nullptr);
    TForm1 utf16(nullptr);
    TForm1 shiftJis(nullptr);
    const std::vector<uint8_t> bytes = PatternBytes(1 << 20);
    for (TForm1* form : {&designed, &utf16, &shiftJis})
        ShowImage(*form, bytes);
    dynamic_cast<TMenuItem*>(utf16.FindComponent("Utf16Le1"))->Click();
    dynamic_cast<TMenuItem*>(shiftJis.FindComponent("ShiftJis1"))->Click();
    double designedSeconds = 0;
    double utf16Seconds = 0;
    double shiftJisSeconds = 0;
    int64_t page = 0;
    for (auto _ : state) {
        // The step scatters the starts, and the modulus of 1,048,064 leaves at least 512 bytes
        // after each one: page 847 starts at 1,047,739, page 848 wraps round to 912. All three
        // forms draw the same start, so the ratios compare equal bytes.
        const int64_t start = (page++ * 1237) % (static_cast<int64_t>(bytes.size()) - 512);
        designedSeconds += DrawnPage(designed, start);
        utf16Seconds += DrawnPage(utf16, start);
        shiftJisSeconds += DrawnPage(shiftJis, start);
    }
    const auto pages = static_cast<double>(state.iterations());
    state.counters["designed_us"] = 1e6 * designedSeconds / pages;
    state.counters["utf16_us"] = 1e6 * utf16Seconds / pages;
    state.counters["shift_jis_us"] = 1e6 * shiftJisSeconds / pages;
    state.counters["utf16_ratio"] = utf16Seconds / designedSeconds;
    state.counters["shift_jis_ratio"] = shiftJisSeconds / designedSeconds;
    state.SetLabel("goal: utf16_ratio and shift_jis_ratio <= 1.3");
    dynamic_cast<TMenuItem*>(designed.FindComponent("Windows12521"))->Click(); // kept: reset
}
BENCHMARK(BM_EncodedPage)->Unit(benchmark::kMicrosecond);

} // namespace
