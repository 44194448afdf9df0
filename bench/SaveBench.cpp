// Saving a large image as the editor saves its document, against write() of the same bytes to a
// new file and fsync.
#include "BenchFiles.h"

#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "platform/MemoryStream.h"
#include "session/DocumentSave.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void BM_SaveLargeImage(benchmark::State& state) {
    std::shared_ptr<MemorySource> bytes;
    {
        TMemoryStream file;
        file.LoadFromFile(LargeFile());
        bytes = std::make_shared<MemorySource>(
            std::span<const uint8_t>(file.Memory(), static_cast<size_t>(file.Size())));
    }
    const auto document = std::make_unique<PieceTable>(bytes);
    const std::string plain = LargeFile() + ".plain";
    const std::string saved = LargeFile() + ".saved";
    double writeSeconds = 0;
    double saveSeconds = 0;
    bool saveFirst = false;
    for (auto _ : state) {
        // Both ways write a new file, so neither pays for freeing an old one; they take turns
        // going first, so neither always meets the other's write-back still under way.
        std::remove(plain.c_str());
        std::remove(saved.c_str());
        saveFirst = !saveFirst;
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn == 0) == saveFirst) {
                SaveDocument(*document, TFilePath::FromNative(saved));
                saveSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            } else {
                PlainWrite(plain, bytes->Memory(), bytes->Size());
                writeSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
    }
    std::remove(plain.c_str());
    std::remove(saved.c_str());
    state.counters["save_to_write_ratio"] = saveSeconds / writeSeconds;
    state.counters["write_ms"] = 1000 * writeSeconds / static_cast<double>(state.iterations());
    state.counters["save_ms"] = 1000 * saveSeconds / static_cast<double>(state.iterations());
    state.SetLabel("goal: ratio <= 1.2");
}
BENCHMARK(BM_SaveLargeImage)->Unit(benchmark::kMillisecond)->Iterations(8);

// Saving over the file the image was read from, one byte changed: by a rename (arg 0), or in
// place, for a file with a second name (arg 1), against the plain way over a file of the same
// size: emptied (O_TRUNC), the buffer written with write(), and fsync.
void BM_SaveOverTheFile(benchmark::State& state) {
    const bool inPlace = state.range(0) == 1;
    TMemoryStream image;
    image.LoadFromFile(LargeFile());
    const std::string plain = LargeFile() + ".plain";
    const std::string saved = LargeFile() + ".saved";
    const std::string otherName = LargeFile() + ".other";
    image.SaveToFile(saved);
    PlainWrite(plain, image.Memory(), image.Size());
    if (inPlace)
        (void)::link(saved.c_str(), otherName.c_str());
    const std::string renamed = LargeFile() + ".renamed";
    const std::string temporary = LargeFile() + ".temporary";
    PlainWrite(renamed, image.Memory(), image.Size());
    double writeSeconds = 0;
    double saveSeconds = 0;
    double renameSeconds = 0;
    bool saveFirst = false;
    for (auto _ : state) {
        // The bare atomic replacement, for the rename path: what a save by rename cannot do
        // without on this file system (new blocks written, the old ones freed).
        if (!inPlace) {
            const auto t0 = Clock::now();
            PlainWrite(temporary, image.Memory(), image.Size());
            std::rename(temporary.c_str(), renamed.c_str());
            renameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        image.SetPosition(image.Size() / 2);
        uint8_t byte = 0;
        image.Read(&byte, 1);
        byte = static_cast<uint8_t>(byte + 1);
        image.SetPosition(image.Size() / 2);
        image.Write(&byte, 1);
        saveFirst = !saveFirst;
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn == 0) == saveFirst) {
                image.SaveToFile(saved);
                saveSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            } else {
                const int fd = ::open(plain.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                (void)!::write(fd, image.Memory(), static_cast<size_t>(image.Size()));
                ::fsync(fd);
                ::close(fd);
                writeSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
    }
    std::remove(plain.c_str());
    std::remove(saved.c_str());
    std::remove(otherName.c_str());
    std::remove(renamed.c_str());
    state.counters["save_to_write_ratio"] = saveSeconds / writeSeconds;
    if (!inPlace)
        state.counters["save_to_bare_rename_ratio"] = saveSeconds / renameSeconds;
    state.counters["write_ms"] = 1000 * writeSeconds / static_cast<double>(state.iterations());
    state.counters["save_ms"] = 1000 * saveSeconds / static_cast<double>(state.iterations());
    state.SetLabel(inPlace ? "in place; goal: ratio <= 1.2" : "by rename; goal: ratio <= 1.1");
}
BENCHMARK(BM_SaveOverTheFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
