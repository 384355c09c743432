#pragma once

#include "batch/Batch.h"

#include <QThreadPool>

namespace plumo {

// Where watched conversions run: at most `width` at a time off the main thread, so that 500
// files landing together wait their turn here instead of holding 500 threads, and one stop for
// all of them. Going away stops them and waits for each to return.
class WatchTasks {
public:
    explicit WatchTasks(int width) { pool.setMaxThreadCount(width < 1 ? 1 : width); }
    ~WatchTasks() {
        stop.request();
        pool.waitForDone();
    }
    WatchTasks(const WatchTasks&) = delete;
    WatchTasks& operator=(const WatchTasks&) = delete;

    QThreadPool pool;
    Batch::StopFlag stop;
};

}  // namespace plumo
