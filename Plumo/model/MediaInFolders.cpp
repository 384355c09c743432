#include "MediaInFolders.h"

#include "Model.h"

#include "media/MediaKind.h"

#include <QDir>
#include <QPointer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <QFileInfo>

namespace plumo {

namespace {

// Walks a folder, handing each medium found to `found`; stops early when `stop` says so.
void walk(const QString& folder, const std::function<void(const QString&)>& found,
          const std::function<bool()>& stop) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                   QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& entry : entries) {
        if (stop && stop()) return;
        if (entry.isDir()) {
            // A link to a folder may lead back up the tree.
            if (!entry.isSymLink()) walk(entry.filePath(), found, stop);
        } else if (MediaKinds::of(entry.fileName())) {
            found(entry.absoluteFilePath());
        }
    }
}

void collect(const QString& folder, QStringList& out) {
    walk(folder, [&out](const QString& file) { out << file; }, {});
}

// The walks of dropped folders, each on a thread of its own; owned by the model, which waits
// for them (stopping them first) when it goes.
class FolderWalks : public QObject {
public:
    explicit FolderWalks(Model& model) : QObject(&model), model_(&model) {}
    ~FolderWalks() override {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

    static FolderWalks& of(Model& model) {
        auto* walks = model.findChild<FolderWalks*>(QString(), Qt::FindDirectChildrenOnly);
        return walks ? *walks : *new FolderWalks(model);
    }

    // Walks the folders in order; their media reach the model in batches as they are found, on
    // the main thread, and a folder without any counts as one file that is not media.
    void start(const QStringList& folders) {
        QPointer<Model> model(model_);
        threads_.emplace_back([this, model, folders] {
            QStringList batch;
            const auto post = [&] {
                if (batch.isEmpty()) return;
                QMetaObject::invokeMethod(
                    this, [model, files = std::move(batch)] {
                        if (model) model->add(files);
                    },
                    Qt::QueuedConnection);
                batch = QStringList();
            };
            for (const QString& folder : folders) {
                bool any = false;
                walk(
                    folder,
                    [&](const QString& file) {
                        any = true;
                        batch << file;
                        if (batch.size() >= batchSize) post();
                    },
                    [this] { return stop_.load(); });
                if (!any) batch << QString();
                post();
            }
        });
    }

    static constexpr qsizetype batchSize = 256;

private:
    Model* model_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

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
    // Files join the queue at once; a tree of ten thousand files is walked off the main thread,
    // the queue filling as it goes.
    QStringList files;
    QStringList folders;
    for (const QString& path : paths) {
        if (!path.isEmpty() && QFileInfo(path).isDir())
            folders << QFileInfo(path).absoluteFilePath();
        else
            files << path;
    }
    if (!files.isEmpty()) model.add(files);
    if (!folders.isEmpty()) FolderWalks::of(model).start(folders);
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
