/*
 * Decides from a path, and from what the file system reports about it, whether a file of a watched
 * folder is a source to convert. wants() resolves links, compares locations, then checks names,
 * contents and kind, refusing at the first test that fails. Nothing is remembered between calls
 * except constants built on first use.
 */
#include "watch/Watch.h"

#include "base/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace plumo::Watch {

namespace {

constexpr qint64 fuseSuperMagic = 0x65735546;

// The path with every symbolic link resolved; for a file that is not there (any more), its
// folder's resolved path and its name; unchanged but cleaned when even that fails.
QString resolved(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // Given a null buffer, realpath allocates the result, so it is released with free once
    // decoded.
    if (char* real = ::realpath(QFile::encodeName(clean).constData(), nullptr)) {
        const QString text = QFile::decodeName(real);
        std::free(real);
        return text;
    }
    const QString folder = FilePaths::folderOf(clean);
    if (folder == clean) return clean;
    // A deleted file still lands under its real folder: with /a linked to /data, a vanished
    // /a/x.png gives /data/x.png.
    if (char* real = ::realpath(QFile::encodeName(folder).constData(), nullptr)) {
        QString text = QFile::decodeName(real);
        std::free(real);
        if (!text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
        return text + FilePaths::fileName(clean);
    }
    return clean;
}

}  // namespace

const QString& outputName() {
    static const QString name = QStringLiteral("Convertis");
    return name;
}

QSet<QString> outputFolders(const std::vector<WatchedFolder>& watched) {
    QSet<QString> folders;
    for (const WatchedFolder& folder : watched)
        folders.insert(QDir::cleanPath(folder.outputFolder()));
    return folders;
}

const QSet<QString>& partial() {
    static const QSet<QString> extensions{QStringLiteral("download"), QStringLiteral("crdownload"),
                                          QStringLiteral("part"), QStringLiteral("partial"),
                                          QStringLiteral("tmp")};
    return extensions;
}

bool isPlaceholder(qint64 size, qint64 blocks, qint64 fileSystemType) {
    return fileSystemType == fuseSuperMagic && size > 0 && blocks == 0;
}

bool contentsNotLocal(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Failed calls and links count as local, so wants() does not refuse them at this step.
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct statfs fs {};
    if (::statfs(native.constData(), &fs) != 0) return false;
    return isPlaceholder(st.st_size, st.st_blocks, static_cast<qint64>(fs.f_type));
}

bool wants(const QString& path, const WatchedFolder& folder, MediaKind kind) {
    const QString file = resolved(path);
    QString root = resolved(folder.url());
    // The final slash keeps siblings out: without it /data/in would also accept /data/in2/x.png.
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    if (!file.startsWith(root)) return false;

    const QStringList components =
        file.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only the first level is compared: Convertis/a.webp is refused here, sub/Convertis/a.webp is
    // not.
    if (!components.isEmpty() && components.first() == outputName()) return false;
    // Folders count too, so .cache/a.png is refused, but a hidden folder above the root does not
    // matter.
    for (const QString& component : components) {
        if (component.startsWith(QLatin1Char('.'))) return false;
    }
    if (partial().contains(MediaKinds::extension(path))) return false;
    if (contentsNotLocal(path)) return false;
    return MediaKinds::of(path) == kind;
}

}  // namespace plumo::Watch
