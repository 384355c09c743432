#include "base/Seccomp.h"

#include <seccomp.h>

#include <cerrno>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plumo::Seccomp {

int refuseSockets() {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) return -ENOMEM;
    int rc = 0;
    // An error, not a kill: a library that asks for a name service or a log daemon must simply
    // be told no. (On 32-bit x86, libseccomp also filters these inside socketcall.)
    for (const int call : {SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect)})
        if (rc == 0) rc = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0);
    // io_uring makes sockets and connections without these system calls.
    if (rc == 0) rc = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(io_uring_setup), 0);
    if (rc == 0) rc = ::seccomp_load(filter);
    ::seccomp_release(filter);
    return rc;
}

bool filtered() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Seccomp:", 8) == 0) {
            found = std::strtol(line + 8, nullptr, 10) == 2;
            break;
        }
    }
    std::fclose(status);
    return found;
}

}  // namespace plumo::Seccomp
