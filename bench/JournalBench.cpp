// A typed cell written back with the recovery journal on, against the same write-back in a
// window whose journal is off, in the same run: the journal's write() is all that typing pays.
#include "BenchImage.h"
#include "editor/Form1.h"

#include "bench/SilentHost.h"
#include "platform/StringGrid.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

void BM_CellWriteBackJournaled(benchmark::State& state) {
    SilentHost host;
    QTemporaryDir folder;
    const std::string file = folder.filePath("data.bin").toStdString();
    std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'x');
    const std::string privateState = folder.filePath("private").toStdString();
    // A state folder that others may enter is refused: that window keeps no journal.
    const std::string openState = folder.filePath("open").toStdString();
    mkdir(openState.c_str(), 0700);
    mkdir((openState + "/orlimo").c_str(), 0755);
    chmod((openState + "/orlimo").c_str(), 0755);

    const char* kept = std::getenv("XDG_STATE_HOME");
    const std::string previous = kept ? kept : "";
    TForm1 journaled(nullptr);
    TForm1 plain(nullptr);
    journaled.OpenPath(TFilePath::FromNative(file));
    plain.OpenPath(TFilePath::FromNative(file));
    setenv("XDG_STATE_HOME", privateState.c_str(), 1);
    TimedWriteBack(journaled, 0);
    setenv("XDG_STATE_HOME", openState.c_str(), 1);
    TimedWriteBack(plain, 0);

    double journaledSeconds = 0;
    double plainSeconds = 0;
    int n = 1;
    for (auto _ : state) {
        journaledSeconds += TimedWriteBack(journaled, n);
        plainSeconds += TimedWriteBack(plain, n);
        ++n;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    setenv("XDG_STATE_HOME", previous.c_str(), 1);
    const auto count = static_cast<double>(state.iterations());
    state.counters["journaled_us"] = 1e6 * journaledSeconds / count;
    state.counters["plain_us"] = 1e6 * plainSeconds / count;
    state.counters["journaled_to_plain_ratio"] = journaledSeconds / plainSeconds;
    state.SetLabel("goal: journaled_to_plain_ratio <= 1.1");
}
BENCHMARK(BM_CellWriteBackJournaled)->Unit(benchmark::kMicrosecond);

} // namespace
