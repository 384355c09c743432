#pragma once

#include <sys/types.h>

// Process descriptors (pidfd_open(2)): a process followed by a descriptor is never mistaken for
// one that took its number since.
namespace plumo::ProcessFd {

// A close-on-exec descriptor of process `pid`; -1 with errno (ENOSYS where the kernel or the C
// library has none).
int open(pid_t pid);

}  // namespace plumo::ProcessFd
