// Saving a document read on demand from its file, as the window saves it: one changed byte of a
// huge sparse file, written in place (against one byte written and synced by hand), and a large
// file after an insert near its start, written anew (against cp of the same file, with and
// without a sync of the copy). ORLIMO_BENCH_SAVE_SCALE (a fraction, 1 by default) scales both
// files for a quick run.
#include "GoalLabel.h"

#include "document/FileBlockSource.h"
#include "document/PieceTable.h"
#include "session/DocumentSave.h"
#include "storage/SafeSave.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The result is rounded down to a multiple of 4096: a scale of 0.01 turns 4 GiB into 42949672 and
// then 42946560 bytes. A scale that is no number reads as 0 and, like a negative one, leaves the
// full size.
int64_t Scaled(int64_t size) {
    const char* scale = std::getenv("ORLIMO_BENCH_SAVE_SCALE");
    const double factor = scale ? std::atof(scale) : 1.0;
    return factor > 0 ? static_cast<int64_t>(static_cast<double>(size) * factor) & ~int64_t{4095}
                      : size;
}

FileIdentity Opened(const std::string& path) {
    struct stat info {};
    (void)::stat(path.c_str(), &info);
    return FileIdentity::Of(info);
}

// The fsyncs of the saved file, of the journal's folder, and of the rest (the journal and its
// pointer).
ino_t countedFile = 0;
int fileSyncs = 0;
int otherSyncs = 0;
int folderSyncs = 0;
// Sorts the syncs by what the descriptor refers to: the inode in countedFile first, then a folder,
// then the rest. Steps of other names pass uncounted, and the answer is true for all of them.
bool CountSyncs(const char* step, int fd) {
    if (std::string(step) == "sync") {
        struct stat info {};
        (void)::fstat(fd, &info);
        // The three counters are all plain ints, so the conditional yields the chosen variable
        // itself and ++ changes it in place.
        ++(info.st_ino == countedFile ? fileSyncs
           : S_ISDIR(info.st_mode)    ? folderSyncs
                                      : otherSyncs);
    }
    return true;
}

// mkstemp writes the name it chose over the X's and creates the file empty; the caller removes it.
std::string NewPath() {
    std::string path = "/tmp/orlimo-bench-save-XXXXXX";
    const int fd = ::mkstemp(path.data());
    ::close(fd);
    return path;
}

void BM_SaveOneByteOfAHugeSparseFile(benchmark::State& state) {
    const int64_t size = Scaled(int64_t{10} << 30);
    const std::string path = NewPath();
    (void)::truncate(path.c_str(), size);
    auto document = std::make_unique<PieceTable>(std::make_shared<FileBlockSource>(path));
    FileIdentity opened = Opened(path);
    countedFile = static_cast<ino_t>(opened.inode);
    // The counters outlive a run, so without this a second run would add to the first one's
    // figures.
    fileSyncs = otherSyncs = folderSyncs = 0;
    SetSaveStepObserver(CountSyncs);
    // Opened once, so that the write by hand is not charged for an open. The descriptor stays with
    // this inode: it reaches the saved file because the save writes in place and does not put a
    // new file under the name.
    const int plain = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    double saveSeconds = 0;
    double plainSeconds = 0;
    uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        // The first save changes the byte 4096 past the middle and the twentieth the one 81920
        // past it, so no two saves touch the same page. The value runs from 1 to 20 and so differs
        // from the zero of the hole it replaces.
        const int64_t at = size / 2 + value * 4096;
        document->Replace({at, 1}, {&value, 1});
        auto t0 = Clock::now();
        FileIdentity saved;
        SaveDocument(*document, TFilePath::FromNative(path), {}, opened, &saved);
        saveSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        document->MarkSaved();
        opened = saved;
        // The least a save of one byte must do: write it and sync the file.
        t0 = Clock::now();
        (void)!::pwrite(plain, &value, 1, at);
        ::fsync(plain);
        plainSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        // The write by hand changed the file after the save, so the next save gets an identity
        // read after that write.
        opened = Opened(path);
    }
    SetSaveStepObserver(nullptr);
    ::close(plain);
    document.reset();
    std::remove(path.c_str());
    const auto saves = static_cast<double>(state.iterations());
    state.counters["file_GiB"] = static_cast<double>(size) / (1 << 30);
    state.counters["save_ms"] = 1000 * saveSeconds / saves;
    state.counters["pwrite_fsync_ms"] = 1000 * plainSeconds / saves;
    state.counters["save_to_pwrite_fsync_ratio"] = saveSeconds / plainSeconds;
    state.counters["file_fsyncs_per_save"] = fileSyncs / saves;
    state.counters["journal_fsyncs_per_save"] = otherSyncs / saves;
    state.counters["folder_fsyncs_per_save"] = folderSyncs / saves;
    state.SetLabel("goal: save < 50 ms, <= 2 fsyncs of the file and 2 of the journal");
}
// The framework's own time holds the save and the write by hand together; the counters tell them
// apart.
BENCHMARK(BM_SaveOneByteOfAHugeSparseFile)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaveAfterAnInsertVsCp(benchmark::State& state) {
    const int64_t size = Scaled(int64_t{4} << 30);
    const std::string path = NewPath();
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        std::mt19937_64 random(7);
        std::vector<uint64_t> chunk(1 << 17);
        for (uint64_t& word : chunk)
            word = random();
        // The same random MiB (131072 words of 8 bytes) is written over and over, 4096 times for 4
        // GiB. A scaled size that is no whole number of MiB is rounded up to the next.
        for (int64_t at = 0; at < size; at += static_cast<int64_t>(chunk.size() * 8))
            (void)!::write(fd, chunk.data(), chunk.size() * 8);
        ::fsync(fd);
        ::close(fd);
    }
    auto document = std::make_unique<PieceTable>(std::make_shared<FileBlockSource>(path));
    FileIdentity opened = Opened(path);
    const std::string copy = path + ".cp";
    const std::string command = "cp " + path + " " + copy;
    double saveSeconds = 0;
    double cpSeconds = 0;
    double cpSyncSeconds = 0;
    bool saveFirst = false;
    for (auto _ : state) {
        const uint8_t byte = 'i';
        // An empty range at 100 makes this an insert: the bytes behind it all move by one, so the
        // file cannot be saved by changing a few bytes in place.
        document->Replace({100, 0}, {&byte, 1});
        saveFirst = !saveFirst;
        for (int turn = 0; turn < 2; ++turn) {
            // In the first round saveFirst is true, so turn 0 saves and turn 1 copies; in the
            // second it is false and the order is reversed.
            if ((turn == 0) == saveFirst) {
                const auto t0 = Clock::now();
                FileIdentity saved;
                SaveDocument(*document, TFilePath::FromNative(path), {}, opened, &saved);
                saveSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
                document->MarkSaved();
                // The save wrote the file anew, so the next one must be given the identity this
                // one filled in. The cp between them reads the file and leaves its contents alone.
                opened = saved;
            } else {
                // The old copy goes before the clock starts, so cp is not charged for freeing its
                // blocks.
                std::remove(copy.c_str());
                const auto t0 = Clock::now();
                if (std::system(command.c_str()) != 0)
                    state.SkipWithError("cp failed");
                cpSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
                const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
                ::fsync(fd);
                ::close(fd);
                // Counted from the same t0 as cpSeconds, so this is the copy and its sync
                // together, not the sync alone.
                cpSyncSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
    }
    document.reset();
    std::remove(copy.c_str());
    std::remove(path.c_str());
    const auto saves = static_cast<double>(state.iterations());
    state.counters["file_GiB"] = static_cast<double>(size) / (1 << 30);
    state.counters["save_ms"] = 1000 * saveSeconds / saves;
    state.counters["cp_ms"] = 1000 * cpSeconds / saves;
    state.counters["cp_fsync_ms"] = 1000 * cpSyncSeconds / saves;
    state.counters["save_to_cp_ratio"] = saveSeconds / cpSeconds;
    state.counters["save_to_cp_fsync_ratio"] = saveSeconds / cpSyncSeconds;
    state.SetLabel(GoalLabel("save <= 1.1x cp", saveSeconds / cpSeconds, 1.1));
}
BENCHMARK(BM_SaveAfterAnInsertVsCp)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
