// Enciphering and deciphering a 64 MiB stream with a rolling key, against the cipher's literal
// per-byte loop (two position changes, a one-byte read and a one-byte write per byte) and
// against memcpy, both measured in the same run.
#include "appinfo/AppInfo.h"
#include "platform/MemoryStream.h"
#include "tests/appinfo/CipherReference.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kStreamSize = 64ll << 20;

void FillStream(TMemoryStream& stream) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kStreamSize));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    stream.Clear();
    stream.Write(bytes.data(), kStreamSize);
}

template <class Work> double SecondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Encrypt then Decrypt: 2 x 64 MiB through the cipher per iteration.
void BM_CipherRollingKeyEncryptDecrypt(benchmark::State& state) {
    TAppInfo info(nullptr);
    info.Cheia = doi;
    FillStream(*info.StreamCript);

    TMemoryStream reference;
    FillStream(reference);
    const double perByteSeconds = SecondsOf([&] {
        ReferenceTransform(reference, doi, true);
        ReferenceTransform(reference, doi, false);
    });
    std::vector<uint8_t> copy(static_cast<size_t>(kStreamSize));
    const double memcpySeconds = SecondsOf([&] {
        std::memcpy(copy.data(), info.StreamCript->Memory(), copy.size());
        std::memcpy(info.StreamCript->Memory(), copy.data(), copy.size());
    });

    double cipherSeconds = 0;
    for (auto _ : state) {
        cipherSeconds += SecondsOf([&] {
            info.Encrypt(0, 0);
            info.Decrypt(0, 0);
        });
        benchmark::DoNotOptimize(info.StreamCript->Memory());
    }
    const double perIteration = cipherSeconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * 2 * kStreamSize);
    state.counters["x_faster_than_per_byte"] = perByteSeconds / perIteration;
    state.counters["x_time_of_memcpy"] = perIteration / memcpySeconds;
    if (std::memcmp(info.StreamCript->Memory(), reference.Memory(), kStreamSize) != 0)
        state.SkipWithError("the round trip did not restore the stream");
}

} // namespace

BENCHMARK(BM_CipherRollingKeyEncryptDecrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
