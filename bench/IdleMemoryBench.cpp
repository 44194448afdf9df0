// The window left idle after start-up, with no file: its peak resident memory (VmHWM) 1.5 s after
// it was started, against an empty Qt window of the main window's size measured the same way in
// the same run. Each runs in a process of its own on the offscreen platform, in an empty folder,
// with settings and journals of its own, so neither sees anything another run left.
#include "GoalLabel.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr auto kIdle = std::chrono::milliseconds(1500);
// The main window's designed client size, which the empty window is given.
constexpr const char* kWidth = "985";
constexpr const char* kHeight = "492";

class Child {
public:
    explicit Child(std::vector<std::string> words) {
        std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                                "XDG_STATE_HOME=" + Path(state_),
                                                "XDG_CONFIG_HOME=" + Path(config_)};
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("XDG_STATE_HOME=") &&
                !text.starts_with("XDG_CONFIG_HOME="))
                environment.push_back(text);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string folder = Path(folder_);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const std::vector<char*> argv = Pointers(words);
        const std::vector<char*> envp = Pointers(environment);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The peak resident memory in MiB, or none when the process is not running.
    std::optional<double> PeakMiB() const {
        if (pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) != 0)
            return std::nullopt;
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string word;
        while (status >> word) {
            if (word == "VmHWM:") {
                double kib = 0;
                status >> kib;
                return kib / 1024;
            }
        }
        return std::nullopt;
    }

private:
    static std::string Path(const QTemporaryDir& dir) { return dir.path().toStdString(); }
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    QTemporaryDir state_;
    QTemporaryDir config_;
    QTemporaryDir folder_;
    pid_t pid_ = -1;
};

void BM_IdleWindowPeakMemory(benchmark::State& state) {
    double orlimo = 0;
    double bare = 0;
    for (auto _ : state) {
        const Child program({ORLIMO_EXECUTABLE});
        const Child window({BARE_WINDOW_EXECUTABLE, kWidth, kHeight});
        std::this_thread::sleep_for(kIdle);
        const std::optional<double> programPeak = program.PeakMiB();
        const std::optional<double> windowPeak = window.PeakMiB();
        if (!programPeak || !windowPeak) {
            state.SkipWithError("a window ended before it was measured");
            return;
        }
        orlimo += *programPeak;
        bare += *windowPeak;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["orlimo_MiB"] = orlimo / runs;
    state.counters["bare_window_MiB"] = bare / runs;
    state.counters["ratio"] = orlimo / bare;
    state.SetLabel(GoalLabel("idle peak <= 1.3x a bare Qt window", orlimo / bare, 1.3));
}

} // namespace

BENCHMARK(BM_IdleWindowPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
