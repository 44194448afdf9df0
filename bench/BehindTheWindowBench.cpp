// Opening, saving and searching 1 GiB with the window live: the time to the first page and the
// whole load against malloc+read of the same file, the save against write+fsync, and the longest
// stretch the event loop goes without running during each, all in the same run.
#include "BenchFiles.h"
#include "EventLoopGap.h"
#include "GoalLabel.h"
#include "SilentHost.h"

#include "document/MemorySource.h"
#include "editor/Form1.h"
#include "find/ForwardSearch.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/TrackBar.h"
#include "search/FindBytesForm.h"
#include "search/Form2.h"
#include "storage/BackgroundLimits.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimedRead(const std::string& path) {
    const auto started = Clock::now();
    PlainRead(path);
    return Since(started);
}

// PlainWrite ends with an fsync, so this time includes bringing the bytes to the disk and not just
// handing them to the kernel.
double TimedWrite(const std::string& path, const uint8_t* data, int64_t size) {
    const auto started = Clock::now();
    PlainWrite(path, data, size);
    return Since(started);
}

void BM_OpenHugeFileBehindThePage(benchmark::State& state) {
    SilentHost host;
    const TFilePath path = TFilePath::FromNative(HugeFile());
    // An untimed read first, so that the file exists and its pages are likely cached; otherwise
    // the first timed round alone would pay for that.
    PlainRead(HugeFile());
    double read = 0, firstPage = 0, whole = 0, gap = 0;
    // One window for all rounds, so that each open also lets the previous 1 GiB image go.
    TForm1 editor(nullptr);
    // Flipped at the top of each round: rounds 1 and 3 read before the open, rounds 2 and 4 after
    // it, so neither side gains steadily from what the other leaves in the caches.
    bool readFirst = false;
    for (auto _ : state) {
        readFirst = !readFirst;
        if (readFirst)
            read += TimedRead(HugeFile());
        EventLoopGap loop;
        const auto started = Clock::now();
        editor.OpenPath(path);
        // OpenPath may return while the load is still going on, so the time up to here counts as
        // the first page's. started is not reset: whole covers this stretch too.
        firstPage += Since(started);
        gap = std::max(gap, loop.RunUntil([&] { return !editor.Busy(); }));
        whole += Since(started);
        if (!readFirst)
            read += TimedRead(HugeFile());
        // Checked once the window is no longer busy: an open that failed would be quick and would
        // pass for a very good time.
        if (editor.State().FileImage().Size() != kHugeSize)
            state.SkipWithError("the file did not open");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["first_page_ms"] = 1000 * firstPage / n;
    state.counters["first_page_to_read"] = firstPage / read;
    state.counters["load_to_read"] = whole / read;
    state.counters["read_ms"] = 1000 * read / n;
    state.counters["longest_gap_ms"] = gap;
    state.SetLabel("goal: first page <= 0.05 and < 20 ms, load <= 1.05, gap < 50 ms");
}
// Four rounds give two of each order; an odd count would tilt the comparison towards one of them.
BENCHMARK(BM_OpenHugeFileBehindThePage)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SaveHugeImageBehindTheWindow(benchmark::State& state) {
    SilentHost host;
    TForm1 editor(nullptr);
    editor.OpenPath(TFilePath::FromNative(HugeFile()));
    EventLoopGap().RunUntil([&] { return !editor.Busy(); });
    // The bytes read from disk, which the unchanged image shows in place.
    const MemorySource& image = *editor.State().File->Loaded();
    const std::string plain = HugeFile() + ".plain";
    const std::string saved = HugeFile() + ".saved";
    // Gives the session the .saved path in place of the one it was opened from, so that Sve1Click
    // writes there and HugeFile, which the other benchmarks share, keeps its bytes.
    editor.State().File->Opened(TFilePath::FromNative(saved), FileIdentity{}, FileIdentity{});
    double write = 0, save = 0, gap = 0;
    bool saveFirst = false;
    for (auto _ : state) {
        // Both targets go before each round, so that the plain write and the save each start
        // without an old 1 GiB file to replace.
        std::remove(plain.c_str());
        std::remove(saved.c_str());
        saveFirst = !saveFirst;
        for (int turn = 0; turn < 2; ++turn) {
            // Picks this turn's work. With saveFirst true, turn 0 gives true != true and the save
            // runs, then turn 1 gives false != true and the plain write runs; with saveFirst false
            // the two swap.
            if ((turn == 0) != saveFirst) {
                write += TimedWrite(plain, image.Memory(), image.Size());
                continue;
            }
            EventLoopGap loop;
            const auto started = Clock::now();
            editor.Sve1Click(nullptr);
            gap = std::max(gap, loop.RunUntil([&] { return !editor.Busy(); }));
            save += Since(started);
        }
    }
    std::remove(plain.c_str());
    std::remove(saved.c_str());
    // No message is expected in the whole run, the opening included; one means that the window had
    // something to report, and the times are then not those of a plain save.
    if (host.messages != 0)
        state.SkipWithError("the save failed");
    state.counters["save_to_write"] = save / write;
    state.counters["write_ms"] = 1000 * write / static_cast<double>(state.iterations());
    state.counters["longest_gap_ms"] = gap;
    state.SetLabel(GoalLabel("save <= 1.1x the write", save / write, 1.1, "gap < 50 ms"));
}
BENCHMARK(BM_SaveHugeImageBehindTheWindow)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SearchHugeImageBehindTheWindow(benchmark::State& state) {
    SilentHost host;
    TForm1 editor(nullptr);
    TForm2 dialog(nullptr);
    dialog.Attach(editor);
    editor.OpenPath(TFilePath::FromNative(HugeFile()));
    EventLoopGap().RunUntil([&] { return !editor.Busy(); });
    // The bytes read from disk, which the unchanged image shows in place.
    const MemorySource& image = *editor.State().File->Loaded();
    // Eighteen bytes that the pseudo-random file practically cannot contain, so that both memmem
    // and the dialog have to go through the whole image.
    const std::string missing = "Orlimo#search#text";
    dialog.s1->SetText(missing);
    double find = 0, memmemTime = 0, gap = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        benchmark::DoNotOptimize(memmem(image.Memory(), static_cast<size_t>(image.Size()),
                                        missing.data(), missing.size()));
        memmemTime += Since(started);
        EventLoopGap loop;
        started = Clock::now();
        dialog.Button1Click(dialog.Button1);
        // The search counts as over when Button1 is enabled again. started was set before the
        // click, so find holds the click itself and the work that follows it.
        gap = std::max(gap, loop.RunUntil([&] { return dialog.Button1->Enabled(); }));
        find += Since(started);
    }
    // Exactly one message per round is expected, the one for a search that found nothing; any
    // other count means that something else was timed.
    if (host.messages != state.iterations())
        state.SkipWithError("the search did not miss");
    // Below this the search runs inside the click: how long that may take, on this data and on
    // data where every offset is a candidate.
    const int64_t limit = BackgroundLimits().searchInOneGo;
    const std::span<const uint8_t> first(image.Memory(), static_cast<size_t>(limit));
    auto started = Clock::now();
    benchmark::DoNotOptimize(FindForward(first, 0, missing));
    state.counters["one_go_limit_MiB"] = static_cast<double>(limit >> 20);
    state.counters["one_go_ms"] = 1000 * Since(started);
    const std::vector<uint8_t> same(static_cast<size_t>(limit), 'a');
    // At nearly every offset 200 bytes agree before the 201st, the b, fails, so a plain
    // left-to-right comparison would take about 200 steps per byte.
    const std::string worst = std::string(200, 'a') + "b";
    started = Clock::now();
    benchmark::DoNotOptimize(FindForward(same, 0, worst));
    state.counters["one_go_worst_ms"] = 1000 * Since(started);
    state.counters["vs_memmem"] = find / memmemTime;
    state.counters["longest_gap_ms"] = gap;
    state.SetLabel("goal: gap < 50 ms");
}
BENCHMARK(BM_SearchHugeImageBehindTheWindow)->Unit(benchmark::kMillisecond)->Iterations(4);

// Find Bytes forward (a pattern with a wildcard) and Find Previous back from the last page, both
// missing over the whole image, behind the window.
void BM_FindBytesHugeImageBehindTheWindow(benchmark::State& state) {
    SilentHost host;
    TForm1 editor(nullptr);
    TFindBytesForm dialog(nullptr);
    dialog.Attach(editor);
    editor.OpenPath(TFilePath::FromNative(HugeFile()));
    EventLoopGap().RunUntil([&] { return !editor.Busy(); });
    // The bytes read from disk, which the unchanged image shows in place.
    const MemorySource& image = *editor.State().File->Loaded();
    const std::string missing = "Orlimo#search#text";
    // The bytes of missing in hexadecimal, with the i (69) replaced by a wildcard, so that the
    // memmem baseline looks for a text of the same length.
    dialog.Pattern1->SetText("4F 72 6C ?? 6D 6F 23 73 65 61 72 63 68 23 74 65 78 74");
    double next = 0, previous = 0, memmemTime = 0, gap = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        benchmark::DoNotOptimize(memmem(image.Memory(), static_cast<size_t>(image.Size()),
                                        missing.data(), missing.size()));
        memmemTime += Since(started);
        editor.tr1->SetPosition(0);
        EventLoopGap forward;
        started = Clock::now();
        dialog.Next1Click(dialog.Next1);
        gap = std::max(gap, forward.RunUntil([&] { return dialog.Next1->Enabled(); }));
        next += Since(started);
        // The backward search has to begin at the far end to cover the image, just as the forward
        // one began at position 0.
        editor.tr1->SetPosition(editor.tr1->Max());
        EventLoopGap backward;
        started = Clock::now();
        // The menu item is handed no pattern here; the only one this benchmark sets is Pattern1's,
        // sought just before. The end is read from the editor's Busy, not from the dialog's
        // button.
        editor.FindPrevious1->Click();
        gap = std::max(gap, backward.RunUntil([&] { return !editor.Busy(); }));
        previous += Since(started);
    }
    if (host.messages != 2 * state.iterations())
        state.SkipWithError("the searches did not miss");
    state.counters["next_vs_memmem"] = next / memmemTime;
    state.counters["previous_vs_memmem"] = previous / memmemTime;
    state.counters["longest_gap_ms"] = gap;
    state.SetLabel("goal: gap < 50 ms");
}
BENCHMARK(BM_FindBytesHugeImageBehindTheWindow)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
