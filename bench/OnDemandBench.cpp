// A file far larger than memory, read from disk as needed: the Open of a 64 GiB file (its first
// page, and the memory over the idle window after it), a page anywhere in it, and a search of a
// 16 GiB one for a text that is not there against a plain sequential read of the same file in the
// same run. The sparse files' bytes come from the page cache, not the disk, so the search's figure
// over one is the processor's cost; the written file's, read from the disk, the one a user meets.
// ORLIMO_BENCH_DIVIDE=N divides every size by N for a quick run.
#include "BenchFiles.h"
#include "EventLoopGap.h"
#include "GoalLabel.h"
#include "SilentHost.h"
#include "platform/qt/FormWindow.h"

#include "editor/Form1.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/TrackBar.h"
#include "search/Form2.h"
#include "storage/OpenLimit.h"

#include <benchmark/benchmark.h>

#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t Divided(int64_t size) {
    const char* divide = std::getenv("ORLIMO_BENCH_DIVIDE");
    const int64_t by = divide ? std::max<int64_t>(std::atoll(divide), 1) : 1;
    return std::max<int64_t>(size / by, int64_t{1} << 20);
}

// A sparse file of size bytes with a few written ones at its start and end, removed at exit.
struct SparseFile {
    explicit SparseFile(int64_t size) : size(size) {
        const int fd = mkstemp(path.data());
        const char mark[] = "Orlimo";
        if (fd < 0 || ftruncate(fd, size) != 0 || pwrite(fd, mark, 6, 0) != 6 ||
            pwrite(fd, mark, 6, size - 6) != 6)
            std::abort();
        close(fd);
    }
    ~SparseFile() { std::remove(path.c_str()); }
    std::string path = "/tmp/orlimo-bench-sparse-XXXXXX";
    int64_t size;
};

// The file is read on demand whatever the memory free, as one larger than a quarter of it is.
struct OnDemandOpen {
    explicit OnDemandOpen(int64_t size) {
        if (size <= InMemoryOpenLimit())
            SetInMemoryOpenLimit(0);
    }
    ~OnDemandOpen() { SetInMemoryOpenLimit(std::nullopt); }
};

double Ms(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void BM_OpenOnDemand64GiB(benchmark::State& state) {
    const SparseFile file(Divided(int64_t{64} << 30));
    const OnDemandOpen onDemand(file.size);
    const TFilePath path = TFilePath::FromNative(file.path);
    SilentHost host;
    double openMs = 0;
    double worstOpenMs = 0;
    for (auto _ : state) {
        auto editor = std::make_unique<TForm1>(nullptr);
        const auto t0 = Clock::now();
        editor->OpenPath(path); // the first page is drawn before it returns
        const double ms = Ms(Clock::now() - t0);
        if (editor->State().FileImage().Size() != file.size || editor->Busy())
            state.SkipWithError("the file did not open on demand");
        openMs += ms;
        worstOpenMs = std::max(worstOpenMs, ms);
    }

    // The memory of one open, over the window's own, while the window idles a second.
    TForm1 editor(nullptr);
    WindowOf(editor).show();
    QTest::qWait(200);
    const int64_t before = CurrentMemory();
    ResetPeakMemory();
    editor.OpenPath(path);
    QTest::qWait(1000);
    const int64_t peak = PeakMemory();
    const int64_t idle = CurrentMemory();

    // Pages anywhere: the last one (Ctrl+End), then offsets spread over the whole file (Go to).
    std::mt19937_64 random(7);
    std::vector<int64_t> starts{file.size - 1};
    for (int i = 0; i < 200; ++i)
        starts.push_back(static_cast<int64_t>(random() % static_cast<uint64_t>(file.size)));
    double pageMs = 0;
    double worstPageMs = 0;
    for (const int64_t start : starts) {
        const auto t0 = Clock::now();
        editor.tr1->SetPosition(start);
        const double ms = Ms(Clock::now() - t0);
        pageMs += ms;
        worstPageMs = std::max(worstPageMs, ms);
    }
    const int64_t afterPages = CurrentMemory();
    if (host.messages != 0)
        state.SkipWithError("a message was shown");

    state.counters["file_GiB"] = static_cast<double>(file.size) / (int64_t{1} << 30);
    state.counters["first_page_ms"] = openMs / static_cast<double>(state.iterations());
    state.counters["first_page_worst_ms"] = worstOpenMs;
    state.counters["idle_rss_over_window_MiB"] =
        static_cast<double>(peak - before) / (int64_t{1} << 20);
    state.counters["idle_rss_MiB"] = static_cast<double>(idle) / (int64_t{1} << 20);
    state.counters["rss_after_pages_over_window_MiB"] =
        static_cast<double>(afterPages - before) / (int64_t{1} << 20);
    state.counters["page_anywhere_ms"] = pageMs / static_cast<double>(starts.size());
    state.counters["page_anywhere_worst_ms"] = worstPageMs;
    state.SetLabel("goal: first page < 20 ms, idle RSS < 64 MiB, a page anywhere < 5 ms");
}
BENCHMARK(BM_OpenOnDemand64GiB)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a plain program does to read a file once from start to end: read() into one buffer, of
// the size the search reads at a time.
void SequentialRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(size_t{2} << 20);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
}

// Lets the file's pages go from the page cache, so that the next read of it is from the disk.
void Uncache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// A file of size bytes written to the disk, none of them '#', removed at exit.
struct WrittenFile {
    explicit WrittenFile(int64_t size) : size(size) {
        const int fd = mkstemp(path.data());
        std::vector<uint64_t> chunk(size_t{1} << 17);
        uint64_t state = 0x9E3779B97F4A7C15u;
        for (int64_t done = 0; done < size;) {
            for (uint64_t& word : chunk) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state & 0x7F7F7F7F7F7F7F7Fu & ~0x0101010101010101u; // no '#' (0x23)
            }
            const auto count = static_cast<size_t>(
                std::min<int64_t>(size - done, static_cast<int64_t>(chunk.size() * 8)));
            if (write(fd, chunk.data(), count) != static_cast<ssize_t>(count))
                std::abort();
            done += static_cast<int64_t>(count);
        }
        fsync(fd);
        close(fd);
    }
    ~WrittenFile() { std::remove(path.c_str()); }
    std::string path = "/tmp/orlimo-bench-written-XXXXXX";
    int64_t size;
};

// Another program's work on the disk while it runs: passes over a file of its own, read from the
// disk one after another, or written over and synced a few MiB at a time.
class DiskLoad {
public:
    DiskLoad(int64_t size, bool writes)
        : file_(size), thread_([this, writes] { writes ? Write() : Read(); }) {}
    ~DiskLoad() {
        stop_.store(true);
        thread_.join();
    }
    DiskLoad(const DiskLoad&) = delete;
    DiskLoad& operator=(const DiskLoad&) = delete;

private:
    void Read() {
        while (!stop_.load()) {
            Uncache(file_.path);
            const int fd = open(file_.path.c_str(), O_RDONLY);
            std::vector<char> buffer(size_t{1} << 20);
            while (!stop_.load() && read(fd, buffer.data(), buffer.size()) > 0) {
            }
            close(fd);
        }
    }
    void Write() {
        const int fd = open(file_.path.c_str(), O_WRONLY);
        std::vector<char> buffer(size_t{1} << 20, 'w');
        for (int64_t at = 0; !stop_.load(); at = (at + 1) % (file_.size >> 20)) {
            (void)!pwrite(fd, buffer.data(), buffer.size(), at << 20);
            if (at % 8 == 7)
                fdatasync(fd);
        }
        close(fd);
    }

    WrittenFile file_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Find over the whole file against a plain read of it, by turns; cold: both from the disk.
void SearchAgainstRead(benchmark::State& state, const std::string& path, int64_t size, bool cold,
                       const char* more = nullptr) {
    const OnDemandOpen onDemand(size);
    SilentHost host;
    TForm1 editor(nullptr);
    TForm2 dialog(nullptr);
    dialog.Attach(editor);
    editor.OpenPath(TFilePath::FromNative(path));
    dialog.s1->SetText("Orlimo#search");
    if (!cold)
        SequentialRead(path);
    const auto timed = [&](const std::function<void()>& work) {
        if (cold)
            Uncache(path);
        const auto started = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - started).count();
    };
    const auto read = [&] { SequentialRead(path); };
    // Behind the window: the search ends when the button is enabled again.
    const auto search = [&] {
        dialog.Button1Click(dialog.Button1);
        EventLoopGap().RunUntil([&] { return dialog.Button1->Enabled(); });
    };
    double readSeconds = 0;
    double searchSeconds = 0;
    bool readFirst = true;
    // By turns which goes first, so that neither gains by what the other left in the page cache.
    for (auto _ : state) {
        if (readFirst) {
            readSeconds += timed(read);
            searchSeconds += timed(search);
        } else {
            searchSeconds += timed(search);
            readSeconds += timed(read);
        }
        readFirst = !readFirst;
    }
    if (host.messages != state.iterations())
        state.SkipWithError("the search did not miss");
    state.counters["file_GiB"] = static_cast<double>(size) / (int64_t{1} << 30);
    state.counters["read_s"] = readSeconds / static_cast<double>(state.iterations());
    state.counters["search_s"] = searchSeconds / static_cast<double>(state.iterations());
    state.counters["search_to_read_ratio"] = searchSeconds / readSeconds;
    state.SetLabel(GoalLabel("search <= 1.2x a read of the file", searchSeconds / readSeconds, 1.2,
                             more   ? more
                             : cold ? "written, read from the disk"
                                    : "sparse, from the page cache"));
}

// From the page cache: the processor, not the disk, is the limit, for the search and the read.
void BM_SearchMissOnDemand16GiB(benchmark::State& state) {
    const SparseFile file(Divided(int64_t{16} << 30));
    SearchAgainstRead(state, file.path, file.size, false);
}
BENCHMARK(BM_SearchMissOnDemand16GiB)->Unit(benchmark::kMillisecond)->Iterations(2);

// From the disk, the file's pages let go before each pass.
void BM_SearchMissOnDemandFromDisk16GiB(benchmark::State& state) {
    const WrittenFile file(Divided(int64_t{16} << 30));
    SearchAgainstRead(state, file.path, file.size, true);
}
BENCHMARK(BM_SearchMissOnDemandFromDisk16GiB)->Unit(benchmark::kMillisecond)->Iterations(2);

// From the disk while another program reads a file of its own from it, for the search and for the
// read alike.
void BM_SearchMissOnDemandFromBusyDisk16GiB(benchmark::State& state) {
    const WrittenFile file(Divided(int64_t{16} << 30));
    const DiskLoad load(Divided(int64_t{4} << 30), state.range(0) == 1);
    SearchAgainstRead(state, file.path, file.size, true,
                      state.range(0) == 1 ? "read from a disk another program writes"
                                          : "read from a disk another program reads");
}
BENCHMARK(BM_SearchMissOnDemandFromBusyDisk16GiB)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A sparse file (its holes need no disk) while another program writes the disk.
void BM_SearchMissOnDemandSparseBusyDisk16GiB(benchmark::State& state) {
    const SparseFile file(Divided(int64_t{16} << 30));
    const DiskLoad load(Divided(int64_t{4} << 30), true);
    SearchAgainstRead(state, file.path, file.size, true, "sparse, while another program writes");
}
BENCHMARK(BM_SearchMissOnDemandSparseBusyDisk16GiB)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
