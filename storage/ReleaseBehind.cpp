/*
 * Frees small buffers on the caller's thread and queues larger ones for one worker, which gives
 * their pages back in steps and then drops the owner. The queue and the stop flag are shared under
 * one mutex, and the condition variable wakes the worker for either. At the program's end the
 * worker empties the queue before it is joined.
 */
#include "storage/ReleaseBehind.h"

#include "storage/BackgroundLimits.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// Returning a whole GiB at once holds the process's memory map for as long, and a new
// allocation (the next file's image) would wait for all of it; in steps it waits for one.
constexpr size_t kReturnStep = size_t{32} << 20;

void ReturnPagesInSteps(uint8_t* start, int64_t size) {
    if (!start)
        return;
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const auto misalignment = reinterpret_cast<uintptr_t>(start) % page;
    // madvise needs a page-aligned start: with pages of 4096, a start at 4196 is 100 past a
    // boundary and moves up 3996 to 8192.
    uint8_t* at = start + (misalignment ? page - misalignment : 0);
    uint8_t* const end = start + static_cast<size_t>(size);
    // Whole pages only: a partial last page may hold a neighbour's bytes, which would be dropped
    // with it.
    while (at + page <= end) {
        const size_t whole = static_cast<size_t>(end - at) / page * page;
        const size_t step = std::min(kReturnStep, whole);
        (void)::madvise(at, step, MADV_DONTNEED);
        at += step;
    }
}

class Releaser {
public:
    Releaser() : thread_([this] { Run(); }) {}
    ~Releaser() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    void Add(std::shared_ptr<void> owner, uint8_t* memory, int64_t size) {
        {
            const std::lock_guard lock(mutex_);
            images_.push_back({std::move(owner), memory, size});
        }
        wake_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !images_.empty(); });
            // Tested instead of stopping_, so that images still queued at the stop are freed
            // first.
            if (images_.empty())
                return;
            Held held = std::move(images_.front());
            images_.pop_front();
            lock.unlock();
            if (held.owner.use_count() == 1) // nobody else can still be reading the buffer
                ReturnPagesInSteps(held.memory, held.size);
            // Dropped before the lock is taken again, so that a slow free does not hold up Add.
            held.owner.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    struct Held {
        std::shared_ptr<void> owner;
        uint8_t* memory;
        int64_t size;
    };
    std::deque<Held> images_;
    bool stopping_ = false;
    // Declared last: the thread starts in the constructor and uses the members above, which must
    // exist by then.
    std::thread thread_;
};

} // namespace

void ReleaseBehind(std::shared_ptr<void> owner, uint8_t* memory, int64_t size) {
    if (!owner || size <= BackgroundLimits().readInOneGo) {
        owner.reset();
        return;
    }
    // Made at the first large buffer, so a program that frees none starts no thread.
    static Releaser releaser;
    releaser.Add(std::move(owner), memory, size);
}
