#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

// plumo-cli as a process, the way scripts and people run it.
namespace plumo::test {

struct CliResult {
    int status = -1;
    QStringList out;
    QString err;
};

// The program under test (PLUMO_CLI, set by ctest).
QString cliProgram();

// Runs plumo-cli with the arguments, `input` on its standard input.
CliResult runCli(const QStringList& args, const QByteArray& input = {});

// The lines of a process output, without the empty one after the last line break.
QStringList linesOf(const QByteArray& bytes);

// The lines of standard error, in any order: results come in completion order.
QSet<QString> errorLines(const QString& err);

// A small real photo made by ffmpeg's test source, folders made as needed.
QString smallPhoto(const Sandbox& box, const QString& name,
                   const QString& size = QStringLiteral("160x120"));

// The support and config folders plumo-cli uses pointed into the sandbox, so nothing of the
// user's is read or written.
void storesInSandbox(const Sandbox& box);

// Starts plumo-cli with the arguments; waits for it to have started.
void startCli(QProcess& process, const QStringList& args);

}  // namespace plumo::test
