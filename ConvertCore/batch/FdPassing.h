#pragma once

#include <sys/types.h>
#include <cstddef>
#include <initializer_list>

// Descriptors passed along a UNIX socket with one message (SCM_RIGHTS): how the program and its
// zygote hand each other a worker's channel, its status line and its process descriptor.
namespace plumo::FdPassing {

constexpr int kMaxFds = 2;

// Sends `size` bytes and the descriptors (those below 0 left out) in one message.
bool send(int socket, const void* data, size_t size, std::initializer_list<int> fds);

// Receives one message and up to kMaxFds descriptors (close-on-exec), the rest of `fds` set to
// -1; the byte count, or -1 at the end or on an error.
ssize_t receive(int socket, void* data, size_t size, int (&fds)[kMaxFds]);

}  // namespace plumo::FdPassing
