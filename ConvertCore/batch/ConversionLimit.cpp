/*
 * Keeps a count of free places under a mutex; acquire sleeps until there is one, and every place
 * taken must be given back by one release.
 */
#include "batch/ConversionLimit.h"

#include <QThread>

#include <algorithm>

#include <sched.h>

namespace plumo {

// A size of 0 or less becomes 1, as acquire would otherwise wait forever.
ConversionLimit::ConversionLimit(int size) : size_(std::max(1, size)), free_(size_) {}

ConversionLimit& ConversionLimit::shared() {
    static ConversionLimit limit(sizeFor(activeProcessorCount()));
    return limit;
}

int ConversionLimit::sizeFor(int processors) {
    return processors < 1 ? 1 : std::min(4, processors);
}

void ConversionLimit::acquire() {
    std::unique_lock lock(mutex_);
    // The count is tested again after each wake-up, since tryAcquire may have taken the place
    // first.
    changed_.wait(lock, [this] { return free_ > 0; });
    --free_;
}

bool ConversionLimit::tryAcquire() {
    std::lock_guard lock(mutex_);
    if (free_ == 0) return false;
    --free_;
    return true;
}

int ConversionLimit::available() {
    std::lock_guard lock(mutex_);
    return free_;
}

void ConversionLimit::release() {
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    changed_.notify_one();
}

int activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return QThread::idealThreadCount();
}

}  // namespace plumo
