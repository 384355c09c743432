#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <vector>

// With $PLUMO_BENCH_TRACE set, the events the main thread handled for more than 0.3 ms, each with
// its time and the processor time it took: a stall made of work is then told from one spent
// waiting for a processor (no event, or an event whose processor time is a small part of it).
class TracedApplication : public QApplication {
public:
    TracedApplication(int& argc, char** argv)
        : QApplication(argc, argv), on_(qEnvironmentVariableIsSet("PLUMO_BENCH_TRACE")) {
        clock_.start();
    }

    // Milliseconds since the application started.
    double now() const { return double(clock_.nsecsElapsed()) / 1e6; }

    bool notify(QObject* receiver, QEvent* event) override {
        // Only the outermost: an event sent while handling another is part of it.
        if (!on_ || depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        const double start = now();
        const double cpuStart = threadMilliseconds();
        const int type = event->type();
        const char* name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        const double took = now() - start;
        if (took > 0.3) events_.push_back({start, took, threadMilliseconds() - cpuStart, type, name});
        return handled;
    }

    // The events that overlap `from` to `to` (milliseconds on now()'s clock), on standard error.
    void print(double from, double to) const {
        if (!on_) return;
        double busy = 0;
        for (const Handled& e : events_) {
            if (e.at + e.ms < from || e.at > to) continue;
            busy += e.ms;
            std::fprintf(stderr, "  +%.1f ms: %.2f ms (processeur %.2f ms), événement %d pour %s\n",
                         e.at - from, e.ms, e.cpu, e.type, e.receiver);
        }
        std::fprintf(stderr, "  %.1f ms, dont %.1f ms d’événements\n", to - from, busy);
    }

private:
    struct Handled {
        double at, ms, cpu;
        int type;
        const char* receiver;
    };
    static double threadMilliseconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    const bool on_;
    int depth_ = 0;
    QElapsedTimer clock_;
    std::vector<Handled> events_;
};
