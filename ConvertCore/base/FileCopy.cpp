/*
 * Copies bytes between two descriptors through a 64 KiB stack buffer; the caller keeps ownership
 * of both, and neither is closed here.
 */
#include "base/FileCopy.h"

#include <unistd.h>
#include <cerrno>

namespace plumo::FileCopy {

int contents(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // write() may take fewer bytes than offered, so the rest is offered again.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

}  // namespace plumo::FileCopy
