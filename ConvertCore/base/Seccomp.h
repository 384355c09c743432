#pragma once

// A seccomp filter for processes that must not talk to anything but what they were given: the
// Landlock rules bound files, not sockets (a named UNIX socket outside the sandbox, the session
// bus, the X server, stay reachable through connect).
namespace plumo::Seccomp {

// Refuses, for this process (all its threads) and every program it starts afterwards, the making
// of sockets and connections: socket, socketpair and connect fail with EACCES, and io_uring (which
// could make them without those calls) with ENOSYS. Sockets already open keep working. Returns 0,
// or -errno when the filter could not be installed (nothing is refused then).
int refuseSockets();

// Whether this process runs under a seccomp filter (the kernel's own count, from /proc).
bool filtered();

}  // namespace plumo::Seccomp
