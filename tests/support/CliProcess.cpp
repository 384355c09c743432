/*
 * Runs the program named by PLUMO_CLI and puts its output into forms a test can compare. runCli
 * waits for the end and collects everything, while startCli returns once the process has started
 * and leaves the rest to the caller.
 */
#include "support/CliProcess.h"

#include "support/MediaClips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace plumo::test {

QString cliProgram() { return qEnvironmentVariable("PLUMO_CLI"); }

CliResult runCli(const QStringList& args, const QByteArray& input) {
    if (cliProgram().isEmpty()) ADD_FAILURE() << "PLUMO_CLI is not set: run the test under ctest";
    QProcess p;
    p.start(cliProgram(), args);
    CliResult r;
    if (!p.waitForStarted(-1)) return r;
    p.write(input);
    // Gives the child end of file on standard input; one that reads to the end would otherwise
    // keep the unlimited wait below from returning.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // A crash becomes -2, apart from the exit codes.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = linesOf(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // "a\nb\n" splits into a, b and an empty piece, dropped here; empty input gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QSet<QString> errorLines(const QString& err) {
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    // As a set, the lines lose their order and repeats.
    return QSet<QString>(lines.begin(), lines.end());
}

QString smallPhoto(const Sandbox& box, const QString& name, const QString& size) {
    QDir().mkpath(QFileInfo(box.path(name)).absolutePath());
    return makeMedia(box, name,
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=") + size, QStringLiteral("-frames:v"),
                      QStringLiteral("1")});
}

void storesInSandbox(const Sandbox& box) {
    // Children inherit the environment as it is when they start, so this must come before runCli
    // or startCli.
    qputenv("XDG_DATA_HOME", QFile::encodeName(box.path(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(box.path(QStringLiteral("config"))));
}

void startCli(QProcess& process, const QStringList& args) {
    process.start(cliProgram(), args);
    EXPECT_TRUE(process.waitForStarted(-1));
}

}  // namespace plumo::test
