/*
 * Runs a function on a worker thread and brings its progress and its end back to the UI thread as
 * calls queued on qApp. Both threads use one shared block; the queued calls hold it weakly, so one
 * that arrives after the job has gone finds nothing and returns. The worker itself uses a plain
 * pointer, which holds because the destructor cancels and joins before it gives the block up.
 */
#include "platform/BackgroundJob.h"

#include "platform/Application.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <thread>

struct TBackgroundJob::Shared {
    TWorker worker;
    TProgress progress;
    TDone done;
    std::thread thread;
};

void TBackgroundJob::TWorker::Progress(int64_t done) {
    // Stored before the flag is tested, so that a call already queued picks up the newer figure:
    // 10, 20 and 30 reported before the UI thread gets there make one call with 30.
    done_.store(done, std::memory_order_relaxed);
    if (!progressPosted_.exchange(true))
        postProgress_();
}

TBackgroundJob::TBackgroundJob(TWork work, TProgress progress, TDone done)
    : shared_(std::make_shared<Shared>()) {
    shared_->progress = std::move(progress);
    shared_->done = std::move(done);
    const std::weak_ptr<Shared> weak = shared_;
    shared_->worker.postProgress_ = [weak] {
        QMetaObject::invokeMethod(
            qApp,
            [weak] {
                const std::shared_ptr<Shared> job = weak.lock();
                if (!job)
                    return;
                // Cleared before the figure is read; cleared afterwards, a report made in between
                // would post nothing and its figure could go unheard.
                job->worker.progressPosted_.store(false);
                if (job->progress)
                    Application->Dispatch(
                        [&] { job->progress(job->worker.done_.load(std::memory_order_relaxed)); });
            },
            Qt::QueuedConnection);
    };
    Shared* raw = shared_.get();
    raw->thread = std::thread([raw, weak, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work(raw->worker);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            qApp,
            [weak, error] {
                const std::shared_ptr<Shared> job = weak.lock();
                if (!job)
                    return;
                // Joined before done runs, so that a done which destroys the job finds no thread
                // left to wait for.
                if (job->thread.joinable())
                    job->thread.join();
                const TDone done = std::move(job->done);
                job->done = nullptr;
                if (done)
                    Application->Dispatch([&] { done(error); });
            },
            Qt::QueuedConnection);
    });
}

TBackgroundJob::~TBackgroundJob() {
    Cancel();
    Wait();
}

void TBackgroundJob::Cancel() {
    shared_->worker.cancelled_.store(true, std::memory_order_relaxed);
}

void TBackgroundJob::Wait() {
    if (shared_->thread.joinable() && shared_->thread.get_id() != std::this_thread::get_id())
        shared_->thread.join();
}
