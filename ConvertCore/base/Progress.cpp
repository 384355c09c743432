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

void report(double fraction) {
    Listener* listener = current;
    if (!listener || !listener->sink_ || !std::isfinite(fraction)) return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction <= listener->last_) return;
    listener->last_ = fraction;
    listener->sink_(fraction);
}

bool listened() { return current != nullptr && current->sink_ != nullptr; }

}  // namespace plumo::Progress
