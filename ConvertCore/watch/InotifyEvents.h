#pragma once

#include <sys/inotify.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace plumo {

// Reads every event waiting on a non-blocking inotify descriptor and hands each to `handle`,
// until the queue is empty (or the descriptor fails).
template <std::size_t BufferSize, typename Handle>
void readInotifyEvents(int fd, Handle&& handle) {
    alignas(struct inotify_event) char buffer[BufferSize];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            handle(*event);
        }
    }
}

}  // namespace plumo
