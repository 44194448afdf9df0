// One piece of byte work on a worker thread while the event loop goes on. The work touches no
// control; its progress and its end reach the UI thread as queued events, each run as a handler
// of its own, and never after the job has been destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class TBackgroundJob {
public:
    // What the work sees of its job, on the worker thread.
    class TWorker {
    public:
        bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
        // Reports how far the work has come; the UI thread hears the latest figure, coalesced.
        void Progress(int64_t done);

    private:
        friend class TBackgroundJob;
        std::atomic<bool> cancelled_{false};
        std::atomic<int64_t> done_{0};
        std::atomic<bool> progressPosted_{false};
        std::function<void()> postProgress_;
    };
    using TWork = std::function<void(TWorker& worker)>;
    using TProgress = std::function<void(int64_t done)>;
    // error holds what the work raised, or nothing when it ran to its end (or stopped early on a
    // cancel).
    using TDone = std::function<void(std::exception_ptr error)>;

    // Starts work at once. progress and done run on the UI thread, done exactly once unless the
    // job is destroyed first.
    TBackgroundJob(TWork work, TProgress progress, TDone done);
    // Asks the work to stop and waits for the worker; no handler runs afterwards.
    ~TBackgroundJob();
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;

    // Asks the work to stop at its next look at Cancelled(); done still follows.
    void Cancel();
    // Blocks until the worker has ended (its done event may still be queued).
    void Wait();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
