// The Compare window comparing the open 1 GiB file with a copy of it with an edit at every
// eighth of its length: the longest stretch the event loop goes without running meanwhile, and
// how much later the window lists the first difference than the same comparison run on its own
// finds it, in the same run.
#include "BenchFiles.h"
#include "EventLoopGap.h"
#include "GoalLabel.h"
#include "SilentHost.h"

#include "compare/ComparedFile.h"
#include "compare/Comparison.h"
#include "diffview/CompareForm.h"
#include "document/Document.h"
#include "editor/Form1.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// A copy of path with a byte changed at each eighth of its size, removed at exit.
struct EditedCopy {
    explicit EditedCopy(const std::string& from) {
        const int in = open(from.c_str(), O_RDONLY);
        const int out = mkstemp(path.data());
        const off_t size = lseek(in, 0, SEEK_END);
        off_t offset = 0;
        while (offset < size)
            if (copy_file_range(in, &offset, out, nullptr, static_cast<size_t>(size - offset), 0) <=
                0)
                break;
        for (int eighth = 1; eighth < 8; ++eighth) {
            const off_t at = size / 8 * eighth;
            unsigned char byte = 0;
            (void)!pread(out, &byte, 1, at);
            byte = static_cast<unsigned char>(byte ^ 0xFF);
            (void)!pwrite(out, &byte, 1, at);
        }
        close(in);
        close(out);
    }
    ~EditedCopy() { std::remove(path.c_str()); }
    std::string path = "/tmp/orlimo-bench-compare-copy-XXXXXX";
};

void BM_CompareWindowStaysLive(benchmark::State& state) {
    SilentHost host;
    const EditedCopy copy(HugeFile());
    TForm1 editor(nullptr);
    TCompareForm window(nullptr);
    window.Attach(editor);
    editor.OpenPath(TFilePath::FromNative(HugeFile()));
    EventLoopGap().RunUntil([&] { return !editor.Busy(); });
    double gap = 0;
    double lateMs = 0;
    size_t found = 0;
    for (auto _ : state) {
        // The comparison on its own: when it finds the first difference.
        const ComparedFile other = OpenComparedFile(TFilePath::FromNative(copy.path));
        QElapsedTimer alone;
        alone.start();
        double aloneMs = -1;
        CompareEvents events;
        events.found = [&](const Difference&) {
            if (aloneMs < 0)
                aloneMs = static_cast<double>(alone.nsecsElapsed()) / 1e6;
        };
        const std::atomic<bool> stopped{false};
        CompareDocuments(editor.State().FileImage().Doc(), *other.document, {}, events, stopped);
        // The same in the window, the event loop watched.
        EventLoopGap loop;
        QElapsedTimer shown;
        shown.start();
        window.CompareWith(TFilePath::FromNative(copy.path));
        double shownMs = -1;
        gap = std::max(gap, loop.RunUntil([&] {
            if (shownMs < 0 && !window.Differences().empty())
                shownMs = static_cast<double>(shown.nsecsElapsed()) / 1e6;
            return !window.Comparing();
        }));
        lateMs = std::max(lateMs, shownMs - aloneMs);
        found = window.Differences().size();
    }
    state.counters["longest_gap_ms"] = gap;
    state.counters["first_shown_later_ms"] = lateMs;
    state.counters["differences"] = static_cast<double>(found);
    state.SetLabel(
        GoalLabel("longest event-loop gap while comparing (ms) at most 50", gap, 50) + "; " +
        GoalLabel("first difference shown after it is found (ms) at most 50", lateMs, 50) +
        (found == 7 ? "; the seven differences: met" : "; the seven differences: MISSED"));
}
BENCHMARK(BM_CompareWindowStaysLive)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
