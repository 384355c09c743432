#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The worst lateness of a 5 ms timer on this thread while it lives: how long the event loop
// was kept from running, as a person at the window would feel it.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0 && now - last_ - 5'000'000 > worst_) {
                worst_ = now - last_ - 5'000'000;
                worstAt_ = now;
            }
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double worstMilliseconds() const { return double(worst_) / 1e6; }
    // When it happened, in seconds since the meter started.
    double worstAt() const { return double(worstAt_) / 1e9; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 worst_ = 0;
    qint64 worstAt_ = 0;
};
