#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace plumo::test {

// A home folder of its own for one test: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into it
// until the object goes. `userDirs` lines ("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"") make
// its user-dirs.dirs.
class TempHome {
public:
    explicit TempHome(const QByteArray& userDirs = {});
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const;
    // Creates a file (and its folders) under the home; returns its absolute path.
    QString file(const QString& relative, const QByteArray& bytes = "x") const;
    QString folder(const QString& relative) const;

private:
    QTemporaryDir dir_;
    QByteArray saved_[3];
    bool had_[3] = {};
};

}  // namespace plumo::test
