/*
 * Runs the program named by PLUMO_APP to its end in a copy of this environment stripped of display
 * and session bus.
 */
#include "PlumoProcess.h"

#include <QProcess>

namespace plumo::test {

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

int runPlumo(const QStringList& arguments, QByteArray* out, QByteArray* err) {
    QProcess plumo;
    plumo.setProcessEnvironment(withoutDisplay());
    plumo.start(qEnvironmentVariable("PLUMO_APP"), arguments);
    // A program that does not start or exceeds 60 seconds gives -1 and leaves out and err
    // untouched.
    if (!plumo.waitForFinished(60000)) return -1;
    if (out != nullptr) *out = plumo.readAllStandardOutput();
    if (err != nullptr) *err = plumo.readAllStandardError();
    return plumo.exitStatus() == QProcess::NormalExit ? plumo.exitCode() : -1;
}

}  // namespace plumo::test
