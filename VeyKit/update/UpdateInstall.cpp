/*
 * Swaps a prepared program file into place and hands over from the running process to the new one.
 * The file is made executable, flushed to disk and then renamed over the target. A launched
 * program receives this process's id through an environment variable, and at its own start it
 * reads that id and polls until the old process is gone.
 */
#include "update/UpdateInstall.h"

#include "KitText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vey {

namespace {

const char* const predecessorVariable = "VEY_UPDATED_FROM_PID";

}  // namespace

std::optional<UpdateError> replaceFile(const QString& part, const QString& target) {
    // With no target yet there are no bits to carry over, and only the owner bits added below
    // apply; an existing target also keeps its group and other bits.
    QFile::Permissions mode =
        QFileInfo(target).exists() ? QFile::permissions(target) : QFile::Permissions{};
    mode |= QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
            QFile::WriteUser | QFile::ExeUser;
    if (!QFile::setPermissions(part, mode)) {
        return UpdateError{KitText::tr("La mise à jour n’a pas pu être rendue exécutable.")};
    }
    // On the disk before it takes the old one's place, so a crash leaves one whole program.
    QFile written(part);
    if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0) {
        return UpdateError{
            KitText::tr("La mise à jour n’a pas pu être enregistrée sur le disque.")};
    }
    written.close();
    // rename(2) replaces the target atomically; QFile::rename refuses an existing one.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        return UpdateError{KitText::tr("La mise à jour n’a pas pu remplacer « %1 » : %2")
                               .arg(target, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    return std::nullopt;
}

bool launchDetached(const QString& program) {
    QProcess process;
    process.setProgram(program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(predecessorVariable),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    return process.startDetached();
}

void waitForPredecessor() {
    bool ok = false;
    const qint64 pid = qEnvironmentVariable(predecessorVariable).toLongLong(&ok);
    qunsetenv(predecessorVariable);
    // An unset or non-numeric variable leaves `ok` false, so a program started the ordinary way
    // does not wait. Zero and negative ids would make kill address process groups.
    if (!ok || pid <= 1) return;
    // Signal 0 delivers nothing and only tests for existence; 100 rounds of 50 ms cap the wait at
    // about 5 seconds.
    for (int i = 0; i < 100 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i) QThread::msleep(50);
}

}  // namespace vey
