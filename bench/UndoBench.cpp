// Undo and Redo: one step taken back with its page moved and redrawn, against the drawing alone;
// and a million single-byte edits undone and redone, with the memory their history takes.
#include "BenchFiles.h"
#include "GoalLabel.h"

#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "editor/Form1.h"
#include "platform/AnsiText.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Named for the process, so that two runs side by side do not remove each other's file.
std::string MegabyteFile() {
    const std::string path = "/tmp/orlimo-undo-bench-" + std::to_string(getpid()) + ".bin";
    std::ofstream(path, std::ios::binary) << std::string(1 << 20, 'a');
    return path;
}

// Each round writes a byte far from the page, moves the slider away, and then takes the step
// back (the page comes to it) and does it again (the byte is on the page now).
void BM_UndoOneStep(benchmark::State& state) {
    const std::string path = MegabyteFile();
    TForm1 form(nullptr);
    form.OpenPath(FilePathFromAnsi(path));
    WindowState& editor = form.State();
    double undoSeconds = 0;
    double redoSeconds = 0;
    double redrawSeconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t page = (n * 7919) % 1000000;
        form.tr1->SetPosition(page);
        if (!form.Undo1->Enabled()) {
            editor.EditCol = editor.EditRow = 1;
            form.Grid->SetCell(1, 1, "42");
            editor.EditPending = true;
            editor.EditTyped = true;
            form.ScriuInStream();
        }
        form.tr1->SetPosition((page + 500000) % 1000000);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        form.Undo1Click(nullptr);
        const auto t1 = Clock::now();
        form.Redo1Click(nullptr);
        const auto t2 = Clock::now();
        form.CitescDinStream();
        const auto t3 = Clock::now();
        undoSeconds += Seconds(t0, t1);
        redoSeconds += Seconds(t1, t2);
        redrawSeconds += Seconds(t2, t3);
        ++n;
        state.PauseTiming();
        form.Undo1Click(nullptr); // the next round writes its own step
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const auto count = static_cast<double>(state.iterations());
    state.counters["undo_us"] = 1e6 * undoSeconds / count;
    state.counters["redo_us"] = 1e6 * redoSeconds / count;
    state.counters["redraw_only_us"] = 1e6 * redrawSeconds / count;
    state.counters["undo_to_redraw_ratio"] = undoSeconds / redrawSeconds;
    state.SetLabel("goal: undo_us < 50");
    std::remove(path.c_str());
}
BENCHMARK(BM_UndoOneStep)->Unit(benchmark::kMicrosecond);

// A million edits, spread over distinct offsets (range 0) or within one page (range 1), undone
// and redone in the document the editor runs on, against the same bytes stored straight into a
// buffer of the image's size.
// An edit at a distinct offset costs at most 60 plain stores; one within a page, where the earlier
// table took 31.6 ns (about 20 plain stores), at most 1.2 times that ratio.
constexpr double kSpreadEditGoal = 60;
constexpr double kPageEditGoal = 1.2 * 20;

void BM_MillionEdits(benchmark::State& state) {
    constexpr int64_t kEdits = 1000000;
    constexpr int64_t kImage = 64 << 20;
    const int64_t spread = state.range(0) == 0 ? kImage : 285;
    auto offsetOf = [spread](int64_t i) { return (i * 64 + i / (kImage / 64)) % spread; };
    for (auto _ : state) {
        std::vector<uint8_t> plain(static_cast<size_t>(kImage));
        const auto t0 = Clock::now();
        for (int64_t i = 0; i < kEdits; ++i)
            plain[static_cast<size_t>(offsetOf(i))] = static_cast<uint8_t>(i | 1);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(plain.data());
        std::fill(plain.begin(), plain.end(), 0);
        PieceTable document(std::make_shared<MemorySource>(plain));
        plain = {};
        const int64_t before = CurrentMemory();
        const auto t2 = Clock::now();
        for (int64_t i = 0; i < kEdits; ++i) {
            const auto byte = static_cast<uint8_t>(i | 1);
            document.Replace({offsetOf(i), 1}, {&byte, 1});
        }
        const auto t3 = Clock::now();
        const int64_t after = CurrentMemory();
        while (document.CanUndo())
            document.Undo();
        const auto t4 = Clock::now();
        while (document.CanRedo())
            document.Redo();
        const auto t5 = Clock::now();
        const double plainSeconds = Seconds(t0, t1);
        state.counters["edit_ns"] = 1e9 * Seconds(t2, t3) / kEdits;
        state.counters["undo_ns"] = 1e9 * Seconds(t3, t4) / kEdits;
        state.counters["redo_ns"] = 1e9 * Seconds(t4, t5) / kEdits;
        state.counters["edit_to_plain_store_ratio"] = Seconds(t2, t3) / plainSeconds;
        // The history and the marks together: the document does not tell them apart.
        state.counters["resident_bytes_per_step"] = static_cast<double>(after - before) / kEdits;
        const double ratio = Seconds(t2, t3) / plainSeconds;
        const double most = state.range(0) == 0 ? kSpreadEditGoal : kPageEditGoal;
        state.SetLabel(GoalLabel(
            "edit <= " + std::to_string(static_cast<int>(most)) + "x a plain store", ratio, most));
    }
}
BENCHMARK(BM_MillionEdits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
