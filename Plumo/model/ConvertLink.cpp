/*
 * Parses hand-over links and decides which files they may bring in. parse() walks the query in
 * order and puts each file value through isAllowed(), which gets a path from localPath() and looks
 * for it under the folders of handOverFolders(). Both sides of that comparison go through
 * realPath(): otherwise a symbolic link inside a folder could lead out of it, and a folder that is
 * itself a link would not match its own files.
 */
#include "ConvertLink.h"

#include "AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace plumo {

namespace {

struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// The query as written: an item without "=" has no value, "file=" has an empty one.
QList<QueryItem> queryItems(const QUrl& url) {
    QList<QueryItem> items;
    // Split while still encoded, then decoded piece by piece: "file=a%26b" stays one item with the
    // value "a&b".
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    if (query.isEmpty()) return items;
    for (const QByteArray& piece : query.split('&')) {
        // The first "=" alone separates, so "file=a=b" has the value "a=b".
        const qsizetype equals = piece.indexOf('=');
        QueryItem item;
        if (equals < 0) {
            item.name = QUrl::fromPercentEncoding(piece);
        } else {
            item.name = QUrl::fromPercentEncoding(piece.left(equals));
            item.value = QUrl::fromPercentEncoding(piece.mid(equals + 1));
        }
        items.append(item);
    }
    return items;
}

}  // namespace

std::optional<QString> ConvertLink::localPath(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QStringLiteral("file")) return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host != QStringLiteral("localhost")) return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    // Tested after decoding, so an encoded NUL byte is seen as well.
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

// canonicalFilePath() is empty for a path that does not exist, so this climbs to the nearest
// existing ancestor, resolves it and puts the missing names back. If /home/a/dl links to /data/dl,
// a missing /home/a/dl/x/y.png gives /data/dl/x/y.png. The root ends the recursion.
QString ConvertLink::realPath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (clean == QStringLiteral("/")) return clean;
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
    const QString base = realPath(parent);
    return (base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')) +
           clean.mid(slash + 1);
}

QString ConvertLink::realPath(const QUrl& url) {
    // A URL that localPath() turns down still gets its path part resolved, so a result here does
    // not mean the URL names a local file.
    return realPath(localPath(url).value_or(url.path(QUrl::FullyDecoded)));
}

QStringList ConvertLink::handOverFolders(const QString& home) {
    const QString homeReal = realPath(home);
    QStringList folders;
    const auto take = [&](const QString& folder) {
        if (folder.isEmpty()) return;
        const QString clean = QDir::cleanPath(folder);
        const QString real = realPath(clean);
        // A disabled XDG folder points at the home folder itself: that would open all of it.
        if (real == homeReal || real == QStringLiteral("/")) return;
        // The clean path is kept, not the resolved one, so isAllowed() has to resolve it again. A
        // folder found by both loops is listed once.
        if (!folders.contains(clean)) folders.append(clean);
    };
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DesktopLocation, QStandardPaths::PicturesLocation,
                                QStandardPaths::MoviesLocation}) {
        take(QStandardPaths::writableLocation(location));
    }
    for (const char* english : {"Downloads", "Documents", "Desktop", "Pictures", "Movies"}) {
        const QString folder = home + QLatin1Char('/') + QLatin1String(english);
        if (QFileInfo(folder).isDir()) take(folder);
    }
    return folders;
}

bool ConvertLink::isAllowed(const QUrl& url, const QString& home) {
    const std::optional<QString> path = localPath(url);
    if (!path) return false;
    const QString real = realPath(*path);
    for (const QString& folder : handOverFolders(home)) {
        // The slash keeps siblings out: /home/a/Documents2/x.png does not start with
        // "/home/a/Documents/". The folder itself does not match either.
        const QString prefix = realPath(folder) + QLatin1Char('/');
        if (real.startsWith(prefix) && real.size() > prefix.size()) return true;
    }
    return false;
}

std::optional<ConvertLink> ConvertLink::parse(const QUrl& url, const QString& home) {
    if (url.scheme() != AppInfo::scheme() || url.host() != QStringLiteral("convert")) {
        return std::nullopt;
    }
    ConvertLink link;
    int given = 0;
    bool presetSeen = false;
    for (const QueryItem& item : queryItems(url)) {
        if (item.name == QStringLiteral("preset")) {
            // The first preset decides even when it is empty: "preset=&preset=web" leaves preset
            // unset.
            if (!presetSeen && item.value && !item.value->isEmpty()) link.preset = item.value;
            presetSeen = true;
            continue;
        }
        // A bare "file" without "=" is not counted; "file=" is counted, then refused for its empty
        // URL.
        if (item.name != QStringLiteral("file") || !item.value) continue;
        ++given;
        // Tolerant, as link makers often leave a space or a "%" unencoded; the path checked is
        // the decoded one, and it is the one handed over.
        const QUrl file(*item.value, QUrl::TolerantMode);
        // A value dropped here has already been counted in given. Passing isAllowed() also means
        // that localPath() has a value, which the dereference below relies on.
        if (file.isEmpty() || !file.isValid() || !isAllowed(file, home)) continue;
        // What was checked is what is handed over: the clean path, not the raw text.
        link.files.append(QUrl::fromLocalFile(*localPath(file)));
    }
    // Three values counted and two taken leave refused at 1.
    link.refused = given - int(link.files.size());
    return link;
}

}  // namespace plumo
