#include "MediaInFolders.h"

#include "ModelText.h"

#include "Model.h"

#include "batch/FolderMedia.h"
#include "watch/Watch.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

namespace plumo {

namespace {

// The walks of dropped folders, each on a thread of its own; owned by the model, which waits
// for them (stopping the batches) when it goes.
// A Q_OBJECT: Qt 6.8 lets findChild look only for classes with a meta-object of their own.
class FolderWalks : public QObject {
    Q_OBJECT
public:
    explicit FolderWalks(Model& model) : QObject(&model), model_(&model) {
        // One batch a turn of the event loop: a walk that finds ten thousand files at once
        // must not hand them all over in one go, the window frozen meanwhile.
        drain_.setInterval(0);
        connect(&drain_, &QTimer::timeout, this, &FolderWalks::addNext);
    }
    ~FolderWalks() override {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

    static FolderWalks& of(Model& model) {
        auto* walks = model.findChild<FolderWalks*>(QString(), Qt::FindDirectChildrenOnly);
        return walks ? *walks : *new FolderWalks(model);
    }

    // Walks the folders in order; their media reach the model in batches on the main thread,
    // and a folder without any counts as one file that is not media.
    void start(const QStringList& folders, const QSet<QString>& skipFolders) {
        threads_.emplace_back([this, folders, skipFolders] {
            const FolderMedia::Rules rules{skipFolders,
                                           QDir::Name | QDir::IgnoreCase | QDir::LocaleAware};
            QStringList batch;
            const auto post = [&] {
                if (batch.isEmpty()) return;
                bool idle = false;
                {
                    const QMutexLocker lock(&mutex_);
                    idle = pending_.empty();
                    pending_.push_back(std::exchange(batch, QStringList()));
                }
                if (idle)
                    QMetaObject::invokeMethod(&drain_, qOverload<>(&QTimer::start),
                                              Qt::QueuedConnection);
            };
            for (const QString& folder : folders) {
                if (stop_) return;
                const QStringList found = FolderMedia::walk(folder, rules);
                for (const QString& relative : found) {
                    if (stop_) return;
                    batch << folder + QLatin1Char('/') + relative;
                    if (batch.size() >= batchSize) post();
                }
                if (found.isEmpty()) batch << QString();
                post();
            }
        });
    }

    static constexpr qsizetype batchSize = 256;

private:
    void addNext() {
        QStringList files;
        {
            const QMutexLocker lock(&mutex_);
            if (!pending_.empty()) {
                files = std::move(pending_.front());
                pending_.pop_front();
            }
            if (pending_.empty()) drain_.stop();
        }
        if (!files.isEmpty()) model_->add(files);
    }

    Model* model_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    QTimer drain_;
    QMutex mutex_;
    // The batches found and not yet added, in the order found.
    std::deque<QStringList> pending_;
};

}  // namespace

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
    // Files join the queue at once; a tree of ten thousand files is walked off the main thread,
    // the queue filling as it goes.
    QStringList files;
    QStringList folders;
    for (const QString& path : paths) {
        if (!path.isEmpty() && QFileInfo(path).isDir())
            folders << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        else
            files << path;
    }
    if (!files.isEmpty()) model.add(files);
    if (!folders.isEmpty())
        FolderWalks::of(model).start(folders, Watch::outputFolders(model.watched()));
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

#include "MediaInFolders.moc"
