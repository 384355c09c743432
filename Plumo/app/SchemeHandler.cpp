/*
 * Finds out whether a link scheme has a declared handler by reading the desktop's association
 * files as text. The one-argument exists() supplies the standard folders, the other goes through
 * them in order and stops at the first file in which mentions() finds the scheme.
 */
#include "SchemeHandler.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace plumo::SchemeHandler {

namespace {

bool mentions(const QString& path, const QByteArray& mime) {
    QFile file(path);
    // A missing or unreadable file counts as no mention, so callers need not check which files
    // exist.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // "x-scheme-handler/morrin=app.desktop" or "MimeType=…;x-scheme-handler/morrin;…"
        if (line.startsWith(mime + '=') && line.size() > mime.size() + 1) return true;
        if (line.startsWith("MimeType=")) {
            // 9 is the length of "MimeType=". Whole entries are compared, so
            // "x-scheme-handler/morrin2" does not pass for "x-scheme-handler/morrin".
            for (const QByteArray& type : line.mid(9).split(';')) {
                if (type.trimmed() == mime) return true;
            }
        }
    }
    return false;
}

}  // namespace

bool exists(const QString& scheme, const QStringList& configFolders,
            const QStringList& dataFolders) {
    const QByteArray mime = "x-scheme-handler/" + scheme.toUtf8();
    for (const QString& folder : configFolders) {
        if (mentions(folder + QStringLiteral("/mimeapps.list"), mime)) return true;
    }
    for (const QString& folder : dataFolders) {
        const QDir applications(folder + QStringLiteral("/applications"));
        if (mentions(applications.filePath(QStringLiteral("mimeinfo.cache")), mime)) return true;
        for (const QString& entry :
             applications.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable)) {
            if (mentions(applications.filePath(entry), mime)) return true;
        }
    }
    return false;
}

bool exists(const QString& scheme) {
    return exists(scheme, QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
                  QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

}  // namespace plumo::SchemeHandler
