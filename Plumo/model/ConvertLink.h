#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace plumo {

// A hand-over link, plumo://convert?file=…&file=…&preset=…, parsed against the user's home.
// Only files inside the hand-over folders are taken: a link can come from any web page.
struct ConvertLink {
    // The accepted files, as clean local file URLs, in the link's order.
    QList<QUrl> files;
    std::optional<QString> preset;
    // How many `file` values were not taken (unparsable, not a file, outside the folders).
    int refused = 0;

    bool operator==(const ConvertLink&) const = default;

    // None when the link is not plumo://convert.
    static std::optional<ConvertLink> parse(const QUrl& url, const QString& home);

    // The folders links may hand files over from: the XDG user folders for downloads,
    // documents, desktop, pictures and videos, then the English-named folders of `home` that
    // exist. A folder that is the home folder itself (a disabled XDG folder) is left out.
    static QStringList handOverFolders(const QString& home);

    // Whether the URL is a local file strictly inside one of the hand-over folders, once every
    // symbolic link is resolved.
    static bool isAllowed(const QUrl& url, const QString& home);

    // The canonical path: links resolved; for a missing file, its parent's canonical path with
    // the last component appended.
    static QString realPath(const QUrl& url);
    static QString realPath(const QString& path);

    // The absolute, clean local path a file URL names, or none when it names no local file
    // (another scheme, a host, a relative path, a NUL byte).
    static std::optional<QString> localPath(const QUrl& url);
};

}  // namespace plumo
