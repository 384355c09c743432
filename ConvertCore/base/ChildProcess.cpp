#include "ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace plumo::ChildProcess {

bool Result::exitedWithZero() const {
    return startError == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

void route(posix_spawn_file_actions_t* actions, int fd, Stream stream, int pipeWrite) {
    switch (stream) {
        case Stream::nullDevice:
            posix_spawn_file_actions_addopen(actions, fd, "/dev/null", O_WRONLY, 0);
            break;
        case Stream::capture:
            posix_spawn_file_actions_adddup2(actions, pipeWrite, fd);
            break;
        case Stream::toStderr:
            posix_spawn_file_actions_adddup2(actions, STDERR_FILENO, fd);
            break;
        case Stream::inherit:
            break;
    }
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

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage{path};
    for (const QString& a : arguments) storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Standard error first, so that a standard output joined to it finds it in place.
    route(&actions, STDERR_FILENO, err, pipeFds[1]);
    route(&actions, STDOUT_FILENO, out, pipeFds[1]);
    // Nothing else of this process reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (capturing) ::close(pipeFds[1]);
    if (rc != 0) {
        if (capturing) ::close(pipeFds[0]);
        result.startError = rc;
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
