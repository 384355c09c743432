/*
 * Turns its arguments into one posix_spawn call: ordered descriptor actions, process attributes,
 * argv and a filtered environment, with the caller keeping its own `in` and `out` to close.
 */
#include "batch/SealedSpawn.h"

#include "batch/WorkerEnvironment.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <csignal>
#include <vector>

namespace plumo::Workers {

int spawnSealed(const QString& program, const char* command, int in, int out,
                const QString& folder, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The child runs these actions in the order added, so closing from 3 up must come after `in`
    // and `out` are duplicated.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means the child's own pid, so Pool can signal the group with kill(-pid).
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so it must be reset here.
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(program);
    QByteArray word = command;
    char* argv[] = {const_cast<char*>(path.constData()), word.data(), nullptr};
    std::vector<QByteArray> environment = workerEnvironment(folder);
    std::vector<char*> envp;
    // These pointers borrow from `environment`, which must stay unchanged until posix_spawn
    // returns.
    for (QByteArray& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const int rc = ::posix_spawn(pid, path.constData(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return rc;
}

}  // namespace plumo::Workers
