/*
 * Takes the hand-over from an old program to its update through real files and processes.
 * replaceFile moves the new file over the target, launchDetached starts it with the launching
 * process's id in VEY_UPDATED_FROM_PID, and waitForPredecessor reads that variable and returns
 * once the process has gone.
 */
#include "update/UpdateInstall.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A rename keeps the inode number, whereas a copy written beside the original has its own. A path
// that stat cannot read gives 0.
ino_t inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(UpdateInstall, ReplacesTheProgramInOneRenameKeepingItExecutable) {
    plumo::test::Sandbox box;
    const QString target = box.write(QStringLiteral("Plumo-x86_64.AppImage"), "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup);
    const QString part = box.write(QStringLiteral(".Plumo-x86_64.AppImage.update"), "new");
    // Read before the replacement, since the part file no longer exists under its own name
    // afterwards.
    const ino_t written = inode(part);
    EXPECT_EQ(vey::replaceFile(part, target), std::nullopt);
    EXPECT_EQ(plumo::test::contents(target), QByteArray("new"));
    EXPECT_EQ(inode(target), written);  // the very file that was verified, not a copy
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    EXPECT_TRUE(QFile::permissions(target) & QFile::ExeGroup);

    // The first call used up the part file, so this one has no source: it must return an error and
    // leave the target as it was.
    const auto missing = vey::replaceFile(part, target);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(plumo::test::contents(target), QByteArray("new"));
}

TEST(UpdateInstall, TheNewProgramStartsKnowingWhichProcessItReplaces) {
    plumo::test::Sandbox box;
    const QString seen = box.path(QStringLiteral("seen"));
    // The script writes to a .tmp file and renames it, so the loop below cannot find a
    // half-written result.
    const QString program =
        box.write(QStringLiteral("Plumo-x86_64.AppImage"),
                  "#!/bin/sh\necho \"$VEY_UPDATED_FROM_PID $(pwd)\" > '" + seen.toUtf8() +
                      ".tmp' && mv '" + seen.toUtf8() + ".tmp' '" + seen.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(vey::launchDetached(program));
    // The program is detached, so the test polls for its file: 400 turns of 25 ms, about 10
    // seconds at most.
    for (int i = 0; i < 400 && !QFileInfo::exists(seen); ++i) QThread::msleep(25);
    EXPECT_EQ(plumo::test::contents(seen).trimmed(),
              QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                  QFileInfo(program).absolutePath().toUtf8());
}

TEST(UpdateInstall, WaitsForThePredecessorToEnd) {
    QProcess old;
    old.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(old.waitForStarted());
    qputenv("VEY_UPDATED_FROM_PID", QByteArray::number(old.processId()));
    // The old one ends while the new one waits.
    QThread* ending = QThread::create([&old] {
        // The delay leaves time for the wait to begin while the process is still alive.
        QThread::msleep(100);
        ::kill(static_cast<pid_t>(old.processId()), SIGKILL);
    });
    ending->start();
    // A killed child stays a zombie until reaped: reap it as its parent would.
    QThread* reaping = QThread::create([pid = old.processId()] {
        int status = 0;
        ::waitpid(static_cast<pid_t>(pid), &status, 0);
    });
    reaping->start();
    vey::waitForPredecessor();
    // Signal 0 delivers nothing and only asks whether the process exists; a zombie would still
    // count as existing.
    EXPECT_NE(::kill(static_cast<pid_t>(old.processId()), 0), 0);
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("VEY_UPDATED_FROM_PID"));
    // The first thread holds old by reference, so it must finish before old is destroyed.
    ending->wait();
    reaping->wait();
    delete ending;
    delete reaping;

    // Nothing to wait for without the variable, or with nonsense in it.
    vey::waitForPredecessor();
    qputenv("VEY_UPDATED_FROM_PID", "not a pid");
    vey::waitForPredecessor();
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("VEY_UPDATED_FROM_PID"));
}

}  // namespace
