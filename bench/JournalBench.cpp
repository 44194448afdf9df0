// A typed cell written back with the recovery journal on, against the same write-back in a
// window whose journal is off, in the same run: the journal's copy is all that typing pays. And a
// paste of 64 MiB into a file whose changes are journaled, the window live; and the same for an
// Insert Bytes of 64 MiB, its undo and redo, and the undo of a delete of it.
#include "BenchImage.h"
#include "EventLoopGap.h"
#include "editor/CopyFormats.h"
#include "editor/Form1.h"
#include "editor/PastedBytes.h"
#include "editor/SelectionCommands.h"
#include "session/FileSession.h"

#include "bench/SilentHost.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "recovery/RecoveryJournal.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

// The journals' folder for one benchmark, the one before it given back at its end.
class StateHome {
public:
    StateHome() {
        const char* kept = std::getenv("XDG_STATE_HOME");
        previous_ = kept ? kept : "";
    }
    ~StateHome() { setenv("XDG_STATE_HOME", previous_.c_str(), 1); }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    void Use(const std::string& folder) const { setenv("XDG_STATE_HOME", folder.c_str(), 1); }

private:
    std::string previous_;
};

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

    const StateHome stateHome;
    TForm1 journaled(nullptr);
    TForm1 plain(nullptr);
    journaled.OpenPath(TFilePath::FromNative(file));
    plain.OpenPath(TFilePath::FromNative(file));
    stateHome.Use(privateState);
    TimedWriteBack(journaled, 0);
    stateHome.Use(openState);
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
    const auto count = static_cast<double>(state.iterations());
    state.counters["journaled_us"] = 1e6 * journaledSeconds / count;
    state.counters["plain_us"] = 1e6 * plainSeconds / count;
    state.counters["journaled_to_plain_ratio"] = journaledSeconds / plainSeconds;
    state.SetLabel("goal: journaled_to_plain_ratio <= 1.1");
}
BENCHMARK(BM_CellWriteBackJournaled)->Unit(benchmark::kMicrosecond);

// Each paste lands in a fresh window on the file, so that every one starts a journal of its own;
// the time until the journal holds it on disk is beside the paste's own.
void BM_PasteBytes64MiBJournaled(benchmark::State& state) {
    constexpr int64_t kPasted = int64_t{64} << 20;
    SilentHost host;
    QTemporaryDir folder;
    const std::string file = folder.filePath("data.bin").toStdString();
    std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'x');
    const StateHome stateHome;
    stateHome.Use(folder.filePath("state").toStdString());
    const std::string text = FormatBytes(PatternBytes(kPasted), CopyFormat::Hex);
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    double paste = 0, durable = 0, gap = 0, work = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>(nullptr);
        form->OpenPath(TFilePath::FromNative(file));
        state.ResumeTiming();
        EventLoopGap loop;
        const auto started = Clock::now();
        form->PasteBytes1->Click();
        gap = std::max(gap, loop.RunUntil([&] { return !form->Busy(); }));
        work = std::max(work, loop.TakeLongestWork());
        paste += std::chrono::duration<double>(Clock::now() - started).count();
        FileSession& edited = *form->State().File;
        if (edited.Doc().Size() < kPasted || !edited.Journal())
            state.SkipWithError("the paste did not land in a journaled file");
        else
            edited.Journal()->Flush();
        durable += std::chrono::duration<double>(Clock::now() - started).count();
        state.PauseTiming();
        edited.DropJournal();
        form.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["paste_ms"] = 1000 * paste / n;
    state.counters["on_disk_ms"] = 1000 * durable / n;
    state.counters["longest_gap_ms"] = gap;
    state.counters["longest_gap_work_ms"] = work;
    state.SetLabel("goal: longest_gap_ms < 50");
}
BENCHMARK(BM_PasteBytes64MiBJournaled)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each insert lands in a fresh window on the file, and is undone and done again there: the redo
// puts the 64 MiB back, which the journal records, and so does the undo of a delete of them. The
// longest gap of each is its own counter.
void BM_InsertBytes64MiBJournaled(benchmark::State& state) {
    constexpr int64_t kInserted = int64_t{64} << 20;
    SilentHost host;
    QTemporaryDir folder;
    const std::string file = folder.filePath("data.bin").toStdString();
    std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'x');
    const StateHome stateHome;
    stateHome.Use(folder.filePath("state").toStdString());
    double insertGap = 0, undoGap = 0, redoGap = 0, restoreGap = 0, insert = 0, durable = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>(nullptr);
        form->OpenPath(TFilePath::FromNative(file));
        host.answers = {"0x4000000", "5A"}; // 64 MiB
        state.ResumeTiming();
        const auto started = Clock::now();
        {
            EventLoopGap loop;
            form->InsertBytes1->Click();
            insertGap = std::max(insertGap, loop.RunUntil([&] { return !form->Busy(); }));
        }
        insert += std::chrono::duration<double>(Clock::now() - started).count();
        FileSession& edited = *form->State().File;
        if (edited.Doc().Size() < kInserted || !edited.Journal()) {
            state.SkipWithError("the insert did not land in a journaled file");
            break;
        }
        {
            EventLoopGap loop;
            form->Undo1->Click();
            undoGap = std::max(undoGap, loop.TakeLongest());
        }
        {
            EventLoopGap loop;
            form->Redo1->Click();
            redoGap = std::max(redoGap, loop.TakeLongest());
        }
        if (edited.Doc().Size() < kInserted)
            state.SkipWithError("the redo did not put the bytes back");
        // Deleted again, the undo of the delete puts them back.
        form->Selections().ShowSelected({0, kInserted});
        form->Delete1->Click();
        {
            EventLoopGap loop;
            form->Undo1->Click();
            restoreGap = std::max(restoreGap, loop.TakeLongest());
        }
        if (edited.Doc().Size() < kInserted)
            state.SkipWithError("the undo of the delete did not put the bytes back");
        edited.Journal()->Flush();
        durable += std::chrono::duration<double>(Clock::now() - started).count();
        state.PauseTiming();
        edited.DropJournal();
        form.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["insert_ms"] = 1000 * insert / n;
    state.counters["all_on_disk_ms"] = 1000 * durable / n;
    state.counters["insert_gap_ms"] = insertGap;
    state.counters["undo_gap_ms"] = undoGap;
    state.counters["redo_gap_ms"] = redoGap;
    state.counters["undo_delete_gap_ms"] = restoreGap;
    state.SetLabel("goal: each gap_ms < 50");
}
BENCHMARK(BM_InsertBytes64MiBJournaled)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
