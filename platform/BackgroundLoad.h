// Reads a file into a buffer behind the page shown from it: the first chunk at once, the rest on
// a worker in order, and any chunk a page needs before the worker reaches it directly, on the UI
// thread. The buffer must not change, nor go away, while the load lives.
#pragma once

#include "platform/BackgroundJob.h"
#include "storage/RandomAccessFile.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class TBackgroundLoad {
public:
    // done gets the first error met, or nothing; cancelled tells whether Cancel was asked for,
    // which counts even when every byte had arrived.
    using TDone = std::function<void(std::exception_ptr error, bool cancelled)>;

    // Reads into into, which holds the reader's size, its first chunk. Raises EReadError.
    // reader must tell its size.
    TBackgroundLoad(std::unique_ptr<TRandomAccessFile> reader, uint8_t* into);
    ~TBackgroundLoad();
    TBackgroundLoad(const TBackgroundLoad&) = delete;
    TBackgroundLoad& operator=(const TBackgroundLoad&) = delete;

    // Reads the rest on the worker; progress hears the bytes read so far.
    void Start(TBackgroundJob::TProgress progress, TDone done);
    int64_t Size() const { return size_; }
    // Makes the bytes from offset on, count of them within the file, readable in the image:
    // reads the chunks the worker has not yet, waits for one it is reading. A chunk that cannot
    // be read shows zeros, and the load ends with its error.
    void EnsureRead(int64_t offset, int64_t count) noexcept;
    void Cancel();

private:
    enum ChunkState : uint8_t { kUnread, kReading, kRead };
    // Reads chunk index if nobody has claimed it, or waits for whoever reads it; true when read
    // here.
    bool Claim(size_t index);
    // Reads the claimed chunks first to end (not included) with one read.
    void ReadChunks(size_t first, size_t end);
    void ReadRest(TBackgroundJob::TWorker& worker);

    std::unique_ptr<TRandomAccessFile> reader_;
    uint8_t* bytes_;
    int64_t size_;
    int64_t chunk_;
    std::vector<std::atomic<uint8_t>> chunks_;
    std::atomic<int64_t> read_{0};
    std::atomic<bool> cancelled_{false};
    std::exception_ptr uiError_;
    std::unique_ptr<TBackgroundJob> job_;
};
