#include "platform/BackgroundLoad.h"

#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace {
// The worker claims up to this many chunks that follow each other and reads them with one read.
constexpr size_t kWorkerRun = 8;
} // namespace

TBackgroundLoad::TBackgroundLoad(std::unique_ptr<TRandomAccessFile> reader, uint8_t* into)
    : reader_(std::move(reader)), bytes_(into), size_(reader_->Size()),
      chunk_(std::max<int64_t>(BackgroundLimits().chunk, 1)),
      chunks_(static_cast<size_t>((size_ + chunk_ - 1) / chunk_)) {
    if (!chunks_.empty())
        (void)Claim(0);
}

TBackgroundLoad::~TBackgroundLoad() {
    job_.reset();
}

void TBackgroundLoad::Start(TBackgroundJob::TProgress progress, TDone done) {
    job_ = std::make_unique<TBackgroundJob>(
        [this](TBackgroundJob::TWorker& worker) { ReadRest(worker); }, std::move(progress),
        [this, done = std::move(done)](std::exception_ptr error) {
            if (!error)
                error = uiError_;
            const bool cancelled = cancelled_.load();
            done(error, cancelled);
        });
}

void TBackgroundLoad::Cancel() {
    cancelled_.store(true);
    if (job_)
        job_->Cancel();
}

void TBackgroundLoad::ReadRest(TBackgroundJob::TWorker& worker) {
    for (size_t index = 1; index < chunks_.size();) {
        if (worker.Cancelled())
            return;
        size_t end = index;
        uint8_t seen = kUnread;
        while (end < chunks_.size() && end - index < kWorkerRun &&
               chunks_[end].compare_exchange_strong(seen, kReading, std::memory_order_acquire))
            ++end;
        if (end == index) { // the UI thread has it
            ++index;
            continue;
        }
        ReadChunks(index, end);
        worker.Progress(read_.load(std::memory_order_relaxed));
        index = end;
    }
    // Once every chunk is in, those the UI thread read too, the file must still be the one whose
    // first chunk was read: a file rewritten meanwhile gives no image of any moment.
    for (size_t index = 1; index < chunks_.size(); ++index)
        (void)Claim(index);
    reader_->RefuseIfChanged();
}

bool TBackgroundLoad::Claim(size_t index) {
    std::atomic<uint8_t>& state = chunks_[index];
    uint8_t seen = kUnread;
    if (state.compare_exchange_strong(seen, kReading, std::memory_order_acquire)) {
        ReadChunks(index, index + 1);
        return true;
    }
    while (seen != kRead) {
        state.wait(seen, std::memory_order_acquire);
        seen = state.load(std::memory_order_acquire);
    }
    return false;
}

// Chunks that fail, or that the file no longer holds whole (another program shortened it), read
// as zeros, so that nothing unread is ever shown, and their error ends the load.
void TBackgroundLoad::ReadChunks(size_t first, size_t end) {
    const int64_t offset = static_cast<int64_t>(first) * chunk_;
    const int64_t count = std::min(static_cast<int64_t>(end - first) * chunk_, size_ - offset);
    uint8_t* into = bytes_ + offset;
    std::exception_ptr error;
    try {
        if (reader_->ReadAt(offset, into, count) != count)
            throw EReadError();
    } catch (...) {
        error = std::current_exception();
        std::memset(into, 0, static_cast<size_t>(count));
    }
    read_.fetch_add(count, std::memory_order_relaxed);
    for (size_t index = first; index < end; ++index) {
        chunks_[index].store(kRead, std::memory_order_release);
        chunks_[index].notify_all();
    }
    if (error)
        std::rethrow_exception(error);
}

void TBackgroundLoad::EnsureRead(int64_t offset, int64_t count) noexcept {
    offset = std::max<int64_t>(offset, 0);
    if (offset >= size_ || count <= 0)
        return;
    const int64_t end = offset + std::min(count, size_ - offset);
    for (int64_t at = offset; at < end; at = (at / chunk_ + 1) * chunk_) {
        try {
            (void)Claim(static_cast<size_t>(at / chunk_));
        } catch (...) {
            if (!uiError_)
                uiError_ = std::current_exception();
            if (job_)
                job_->Cancel();
        }
    }
}
