// The inspector's update after a cursor move, against the move itself; and the checksums of 1 GiB
// behind the window (SHA-256 with the other four), against sha256sum over the same file, with the
// longest stretch the event loop goes without running; all in the same run.
#include "BenchFiles.h"
#include "EventLoopGap.h"
#include "SilentHost.h"
#include "platform/qt/FormWindow.h"

#include "editor/Form1.h"
#include "editor/SideWindowCommands.h"
#include "inspect/ChecksumsForm.h"
#include "inspect/InspectorForm.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A small file of varied bytes, the cursor's moves all on its first page.
std::string SmallFile() {
    // The lambda runs on the first call only, so the open and the later remove get the same path
    // and the file is written once.
    static const std::string path = [] {
        // mkstemp fills in the XXXXXX in place, so the name must be a writable string.
        std::string name = "/tmp/orlimo-bench-inspector-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0)
            close(fd);
        std::ofstream out(name, std::ios::binary);
        // 37 * 256 is a multiple of 256, so i * 37 alone would repeat every 256 bytes; i >> 3
        // shifts each such block by 32, giving 0 at offset 0 and 32 at offset 256.
        for (int i = 0; i < 4096; ++i)
            out.put(static_cast<char>(i * 37 + (i >> 3)));
        return name;
    }();
    return path;
}

void BM_InspectorUpdateAfterACursorMove(benchmark::State& state) {
    SilentHost host;
    TForm1 editor(nullptr);
    WindowOf(editor).show();
    editor.OpenPath(TFilePath::FromNative(SmallFile()));
    TInspectorForm inspector(nullptr);
    inspector.Attach(editor);
    inspector.ShowInspector();
    constexpr int kMoves = 2000;
    // The moves alone, with no inspector following.
    const auto Moves = [&editor] {
        // Columns run 1 to 19 and rows 1 to 15, so i = 19 goes to column 1 of row 2, and i = 285
        // is back at the first cell. Consecutive moves never name the same cell, even from one
        // round to the next.
        for (int i = 0; i < kMoves; ++i)
            (void)editor.Grid->SelectCell(1 + i % 19, 1 + (i / 19) % 15);
    };
    double follow = 0;
    double moves = 0;
    double movesFollowed = 0;
    for (auto _ : state) {
        // Detached first, since the round before left the inspector attached and its work would
        // count as the move's own.
        editor.SideWindows().SetInspector(nullptr, nullptr);
        auto started = Clock::now();
        Moves();
        moves += Since(started);
        inspector.Attach(editor);
        started = Clock::now();
        Moves();
        movesFollowed += Since(started);
        // Follow is called directly here, with no grid move in the time; the offsets, 0 to 1999,
        // stay inside the 4096 bytes.
        started = Clock::now();
        for (int i = 0; i < kMoves; ++i)
            inspector.Follow(i % 4000);
        follow += Since(started);
    }
    // Five iterations of 2000 moves make n 10000, so 0.1 s in all is shown as 10 us.
    const double n = static_cast<double>(state.iterations()) * kMoves;
    state.counters["update_us"] = 1e6 * follow / n;
    state.counters["move_us"] = 1e6 * moves / n;
    state.counters["move_followed_us"] = 1e6 * movesFollowed / n;
    state.counters["followed_to_move"] = movesFollowed / moves;
    std::remove(SmallFile().c_str());
    state.SetLabel("goal: update < 20 us");
}
BENCHMARK(BM_InspectorUpdateAfterACursorMove)->Unit(benchmark::kMillisecond)->Iterations(5);

double TimedSha256sum(const std::string& path) {
    const auto started = Clock::now();
    const std::string command = "sha256sum '" + path + "' > /dev/null";
    // A negative time stands for failure, which the caller must test before summing.
    if (std::system(command.c_str()) != 0)
        return -1;
    return Since(started);
}

void BM_ChecksumsOfHugeFileBehindTheWindow(benchmark::State& state) {
    SilentHost host;
    TForm1 editor(nullptr);
    editor.OpenPath(TFilePath::FromNative(HugeFile()));
    // The open can go on after OpenPath returns, so the loop runs until the editor is idle.
    EventLoopGap().RunUntil([&] { return !editor.Busy(); });
    TChecksumsForm sums(nullptr);
    sums.Attach(editor);
    double ours = 0, theirs = 0, gap = 0;
    for (auto _ : state) {
        const double baseline = TimedSha256sum(HugeFile());
        if (baseline < 0) {
            state.SkipWithError("sha256sum failed");
            return;
        }
        theirs += baseline;
        // Emptied so that the sum of an earlier iteration cannot pass the length check below.
        sums.Values[5]->SetText("");
        EventLoopGap loop;
        // Started before the click, so work done inside the handler counts too.
        const auto started = Clock::now();
        editor.Checksums1->Click();
        gap = std::max(gap, loop.RunUntil([&] { return !editor.Busy(); }));
        ours += Since(started);
        // A SHA-256 is 32 bytes, 64 hex digits.
        if (sums.Values[5]->Text().size() != 64)
            state.SkipWithError("no SHA-256 shown");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["sums_s"] = ours / n;
    state.counters["sha256sum_s"] = theirs / n;
    // Above one is faster than sha256sum: 4 s against our 5 s gives 0.8, short of the goal.
    state.counters["speed_to_sha256sum"] = theirs / ours;
    state.counters["longest_gap_ms"] = gap;
    state.SetLabel("goal: speed >= 0.9, gap < 50 ms");
}
BENCHMARK(BM_ChecksumsOfHugeFileBehindTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
