/*
 * Carries a block of bytes over a Unix socket with open descriptors attached as SCM_RIGHTS control
 * data. The receiver gets its own duplicates and must close them; the sender's stay open.
 */
#include "batch/FdPassing.h"

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace plumo::FdPassing {

bool send(int socket, const void* data, size_t size, std::initializer_list<int> fds) {
    iovec iov{const_cast<void*>(data), size};
    msghdr message{};
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    int list[kMaxFds];
    int count = 0;
    // Negative entries are left out and later ones move up, so 5, -1, 7 goes out as 5, 7.
    for (const int fd : fds)
        if (fd >= 0 && count < kMaxFds) list[count++] = fd;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof list)] = {};
    if (count > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * size_t(count));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * size_t(count));
        std::memcpy(CMSG_DATA(header), list, sizeof(int) * size_t(count));
    }
    for (;;) {
        // With MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE that could end
        // the process.
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(size);
    }
}

ssize_t receive(int socket, void* data, size_t size, int (&fds)[kMaxFds]) {
    iovec iov{data, size};
    msghdr message{};
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    for (int& fd : fds) fd = -1;
    ssize_t n = 0;
    do {
        // Close-on-exec is set as the descriptors arrive, so a program started meanwhile by
        // another thread cannot inherit them.
        n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    int index = 0;
    for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
        // cmsg_len counts the header too; with 4-byte ints, 8 bytes beyond it mean two
        // descriptors.
        const size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t k = 0; k < count; ++k) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(h) + k * sizeof(int), sizeof fd);
            // A descriptor without a slot is already open in this process and would leak if not
            // closed.
            if (index < kMaxFds)
                fds[index++] = fd;
            else
                ::close(fd);
        }
    }
    // End of stream and errors both return -1, with every slot closed and reset.
    if (n <= 0) {
        for (int& fd : fds) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        return -1;
    }
    return n;
}

}  // namespace plumo::FdPassing
