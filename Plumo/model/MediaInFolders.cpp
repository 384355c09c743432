#include "MediaInFolders.h"

#include "ModelText.h"

#include "Model.h"

#include "batch/FolderMedia.h"
#include "watch/Watch.h"

#include <QDir>
#include <QFileInfo>

namespace plumo {

QStringList expandFolders(const QStringList& paths, const QSet<QString>& skipFolders) {
    QStringList out;
    out.reserve(paths.size());
    const FolderMedia::Rules rules{skipFolders, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware};
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isDir()) {
            out << path;
            continue;
        }
        const QString folder = QDir::cleanPath(info.absoluteFilePath());
        for (const QString& relative : FolderMedia::walk(folder, rules))
            out << folder + QLatin1Char('/') + relative;
    }
    return out;
}

void addWithFolders(Model& model, const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const qsizetype before = files.size();
        files << expandFolders({path}, Watch::outputFolders(model.watched()));
        // A folder without media is refused like a file that is not media (an empty path).
        if (files.size() == before) files << QString();
    }
    model.add(files);
}

void addFolderWithPanel(Model& model) {
    if (!model.panels()) return;
    OpenPanelRequest request;
    request.prompt = ModelText::tr("Ajouter");
    request.files = false;
    request.directories = true;
    const std::optional<QStringList> chosen = model.panels()->open(request);
    if (chosen && !chosen->isEmpty()) addWithFolders(model, *chosen);
}

}  // namespace plumo
