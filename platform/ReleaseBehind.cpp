/*
 * Frees memory images, large ones on a background thread so that the caller need not wait. A null
 * or small image is dealt with on the caller's thread; a larger one joins a mutex-guarded queue.
 * One worker takes images in order, returns their pages in steps, then destroys them.
 */
#include "platform/ReleaseBehind.h"

#include "platform/BackgroundLimits.h"
#include "platform/MemoryStream.h"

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

void ReturnPagesInSteps(TMemoryStream& image) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    uint8_t* const start = image.Memory();
    const auto misalignment = reinterpret_cast<uintptr_t>(start) % page;
    // madvise needs a page-aligned start: with 4096-byte pages, an image 16 bytes past a boundary
    // starts 4080 bytes further on.
    uint8_t* at = start + (misalignment ? page - misalignment : 0);
    uint8_t* const end = start + static_cast<size_t>(image.Size());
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

    void Add(std::unique_ptr<TMemoryStream> image) {
        {
            const std::lock_guard lock(mutex_);
            images_.push_back(std::move(image));
        }
        wake_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !images_.empty(); });
            // Empty here means stopping_ is set; images still queued at shutdown are released
            // first.
            if (images_.empty())
                return;
            std::unique_ptr<TMemoryStream> image = std::move(images_.front());
            images_.pop_front();
            // Unlocked during the release, so that Add does not wait for it.
            lock.unlock();
            ReturnPagesInSteps(*image);
            image.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<TMemoryStream>> images_;
    bool stopping_ = false;
    // Declared last, since Run uses the members above as soon as the thread starts.
    std::thread thread_;
};

} // namespace

void ReleaseBehind(std::unique_ptr<TMemoryStream> image) {
    if (!image || image->Size() <= BackgroundLimits().readInOneGo) {
        image.reset();
        return;
    }
    // Built at the first large image; its destructor at normal exit waits for the queue to drain.
    static Releaser releaser;
    releaser.Add(std::move(image));
}
