/*
 * Calls pidfd_open by its system call number, so no C library wrapper for it is needed.
 */
#include "base/ProcessFd.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>

namespace plumo::ProcessFd {

int open(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace plumo::ProcessFd
