// Measures how long the event loop goes without running: a timer ticking as often as it can,
// recording the longest stretch between two ticks (or from the start to the first). Beside the
// time on the clock, the processor time the thread spent in that stretch: on a machine shared
// with other work the clock also counts the time the thread waited for a processor, which no
// change to the program can give back.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>

class EventLoopGap {
public:
    EventLoopGap() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        clock_.start();
        lastWork_ = ThreadTime();
        timer_.start();
    }
    // Runs the event loop until done() says so; returns the longest gap in milliseconds.
    double RunUntil(const std::function<bool()>& done) {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Tick();
        return static_cast<double>(longest_) / 1e6;
    }
    // The longest gap so far in milliseconds; the next stretch is measured afresh from now.
    double TakeLongest() {
        Tick();
        const double longest = static_cast<double>(longest_) / 1e6;
        longest_ = 0;
        return longest;
    }
    // The most processor time the thread spent within one gap so far, in milliseconds; the next
    // stretch is measured afresh from now.
    double TakeLongestWork() {
        Tick();
        const double longest = static_cast<double>(longestWork_) / 1e6;
        longestWork_ = 0;
        return longest;
    }

private:
    static qint64 ThreadTime() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64{now.tv_sec} * 1000000000 + now.tv_nsec;
    }

    void Tick() {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 work = ThreadTime();
        longest_ = std::max(longest_, now - last_);
        longestWork_ = std::max(longestWork_, work - lastWork_);
        last_ = now;
        lastWork_ = work;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 lastWork_ = 0;
    qint64 longestWork_ = 0;
};
