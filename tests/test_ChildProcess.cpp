#include "base/ChildProcess.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

ChildProcess::Result shell(const QByteArray& script) {
    return ChildProcess::run(u"/bin/sh"_s, {u"-c"_s, QString::fromUtf8(script)},
                             ChildProcess::Stream::capture, ChildProcess::Stream::nullDevice);
}

// Waits until the process ends (not necessarily reaped); false when it still runs after a
// generous while. Woken by the kernel, not by polling.
bool ends(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 60000);
    ::close(fd);
    return ready == 1;
}

}  // namespace

TEST(ChildProcess, RunsInAProcessGroupOfItsOwn) {
    // Ctrl-C on the terminal goes to the foreground group: the tool must not get it as well.
    const ChildProcess::Result r = shell("echo $$; cut -d' ' -f5 /proc/$$/stat");
    ASSERT_TRUE(r.exitedWithZero());
    const QList<QByteArray> lines = r.captured.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], lines[1]);  // the group is its own
    EXPECT_NE(lines[1].toLongLong(), static_cast<qlonglong>(::getpgrp()));
}

TEST(ChildProcess, GetsDefaultSignalsAndNoOtherDescriptor) {
    const auto old = std::signal(SIGPIPE, SIG_IGN);
    const int leaked = ::open("/dev/null", O_RDONLY);  // without O_CLOEXEC
    const ChildProcess::Result r =
        shell("sed -n 's/^SigIgn:\\t//p' /proc/$$/status; ls /proc/$$/fd | tr '\\n' ' '");
    ::close(leaked);
    std::signal(SIGPIPE, old);
    ASSERT_TRUE(r.exitedWithZero());
    const QList<QByteArray> lines = r.captured.split('\n');
    ASSERT_GE(lines.size(), 2);
    const qulonglong ignored = lines[0].toULongLong(nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0ULL) << lines[0].toStdString();
    EXPECT_FALSE(lines[1].split(' ').contains(QByteArray::number(leaked)))
        << lines[1].toStdString();
}

TEST(ChildProcess, BothStreamsCapturedTogether) {
    const ChildProcess::Result r =
        ChildProcess::run(u"/bin/sh"_s, {u"-c"_s, u"echo out; echo err >&2; exit 3"_s},
                          ChildProcess::Stream::capture, ChildProcess::Stream::capture);
    EXPECT_EQ(r.captured, "out\nerr\n");
    EXPECT_FALSE(r.exitedWithZero());
    EXPECT_EQ(WEXITSTATUS(r.status), 3);
    const ChildProcess::Result missing = ChildProcess::run(
        u"/no/such/tool"_s, {}, ChildProcess::Stream::capture, ChildProcess::Stream::capture);
    EXPECT_EQ(missing.startError, ENOENT);
}

TEST(ChildProcess, DiesWithTheProcessThatWaitsForIt) {
    test::Sandbox box;
    const QString pidFile = box.path(u"pid"_s);
    const QByteArray script = "echo $$ > '" + QFile::encodeName(pidFile) + ".part'; mv '" +
                              QFile::encodeName(pidFile) + ".part' '" + QFile::encodeName(pidFile) +
                              "'; exec sleep 600";
    const pid_t waiter = ::fork();
    if (waiter == 0) {
        // Waits for the tool as a conversion does, until it is killed.
        (void)ChildProcess::run(u"/bin/sh"_s, {u"-c"_s, QString::fromUtf8(script)},
                                ChildProcess::Stream::nullDevice, ChildProcess::Stream::nullDevice);
        ::_exit(0);
    }
    ASSERT_GT(waiter, 0);
    // Until the tool has started (a wait, not a measure).
    for (int i = 0; i < 6000 && !QFile::exists(pidFile); ++i) ::usleep(10000);
    const pid_t tool = static_cast<pid_t>(test::contents(pidFile).trimmed().toInt());
    ASSERT_GT(tool, 0);
    ::kill(waiter, SIGKILL);
    ::waitpid(waiter, nullptr, 0);
    EXPECT_TRUE(ends(tool)) << "the tool outlived the process that started it";
    ::kill(tool, SIGKILL);
}
