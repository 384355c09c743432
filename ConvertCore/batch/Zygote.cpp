#include "batch/Zygote.h"

#include "batch/FdPassing.h"
#include "batch/SealedSpawn.h"
#include "batch/Workers.h"
#include "batch/ZygoteRequest.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace plumo::Zygote {

namespace {

// The parent's end of the line to the zygote; -1 when there is none.
int line = -1;
pid_t zygotePid = -1;
QString zygoteProgram;
// Whether a worker was asked for: a zygote that made none holds nothing to wait for.
bool asked = false;
std::mutex lineMutex;

// Starts `program zygote` with the workers' environment, its line as standard input. Under the
// lock.
bool launch(const QString& program) {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    pid_t pid = -1;
    const int rc = Workers::spawnSealed(program, "zygote", ends[1], -1, QString(), &pid);
    ::close(ends[1]);
    if (rc != 0) {
        ::close(ends[0]);
        return false;
    }
    line = ends[0];
    zygotePid = pid;
    zygoteProgram = program;
    return true;
}

// Ends and reaps a zygote that no longer answers. Under the lock.
void bury() {
    if (line >= 0) ::close(line);
    line = -1;
    if (zygotePid > 0) {
        ::kill(zygotePid, SIGKILL);
        while (::waitpid(zygotePid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    zygotePid = -1;
}

// One request and its reply; false when the zygote did not answer. Under the lock.
bool ask(int channel, int statusEnd, const QByteArray& folder, Reply* reply, int* pidfd) {
    Request request{};
    std::memcpy(request.folder, folder.constData(), static_cast<size_t>(folder.size()));
    int fds[FdPassing::kMaxFds];
    std::fill(std::begin(fds), std::end(fds), -1);  // none received when the send fails
    if (!FdPassing::send(line, &request, sizeof request, {channel, statusEnd}) ||
        FdPassing::receive(line, reply, sizeof *reply, fds) != static_cast<ssize_t>(sizeof *reply)) {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
        return false;
    }
    *pidfd = fds[0];
    if (fds[1] >= 0) ::close(fds[1]);
    return true;
}

}  // namespace

bool start() {
    std::lock_guard lock(lineMutex);
    if (line >= 0) return true;
    if (const char* setting = std::getenv("PLUMO_ZYGOTE");
        setting && std::strcmp(setting, "off") == 0)
        return false;
    const std::optional<QString> program = Workers::program();
    return program && launch(*program);
}

void stop() {
    std::lock_guard lock(lineMutex);
    if (zygotePid <= 0) return;
    if (line >= 0) ::close(line);
    line = -1;
    // Unused (a usage error after its start), it need not finish starting its libraries first.
    if (!asked) ::kill(zygotePid, SIGKILL);
    while (::waitpid(zygotePid, nullptr, 0) < 0 && errno == EINTR) {
    }
    zygotePid = -1;
    asked = false;
}

bool running() {
    std::lock_guard lock(lineMutex);
    return line >= 0;
}

pid_t process() {
    std::lock_guard lock(lineMutex);
    return line >= 0 ? zygotePid : -1;
}

std::optional<Spawned> spawn(int channel, const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (static_cast<size_t>(native.size()) >= kFolderMax) return std::nullopt;
    int status[2] = {-1, -1};
    if (::pipe2(status, O_CLOEXEC) != 0) return std::nullopt;
    std::lock_guard lock(lineMutex);
    Reply reply{-1, 0};
    int pidfd = -1;
    if (line >= 0) asked = true;
    bool answered = line >= 0 && ask(channel, status[1], native, &reply, &pidfd);
    if (!answered && line >= 0) {
        // The zygote is gone (killed, most likely): a new one takes its place.
        const QString program = zygoteProgram;
        bury();
        answered = launch(program) && ask(channel, status[1], native, &reply, &pidfd);
        if (!answered) bury();  // programs are started instead from now on
    }
    ::close(status[1]);
    if (!answered || reply.pid <= 0) {
        ::close(status[0]);
        if (pidfd >= 0) ::close(pidfd);
        return std::nullopt;
    }
    return Spawned{reply.pid, pidfd, status[0]};
}

}  // namespace plumo::Zygote
