// `orlimo --diff` on two large files against the tools a user would reach for, each run as a
// process in the same run: two 2 GiB files differing by one inserted byte, one deleted 4 KiB run
// and 16 overwritten bytes against `xdelta3 -e`, with the memory over the idle process; and two
// 16 GiB files with 100 scattered edits of each kind against `cmp` of two identical ones (sparse
// files of random islands, so that the disk does not hold four of them). The differences printed
// must be exactly the edits made. ORLIMO_BENCH_DIVIDE=N divides every size by N.
#include "GoalLabel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int64_t Divided(int64_t size) {
    const char* divide = std::getenv("ORLIMO_BENCH_DIVIDE");
    const int64_t by = divide ? std::max<int64_t>(std::atoll(divide), 1) : 1;
    return std::max<int64_t>(size / by, int64_t{16} << 20);
}

struct Run {
    double seconds = 0;
    int64_t peakBytes = 0;
    int exitCode = -1;
    std::string out;
};

std::string ReadWhole(const char* path) {
    std::ifstream read(path);
    std::stringstream text;
    text << read.rdbuf();
    return text.str();
}

// Runs words as a process, its standard output into a file read back, its error discarded. Its
// peak memory is told by /usr/bin/time, a small process between: a child of this large one
// would take this one's peak as its own from the start.
Run RunProcess(const std::vector<std::string>& words) {
    char outPath[] = "/tmp/orlimo-bench-out-XXXXXX";
    char memoryPath[] = "/tmp/orlimo-bench-memory-XXXXXX";
    const int out = mkstemp(outPath);
    close(mkstemp(memoryPath));
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", memoryPath};
    timed.insert(timed.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (const std::string& word : timed)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run run;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    run.out = ReadWhole(outPath);
    // time writes a note before the figure when the command's status is not 0.
    const std::string memory = ReadWhole(memoryPath);
    const size_t lastLine = memory.find_last_of('\n', memory.size() > 1 ? memory.size() - 2 : 0);
    run.peakBytes =
        std::atoll(memory.c_str() + (lastLine == std::string::npos ? 0 : lastLine + 1)) * 1024;
    std::remove(outPath);
    std::remove(memoryPath);
    return run;
}

// A file removed at exit.
struct TempFile {
    TempFile() {
        const int fd = mkstemp(path.data());
        close(fd);
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::string path = "/tmp/orlimo-bench-compare-XXXXXX";
};

std::vector<char> RandomBytes(std::mt19937_64& random, size_t size) {
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; i += 8) {
        const uint64_t word = random();
        std::copy_n(reinterpret_cast<const char*>(&word), std::min<size_t>(8, size - i),
                    bytes.data() + i);
    }
    return bytes;
}

void WriteAt(int fd, int64_t at, const std::vector<char>& bytes) {
    if (pwrite(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size()))
        std::abort();
}

// One edit: at in the first file, removed bytes taken out and inserted put in.
struct Edit {
    int64_t at;
    int64_t removed;
    std::vector<char> inserted;
};

// Makes the edit the one way to tell it: the bytes about it such that it cannot be told a byte
// earlier or later (an insert whose last byte is the one before it, say).
void MakeUnambiguous(std::vector<char>& bytes, Edit& edit, size_t within) {
    const auto differ = [](char& byte, char other) {
        if (byte == other)
            byte = static_cast<char>(byte ^ 1);
    };
    std::vector<char>& in = edit.inserted;
    const auto removed = static_cast<size_t>(edit.removed);
    if (removed == 0) {
        differ(in.front(), bytes[within]);
        differ(in.back(), bytes[within - 1]);
    } else if (in.empty()) {
        differ(bytes[within + removed], bytes[within]);
        differ(bytes[within + removed - 1], bytes[within - 1]);
    } else {
        differ(bytes[within], in.front());
        differ(bytes[within + removed - 1], in.back());
    }
}

// Two files: islands islands of random bytes, each island bytes long (one island of the whole
// file when 0), in a sparse file of size bytes, and the same with edits made, each within one
// island and apart from the others; gives the lines --diff must print.
std::string MakePair(const std::string& first, const std::string& second, int64_t size,
                     int64_t islands, int64_t island, std::vector<Edit> edits, unsigned seed) {
    std::mt19937_64 random(seed);
    const int a = open(first.c_str(), O_WRONLY | O_TRUNC);
    const int b = open(second.c_str(), O_WRONLY | O_TRUNC);
    std::ostringstream lines;
    int64_t shift = 0;
    size_t next = 0;
    const int64_t step = island > 0 ? size / islands : size;
    const int64_t piece = int64_t{8} << 20;
    for (int64_t from = 0; from < islands * step; from += step) {
        const int64_t length = island > 0 ? island : size;
        const int64_t at = island > 0 ? from + step / 2 : 0;
        for (int64_t done = 0; done < length; done += piece) {
            std::vector<char> bytes =
                RandomBytes(random, static_cast<size_t>(std::min(piece, length - done)));
            const int64_t start = at + done;
            for (size_t i = next; i < edits.size() && edits[i].at < start + int64_t(bytes.size());
                 ++i)
                MakeUnambiguous(bytes, edits[i], static_cast<size_t>(edits[i].at - start));
            WriteAt(a, start, bytes);
            // The piece's bytes in the second file, with the edits that fall in it.
            std::vector<char> edited;
            int64_t copied = 0;
            while (next < edits.size() && edits[next].at < start + int64_t(bytes.size())) {
                const Edit& edit = edits[next];
                const int64_t within = edit.at - start;
                edited.insert(edited.end(), bytes.begin() + copied, bytes.begin() + within);
                const int64_t kept = within + edit.removed;
                edited.insert(edited.end(), edit.inserted.begin(), edit.inserted.end());
                const int64_t inserted = static_cast<int64_t>(edit.inserted.size());
                lines << (edit.removed > 0 && inserted > 0 ? "changed"
                          : edit.removed > 0               ? "deleted"
                                                           : "inserted")
                      << ' ' << edit.at << ' ' << edit.removed << ' ' << edit.at + shift << ' '
                      << inserted << '\n';
                shift += inserted - edit.removed;
                copied = kept;
                ++next;
            }
            edited.insert(edited.end(), bytes.begin() + copied, bytes.end());
            WriteAt(b, start + shift - (int64_t(edited.size()) - int64_t(bytes.size())), edited);
        }
    }
    if (ftruncate(a, size) != 0 || ftruncate(b, size + shift) != 0)
        std::abort();
    close(a);
    close(b);
    return lines.str();
}

std::vector<char> Bytes(size_t count, char value) {
    return std::vector<char>(count, value);
}

// "met", or "MISSED" with the first line that differs from the one expected.
std::string Exactly(const Run& ours, const std::string& expected) {
    if (ours.exitCode == 1 && ours.out == expected)
        return "met";
    std::istringstream got(ours.out);
    std::istringstream want(expected);
    std::string gotLine;
    std::string wantLine;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(got, gotLine));
        const bool wanted = static_cast<bool>(std::getline(want, wantLine));
        if (!more && !wanted)
            break;
        if (!more || !wanted || gotLine != wantLine)
            return "MISSED (exit " + std::to_string(ours.exitCode) + ", line " +
                   std::to_string(line) + ": '" + (more ? gotLine : "") + "', not '" +
                   (wanted ? wantLine : "") + "')";
    }
    return "MISSED (exit " + std::to_string(ours.exitCode) + ")";
}

void Report(benchmark::State& state, const Run& ours, const Run& baseline, const Run& idle,
            const std::string& expected, const std::string& goal, double most) {
    const double ratio = ours.seconds / baseline.seconds;
    const double overIdleMiB = double(ours.peakBytes - idle.peakBytes) / (1 << 20);
    state.counters["orlimo_s"] = ours.seconds;
    state.counters["baseline_s"] = baseline.seconds;
    state.counters["ratio"] = ratio;
    state.counters["over_idle_MiB"] = overIdleMiB;
    state.SetLabel(GoalLabel(goal, ratio, most) + "; " +
                   GoalLabel("memory over the idle process (MiB) at most 64", overIdleMiB, 64) +
                   "; the differences exactly: " + Exactly(ours, expected));
}

void BM_DiffTwo2GiBFilesAgainstXdelta(benchmark::State& state) {
    const int64_t size = Divided(int64_t{2} << 30);
    TempFile a, b, empty;
    const std::vector<Edit> edits = {
        {size / 3, 0, Bytes(1, 'X')}, {size / 2, 4096, {}}, {2 * size / 3, 16, Bytes(16, 0)}};
    const std::string expected = MakePair(a.path, b.path, size, 1, 0, edits, 1);
    for (auto _ : state) {
        const Run idle = RunProcess({ORLIMO_EXECUTABLE, "--diff", empty.path, empty.path});
        const Run xdelta = RunProcess({"xdelta3", "-e", "-f", "-s", a.path, b.path, "/dev/null"});
        const Run ours = RunProcess({ORLIMO_EXECUTABLE, "--diff", a.path, b.path});
        Report(state, ours, xdelta, idle, expected, "time over xdelta3 -e at most 1.0", 1.0);
    }
}
BENCHMARK(BM_DiffTwo2GiBFilesAgainstXdelta)->Iterations(1)->Unit(benchmark::kSecond);

// Each island holds one edit and is long enough for chunks about it to anchor the comparison.
constexpr int64_t kIsland = int64_t{1} << 20;

void BM_DiffTwo16GiBFilesAgainstCmp(benchmark::State& state) {
    const int64_t size = Divided(int64_t{16} << 30);
    std::mt19937_64 random(2);
    std::vector<Edit> edits;
    const int64_t step = size / 300;
    for (int i = 0; i < 300; ++i) {
        const int64_t at = i * step + step / 2 + kIsland / 2 + int64_t(random() % 1000);
        const auto length = static_cast<size_t>(1 + random() % 100);
        if (i % 3 == 0)
            edits.push_back({at, 0, RandomBytes(random, length + 8)});
        else if (i % 3 == 1)
            edits.push_back({at, int64_t(length), {}});
        else
            edits.push_back({at, 16, Bytes(16, char(0xA5))});
    }
    TempFile a, b, same, sameCopy, empty;
    const std::string expected = MakePair(a.path, b.path, size, 300, kIsland, edits, 3);
    MakePair(same.path, sameCopy.path, size, 300, kIsland, {}, 3);
    for (auto _ : state) {
        const Run idle = RunProcess({ORLIMO_EXECUTABLE, "--diff", empty.path, empty.path});
        const Run cmp = RunProcess({"cmp", same.path, sameCopy.path});
        const Run ours = RunProcess({ORLIMO_EXECUTABLE, "--diff", a.path, b.path});
        Report(state, ours, cmp, idle, expected, "time over cmp of identical files at most 1.3",
               1.3);
    }
}
BENCHMARK(BM_DiffTwo16GiBFilesAgainstCmp)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
