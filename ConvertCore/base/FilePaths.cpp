/*
 * Path rules worked out mostly on the text alone; only exists() and size() ask the disk.
 */
#include "FilePaths.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <sys/stat.h>
#include <climits>

namespace plumo::FilePaths {

// lstat does not follow links, so a link whose target is gone still counts as taken.
bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString standardized(const QString& path) { return QDir::cleanPath(path); }

// Trailing slashes are ignored: "/a/b/" gives "b". The root alone gives an empty name.
QString fileName(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// "/a/b.png" gives "/a", "/b.png" gives "/", and a bare "b.png" gives ".".
QString folderOf(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return p.left(slash);
}

QString toFileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QString fromFileUrl(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || !u.isLocalFile()) return {};
    return u.toLocalFile();
}

// Counts encoded bytes, not characters: an "é" takes two in UTF-8.
bool nameTooLong(const QString& path) {
    return QFile::encodeName(fileName(path)).size() > NAME_MAX;
}

// The number goes before the last dot only: "/a/x.tar.gz" with 2 gives "/a/x.tar 2.gz".
QString numbered(const QString& path, qint64 n) {
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = path.left(path.size() - name.size()) + (dot < 0 ? name : name.left(dot));
    const QString ext = dot < 0 ? QString() : name.mid(dot);  // with its dot
    return stem + QLatin1Char(' ') + QString::number(n) + ext;
}

qint64 size(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return static_cast<qint64>(st.st_size);
}

}  // namespace plumo::FilePaths
