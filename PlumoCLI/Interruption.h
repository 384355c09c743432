#pragma once

#include <functional>
#include <thread>

namespace plumo::cli {

// Ctrl-C, SIGTERM and SIGHUP (a closed terminal or ssh session) while a batch runs, and terminal
// resizes. The handlers only note the signal; a thread of this object then tells the callbacks,
// so they may take locks and print. SIGPIPE is ignored from then on. One at a time in a process.
class Interruption {
public:
    struct Callbacks {
        // The n-th stop signal (1 for the first) and its number.
        std::function<void(int count, int signal)> onStop;
        std::function<void()> onResize;
    };

    explicit Interruption(Callbacks callbacks);
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // The first stop signal's number; 0 when none came.
    static int firstSignal();
    static bool stopping() { return firstSignal() != 0; }

private:
    void watch();

    Callbacks callbacks_;
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace plumo::cli
