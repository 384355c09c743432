#pragma once

#include <functional>

// How far the conversion running on this thread has got, for whoever asked to know. A converter
// reports as it goes; nothing happens when nobody listens. Reports only grow; whether the item
// converted is told by its result, not by a report of 1.
namespace plumo::Progress {

using Sink = std::function<void(double fraction)>;

// Tells the listener of this thread, if any, a fraction from 0 to 1 (clamped; a fraction lower
// than one already told is dropped).
void report(double fraction);

// Whether this thread has a listener: a converter may skip measuring its position otherwise.
bool listened();

// This thread's listener, for another thread to tell while this one waits for it (a helper that
// follows a child process). Empty when nobody listens; must not outlive the wait.
Sink relay();

// Listens on this thread while it lives; the listener before it comes back afterwards.
class Listener {
public:
    explicit Listener(Sink sink);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    Sink sink_;
    double last_ = 0;
    Listener* previous_;
    void tell(double fraction);
    friend void report(double);
    friend bool listened();
    friend Sink relay();
};

}  // namespace plumo::Progress
