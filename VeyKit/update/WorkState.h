#pragma once

namespace vey {

// What an application tells the auto-installer about the work a restart would interrupt.
class WorkState {
public:
    virtual ~WorkState() = default;
    // A batch is converting.
    virtual bool running() const = 0;
    // Files wait in the queue for the user to start them.
    virtual bool filesWaiting() const = 0;
};

}  // namespace vey
