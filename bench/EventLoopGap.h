// Measures how long the event loop goes without running: a timer ticking as often as it can,
// recording the longest stretch between two ticks (or from the start to the first).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

class EventLoopGap {
public:
    EventLoopGap() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        clock_.start();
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

private:
    void Tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};
