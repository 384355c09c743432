#include "batch/Zygote.h"

#include "batch/Workers.h"
#include "image/ImageLibraries.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plumo::Zygote {

namespace {

// The parent's end of the line to the zygote; -1 when there is none.
int line = -1;
pid_t zygotePid = -1;
std::mutex lineMutex;

constexpr size_t kFolderMax = 4096;

int threadCount() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(tasks))
        if (e->d_name[0] != '.') ++n;
    ::closedir(tasks);
    return n;
}

// Sends bytes and, when given, one descriptor.
bool sendWithFd(int socket, const void* data, size_t size, int fd) {
    iovec iov{const_cast<void*>(data), size};
    msghdr message{};
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    for (;;) {
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(size);
    }
}

// Receives one message and its descriptor (-1 when none came); the byte count, or -1.
ssize_t receiveWithFd(int socket, void* data, size_t size, int* fd) {
    iovec iov{data, size};
    msghdr message{};
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    *fd = -1;
    ssize_t n = 0;
    do {
        n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h))
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS)
            std::memcpy(fd, CMSG_DATA(h), sizeof(int));
    return n;
}

struct Request {
    char folder[kFolderMax];
};

struct Reply {
    pid_t pid;
    int error;
};

// A worker: the channel as standard input and output, TMPDIR its folder.
[[noreturn]] void becomeWorker(int channel, const char* folder, int zygoteLine) {
    ::close(zygoteLine);
    ::setpgid(0, 0);
    ::dup2(channel, STDIN_FILENO);
    ::dup2(channel, STDOUT_FILENO);
    if (channel > STDERR_FILENO) ::close(channel);
    ::setenv("TMPDIR", folder, 1);
    // No PR_SET_PDEATHSIG here: the worker follows the zygote's end itself (Workers::serve) and
    // takes its cwebp or ffmpeg along, which a SIGKILL from the kernel would not.
    std::signal(SIGCHLD, SIG_DFL);
    ::_exit(Workers::serve());
}

[[noreturn]] void serveRequests(int socket, pid_t parent) {
    // Gone already, before the death signal was armed.
    if (::getppid() != parent) ::_exit(0);
    // Ctrl-C on the terminal is for the parent.
    ::setpgid(0, 0);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    // What every worker needs, once: libvips and its built-in loaders, exiv2; the modules that
    // few files need come when one does. (Each worker sets its malloc arenas itself, before its
    // first thread.)
    ImageLibraries::startWithoutModules();
    // Starting the libraries must not have started a thread: a fork keeps only the caller's.
    const bool alone = threadCount() == 1;
    for (;;) {
        pollfd p{socket, POLLIN, 0};
        const int rc = ::poll(&p, 1, 1000);
        // Workers that ended wait here as zombies until reaped; their pidfd in the parent stays
        // valid meanwhile.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (rc < 0 && errno != EINTR) ::_exit(1);
        if (rc <= 0) continue;
        Request request{};
        int channel = -1;
        const ssize_t n = receiveWithFd(socket, &request, sizeof request, &channel);
        if (n <= 0) {
            // The parent is done (or gone): its workers first, so that their time and their
            // end are the parent's to see once it has waited for this process.
            while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
            }
            ::_exit(0);
        }
        request.folder[kFolderMax - 1] = '\0';
        Reply reply{-1, 0};
        if (channel < 0 || !alone) {
            reply.error = alone ? EINVAL : EAGAIN;
        } else {
            const pid_t pid = ::fork();
            if (pid == 0) becomeWorker(channel, request.folder, socket);
            if (pid < 0) reply.error = errno;
            reply.pid = pid;
        }
        if (channel >= 0) ::close(channel);
        int pidfd = -1;
#ifdef SYS_pidfd_open
        // Not reaped before the parent has its pidfd: the number cannot be reused meanwhile.
        if (reply.pid > 0) pidfd = static_cast<int>(::syscall(SYS_pidfd_open, reply.pid, 0));
#endif
        const bool sent = sendWithFd(socket, &reply, sizeof reply, pidfd);
        if (pidfd >= 0) ::close(pidfd);
        if (!sent) ::_exit(0);
    }
}

}  // namespace

bool start() {
    std::lock_guard lock(lineMutex);
    if (line >= 0) return true;
    if (threadCount() != 1) return false;  // too late: fork would keep this thread only
    if (const char* setting = std::getenv("PLUMO_ZYGOTE");
        setting && std::strcmp(setting, "off") == 0)
        return false;
    // Conversions kept in this process need no zygote.
    if (const char* setting = std::getenv("PLUMO_WORKER");
        setting &&
        (!*setting || std::strcmp(setting, "off") == 0 || std::strcmp(setting, "0") == 0))
        return false;
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (pid == 0) {
        ::close(ends[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Nothing of the parent's but the standard streams and this line.
        ::close_range(STDERR_FILENO + 1, ends[1] - 1, 0);
        ::close_range(ends[1] + 1, ~0U, 0);
        serveRequests(ends[1], parent);
    }
    ::close(ends[1]);
    line = ends[0];
    zygotePid = pid;
    return true;
}

void stop() {
    std::lock_guard lock(lineMutex);
    if (zygotePid <= 0) return;
    if (line >= 0) ::close(line);
    line = -1;
    while (::waitpid(zygotePid, nullptr, 0) < 0 && errno == EINTR) {
    }
    zygotePid = -1;
}

bool running() {
    std::lock_guard lock(lineMutex);
    return line >= 0;
}

std::optional<Spawned> spawn(int channel, const QString& folder) {
    std::lock_guard lock(lineMutex);
    if (line < 0) return std::nullopt;
    Request request{};
    const QByteArray native = QFile::encodeName(folder);
    if (static_cast<size_t>(native.size()) >= kFolderMax) return std::nullopt;
    std::memcpy(request.folder, native.constData(), static_cast<size_t>(native.size()));
    Reply reply{-1, 0};
    int pidfd = -1;
    if (!sendWithFd(line, &request, sizeof request, channel) ||
        receiveWithFd(line, &reply, sizeof reply, &pidfd) != static_cast<ssize_t>(sizeof reply)) {
        // The zygote is gone: programs are started instead from now on.
        ::close(line);
        line = -1;
        if (pidfd >= 0) ::close(pidfd);
        return std::nullopt;
    }
    if (reply.pid <= 0) {
        if (pidfd >= 0) ::close(pidfd);
        return std::nullopt;
    }
    return Spawned{reply.pid, pidfd};
}

}  // namespace plumo::Zygote
