#include "batch/Zygote.h"

#include "base/ProcessFd.h"
#include "batch/FdPassing.h"
#include "batch/Workers.h"
#include "batch/ZygoteRequest.h"
#include "image/ImageLibraries.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>

namespace plumo::Zygote {

namespace {

int threadCount() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(tasks))
        if (e->d_name[0] != '.') ++n;
    ::closedir(tasks);
    return n;
}

// The workers alive, each with the end of its status line.
std::map<pid_t, int> statusLines;

// Tells the program how each ended worker ended.
void reap(int options) {
    int status = 0;
    pid_t pid = 0;
    while ((pid = ::waitpid(-1, &status, options)) > 0 || (pid < 0 && errno == EINTR)) {
        if (pid <= 0) continue;
        const auto found = statusLines.find(pid);
        if (found == statusLines.end()) continue;
        (void)!::write(found->second, &status, sizeof status);
        ::close(found->second);
        statusLines.erase(found);
    }
}

// A worker: the channel as standard input and output, TMPDIR its folder; it follows `program`,
// the process that asked for it, not this zygote, which may go first.
[[noreturn]] void becomeWorker(int channel, const char* folder, int program) {
    ::setpgid(0, 0);
    ::dup2(channel, STDIN_FILENO);
    ::dup2(channel, STDOUT_FILENO);
    if (channel > STDERR_FILENO) ::close(channel);
    ::setenv("TMPDIR", folder, 1);
    std::signal(SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::_exit(Workers::serve(program));
}

[[noreturn]] void leave(int line) {
    // The program is done (or gone): its workers first, so that their time and their end are
    // the program's to see once it has waited for this process.
    ::close(line);
    reap(0);
    ::_exit(0);
}

}  // namespace

int serve(int given) {
    // Ctrl-C on the terminal is for the program.
    ::setpgid(0, 0);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // The line away from the standard streams, which workers take for their channel; the
    // streams on /dev/null meanwhile, so that no descriptor of ours lands on them.
    const int line = ::fcntl(given, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (line < 0) return 1;
    if (const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO) ::close(null);
    }
    if (given > STDERR_FILENO) ::close(given);
    const int program = ProcessFd::open(::getppid());
    // What every worker needs, once: libvips and its built-in loaders, exiv2; the modules that
    // few files need come when one does. (Each worker sets its malloc arenas itself, before its
    // first thread.)
    ImageLibraries::startWithoutModules();
    // Starting the libraries must not have started a thread: a fork keeps only the caller's.
    const bool alone = threadCount() == 1;

    sigset_t children;
    sigemptyset(&children);
    sigaddset(&children, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &children, nullptr);
    const int ended = ::signalfd(-1, &children, SFD_CLOEXEC | SFD_NONBLOCK);

    for (;;) {
        pollfd p[3] = {{line, POLLIN, 0}, {ended, POLLIN, 0}, {program, POLLIN, 0}};
        const int rc = ::poll(p, 3, ended >= 0 ? -1 : 1000);
        if (rc < 0 && errno != EINTR) leave(line);
        if (ended >= 0 && (p[1].revents & POLLIN)) {
            signalfd_siginfo info;
            while (::read(ended, &info, sizeof info) > 0) {
            }
        }
        reap(WNOHANG);
        if (p[2].revents & POLLIN) leave(line);
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Request request{};
        int fds[FdPassing::kMaxFds];
        if (FdPassing::receive(line, &request, sizeof request, fds) <= 0) leave(line);
        request.folder[kFolderMax - 1] = '\0';
        const int channel = fds[0];
        const int status = fds[1];
        Reply reply{-1, 0};
        if (channel < 0 || status < 0 || !alone) {
            reply.error = alone ? EINVAL : EAGAIN;
        } else {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Nothing of the zygote's but the channel and the program to follow.
                ::close(line);
                ::close(status);
                if (ended >= 0) ::close(ended);
                for (const auto& [other, fd] : statusLines) ::close(fd);
                becomeWorker(channel, request.folder, program);
            }
            if (pid < 0) reply.error = errno;
            reply.pid = pid;
            if (pid > 0) statusLines.emplace(pid, status);
        }
        if (channel >= 0) ::close(channel);
        if (reply.pid <= 0 && status >= 0) ::close(status);
        // Not reaped before the program has its pidfd: the number cannot be reused meanwhile.
        const int pidfd = reply.pid > 0 ? ProcessFd::open(reply.pid) : -1;
        const bool sent = FdPassing::send(line, &reply, sizeof reply, {pidfd});
        if (pidfd >= 0) ::close(pidfd);
        if (!sent) leave(line);
    }
}

}  // namespace plumo::Zygote
