#include "Interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace plumo::cli {

namespace {

std::atomic<int> first{0};
std::atomic<int> pipeIn{-1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned char kResized = 0xfe;
constexpr unsigned char kQuit = 0xff;

extern "C" void noteSignal(int signal) {
    const int saved = errno;
    unsigned char byte = signal == SIGWINCH ? kResized : static_cast<unsigned char>(signal);
    if (signal != SIGWINCH) {
        int none = 0;
        first.compare_exchange_strong(none, signal);
    }
    if (const int fd = pipeIn.load(); fd >= 0) (void)!::write(fd, &byte, 1);
    errno = saved;
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

Interruption::Interruption(Callbacks callbacks) : callbacks_(std::move(callbacks)) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
    pipeIn = pipe_[1];
    watcher_ = std::thread([this] { watch(); });
    for (const int signal : kStopSignals) handle(signal, noteSignal);
    handle(SIGWINCH, noteSignal);
    // A reader that goes away (`| head`) must not end the batch half way: writes just fail.
    handle(SIGPIPE, SIG_IGN);
}

Interruption::~Interruption() {
    if (pipe_[1] < 0) return;
    // What comes after the batch (the summary, the exit) is not interrupted half way.
    for (const int signal : kStopSignals) handle(signal, SIG_IGN);
    handle(SIGWINCH, SIG_DFL);
    const unsigned char quit = kQuit;
    (void)!::write(pipe_[1], &quit, 1);
    watcher_.join();
    pipeIn = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

int Interruption::firstSignal() { return first.load(); }

void Interruption::watch() {
    int count = 0;
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(pipe_[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == kQuit) return;
        if (byte == kResized) {
            if (callbacks_.onResize) callbacks_.onResize();
            continue;
        }
        ++count;
        if (count >= 3) {
            // A third: the user wants out now. The work folders left go at the next start.
            for (const int signal : kStopSignals) handle(signal, SIG_DFL);
            ::raise(byte);
            return;
        }
        if (callbacks_.onStop) callbacks_.onStop(count, byte);
    }
}

}  // namespace plumo::cli
