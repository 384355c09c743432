#include "MediaInFolders.h"

#include "Model.h"

#include "media/MediaKind.h"

#include <QDir>
#include <QFileInfo>

namespace plumo {

namespace {

void collect(const QString& folder, QStringList& out) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // A link to a folder may lead back up the tree.
            if (!entry.isSymLink()) collect(entry.filePath(), out);
        } else if (MediaKinds::of(entry.fileName())) {
            out << entry.absoluteFilePath();
        }
    }
}

}  // namespace

QStringList expandFolders(const QStringList& paths) {
    QStringList out;
    out.reserve(paths.size());
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!path.isEmpty() && info.isDir())
            collect(info.absoluteFilePath(), out);
        else
            out << path;
    }
    return out;
}

void addWithFolders(Model& model, const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const qsizetype before = files.size();
        files << expandFolders({path});
        // A folder without media is refused like a file that is not media (an empty path).
        if (files.size() == before) files << QString();
    }
    model.add(files);
}

void addFolderWithPanel(Model& model) {
    if (!model.panels()) return;
    OpenPanelRequest request;
    request.prompt = QStringLiteral("Ajouter");
    request.files = false;
    request.directories = true;
    const std::optional<QStringList> chosen = model.panels()->open(request);
    if (chosen && !chosen->isEmpty()) addWithFolders(model, *chosen);
}

}  // namespace plumo
