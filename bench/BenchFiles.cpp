/*
 * Makes the benchmarks' temporary files, reads the process's memory figures from /proc, and does
 * the plain reads and writes that serve as baselines. A file is made at the first request for it
 * and held by a function-local static, whose destructor removes it at exit, so a run that never
 * asks for the huge file never writes it.
 */
#include "BenchFiles.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string MakeFile(int64_t size) {
    std::string path = "/tmp/orlimo-bench-XXXXXX";
    const int fd = mkstemp(path.data());
    // A fixed seed gives the same bytes in each run.
    std::mt19937_64 random(42);
    // 2^17 words of 8 bytes make chunks of 1 MiB; a size that is no multiple of it is rounded up.
    std::vector<uint64_t> chunk(1 << 17);
    for (int64_t written = 0; written < size; written += static_cast<int64_t>(chunk.size() * 8)) {
        for (uint64_t& word : chunk)
            word = random();
        if (write(fd, chunk.data(), chunk.size() * 8) < 0)
            std::abort();
    }
    close(fd);
    return path;
}

// Finds the line that starts with field and turns its kB into bytes: "VmHWM: 1234 kB" gives 1234 *
// 1024 = 1263616. A missing field gives 0.
int64_t StatusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::string(field).size()) * 1024;
    return 0;
}

} // namespace

// Removes the file at exit.
struct BenchFile {
    explicit BenchFile(int64_t size) : path(MakeFile(size)) {}
    ~BenchFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& LargeFile() {
    static const BenchFile file(kLargeSize);
    return file.path;
}

const std::string& HugeFile() {
    static const BenchFile file(kHugeSize);
    return file.path;
}

int64_t PeakMemory() {
    return StatusField("VmHWM:");
}

int64_t CurrentMemory() {
    return StatusField("VmRSS:");
}

void ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void PlainRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat info {};
    fstat(fd, &info);
    auto* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(info.st_size)));
    // One read() may return fewer bytes than asked, so the loop goes on from done.
    for (off_t done = 0; done < info.st_size;) {
        const ssize_t n = read(fd, buffer + done, static_cast<size_t>(info.st_size - done));
        if (n <= 0)
            break;
        done += n;
    }
    benchmark::DoNotOptimize(buffer);
    close(fd);
    std::free(buffer);
}

void PlainWrite(const std::string& path, const uint8_t* data, int64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int64_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, static_cast<size_t>(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    // Makes the time include the transfer to the device, not just to the page cache.
    fsync(fd);
    close(fd);
}
