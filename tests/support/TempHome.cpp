/*
 * Redirects three home variables into a temporary folder and puts them back on destruction. The
 * constructor saves the old values before overriding them, and the path helpers build on the same
 * canonical home.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plumo::test {

namespace {
const char* const kVariables[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
}

TempHome::TempHome(const QByteArray& userDirs) {
    for (int i = 0; i < 3; ++i) {
        had_[i] = qEnvironmentVariableIsSet(kVariables[i]);
        saved_[i] = qgetenv(kVariables[i]);
    }
    // Canonical, so that expected paths compare with resolved ones (/tmp may be a link).
    const QString home = QFileInfo(dir_.path()).canonicalFilePath();
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    QDir(home).mkpath(QStringLiteral(".config"));
    if (!userDirs.isEmpty()) {
        QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly)) dirs.write(userDirs);
    }
}

TempHome::~TempHome() {
    // This body runs before dir_ is destroyed, so the variables stop naming the folder before it
    // is deleted.
    for (int i = 0; i < 3; ++i) {
        // An unset variable and an empty one both read as an empty array; only the flag tells them
        // apart.
        if (had_[i])
            qputenv(kVariables[i], saved_[i]);
        else
            qunsetenv(kVariables[i]);
    }
}

QString TempHome::path() const { return QFileInfo(dir_.path()).canonicalFilePath(); }

QString TempHome::folder(const QString& relative) const {
    const QString p = path() + QLatin1Char('/') + relative;
    QDir().mkpath(p);
    return p;
}

QString TempHome::file(const QString& relative, const QByteArray& bytes) const {
    const QString p = path() + QLatin1Char('/') + relative;
    // Opening a file for writing creates no folders, so for "a/b.txt" the folder "a" is made
    // first.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return p;
}

}  // namespace plumo::test
