// Large files and buffers shared by the benchmarks, made once per run.
#pragma once

#include <cstdint>
#include <string>

constexpr int64_t kLargeSize = int64_t{256} << 20;
constexpr int64_t kHugeSize = int64_t{1} << 30;

// A file of kLargeSize pseudo-random bytes in the temporary folder, removed at exit.
const std::string& LargeFile();
// The same for kHugeSize bytes.
const std::string& HugeFile();
// Peak resident memory since the last ResetPeakMemory, in bytes (from /proc/self/status).
int64_t PeakMemory();
int64_t CurrentMemory();
void ResetPeakMemory();

// The baselines the file benchmarks are measured against: the whole file read with read() into a
// malloc'd buffer of its size, and the bytes written to a new file with write() and fsync.
void PlainRead(const std::string& path);
void PlainWrite(const std::string& path, const uint8_t* data, int64_t size);
