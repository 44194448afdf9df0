// Work done on the UI thread a slice at a time between the window's events, so that the window
// stays live: the slice runs again and again, each time the event loop has nothing else to do,
// for as long as it says there is more.
#pragma once

#include <functional>
#include <memory>

class TIdleWork {
public:
    // slice returns true while more is left to do. An error it raises is shown as any
    // handler's is, and ends the work. With a pause, the slices come that many milliseconds
    // apart instead: a look at the window now and then.
    explicit TIdleWork(std::function<bool()> slice, int pauseMs = 0);
    ~TIdleWork();
    TIdleWork(const TIdleWork&) = delete;
    TIdleWork& operator=(const TIdleWork&) = delete;

    // Starts the slices, or goes on with them when they run already.
    void Start();
    void Stop();
    bool Running() const;

private:
    struct Runner;
    std::unique_ptr<Runner> runner_;
};
