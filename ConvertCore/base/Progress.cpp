/*
 * Keeps nested listeners per thread as a chain through previous_, the innermost in a thread-local
 * pointer that reports go to. Listeners must therefore end in reverse order, on the thread that
 * made them.
 */
#include "base/Progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plumo::Progress {

namespace {

thread_local Listener* current = nullptr;

}  // namespace

Listener::Listener(Sink sink) : sink_(std::move(sink)), previous_(current) { current = this; }

Listener::~Listener() { current = previous_; }

void Listener::tell(double fraction) {
    if (!sink_ || !std::isfinite(fraction)) return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // After 0.5, both 0.5 and 0.3 stop here; last_ starts at 0, so a report of 0 does too.
    if (fraction <= last_) return;
    last_ = fraction;
    sink_(fraction);
}

void report(double fraction) {
    if (Listener* listener = current) listener->tell(fraction);
}

bool listened() { return current != nullptr && current->sink_ != nullptr; }

Sink relay() {
    Listener* listener = current;
    if (!listener || !listener->sink_) return {};
    return [listener](double fraction) { listener->tell(fraction); };
}

}  // namespace plumo::Progress
