#include "ChildProcess.h"

#include <QFile>

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <vector>

extern char** environ;

namespace plumo::ChildProcess {

bool Result::exitedWithZero() const {
    return startError == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// In the forked child, before exec: only async-signal-safe calls. Returns the errno of the
// first step that failed.
int routeInChild(int fd, Stream stream, int pipeWrite) {
    switch (stream) {
        case Stream::nullDevice: {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null < 0) return errno;
            if (::dup2(null, fd) < 0) return errno;
            ::close(null);
            return 0;
        }
        case Stream::capture:
            return ::dup2(pipeWrite, fd) < 0 ? errno : 0;
        case Stream::toStderr:
            return ::dup2(STDERR_FILENO, fd) < 0 ? errno : 0;
        case Stream::inherit:
            return 0;
    }
    return 0;
}

// Runs in a vfork child, on the parent's memory: it only makes system calls, then execs or
// exits, and never returns.
[[noreturn]] void startChild(pid_t parent, const char* path, char* const* argv, Stream out,
                             Stream err, int pipeWrite, int reportWrite) {
    const auto fail = [reportWrite](int e) {
        (void)!::write(reportWrite, &e, sizeof e);
        ::_exit(127);
    };
    // Its own group: the terminal's Ctrl-C goes to this program, which decides what to stop.
    if (::setpgid(0, 0) != 0) fail(errno);
    // Dies with the thread that waits for it; if that is already gone, do not start at all.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail(errno);
    if (::getppid() != parent) ::_exit(127);
    // What this program ignores or blocks (SIGPIPE, signals held for a handler thread) is not
    // the tool's business.
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) fail(errno);
    // Standard error first, so that a standard output joined to it finds it in place.
    if (const int e = routeInChild(STDERR_FILENO, err, pipeWrite)) fail(e);
    if (const int e = routeInChild(STDOUT_FILENO, out, pipeWrite)) fail(e);
    // Nothing else of this process reaches the child; the report pipe closes on exec.
    for (int fd = STDERR_FILENO + 1; fd < reportWrite; ++fd) ::close(fd);
    ::close_range(static_cast<unsigned>(reportWrite) + 1, ~0U, 0);
    ::execve(path, argv, environ);
    fail(errno);
    ::_exit(127);
}

}  // namespace

Result run(const QString& program, const QStringList& arguments, Stream out, Stream err) {
    Result result;
    const bool capturing = out == Stream::capture || err == Stream::capture;
    int pipeFds[2] = {-1, -1};
    if (capturing && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.startError = errno;
        return result;
    }
    // Tells the parent why exec failed; closed by a successful exec.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        result.startError = errno;
        if (capturing) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        return result;
    }

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage{path};
    for (const QString& a : arguments) storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    // vfork: no copy of this process's memory (a fork cost 9 ms a WebP file here). No signal
    // handler of ours may run in the child before it has reset them: all are held meanwhile.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::vfork();
    if (pid == 0)
        startChild(parent, path.constData(), argv.data(), out, err, pipeFds[1], report[1]);
    const int forkError = pid < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (capturing) ::close(pipeFds[1]);
    ::close(report[1]);
    if (pid < 0) {
        if (capturing) ::close(pipeFds[0]);
        ::close(report[0]);
        result.startError = forkError;
        return result;
    }
    int execError = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == sizeof execError) {
        if (capturing) ::close(pipeFds[0]);
        while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
        }
        result.startError = execError;
        return result;
    }
    if (capturing) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) result.captured.append(buffer, n);
            else if (n == 0 || errno != EINTR) break;
        }
        ::close(pipeFds[0]);
    }
    while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

}  // namespace plumo::ChildProcess
