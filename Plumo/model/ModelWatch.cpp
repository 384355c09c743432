/*
 * Joins the model to its WatchService and edits the list of watched folders. startWatching builds
 * the service, re-emits its signals as the model's own and starts it; it has to run before
 * restartWatcher or persistWatched, which go straight through watching_. An edit of the list
 * copies it, changes the copy, hands that back with setWatched and then persists it. Entries the
 * service records come back through watchedDone into the history.
 */
#include "Model.h"

#include "ModelText.h"

#include "base/FilePaths.h"

#include <QDir>

namespace plumo {

void Model::startWatching() {
    WatchService::Environment environment;
    environment.batch = environment_.batch;
    environment.sleep = environment_.watchSleep;
    environment.watcher = environment_.watcher;
    environment.noticeToken = environment_.noticeToken;
    // The three callbacks capture this, so they are valid only while the model lives.
    environment.tools = [this] { return tools(); };
    environment.preset = [this](const QString& id) { return presetByID(id); };
    environment.record = [this](const HistoryEntry& entry) { watchedDone(entry); };
    watching_ = std::make_unique<WatchService>(folder_, defaults_, std::move(environment));
    WatchService* service = watching_.get();
    connect(service, &WatchService::watchedChanged, this, &Model::watchedChanged);
    connect(service, &WatchService::watcherChanged, this, &Model::watcherChanged);
    connect(service, &WatchService::ledgerChanged, this, &Model::ledgerChanged);
    connect(service, &WatchService::conversionsChanged, this, &Model::watchConversionsChanged);
    connect(service, &WatchService::noticesInFlightChanged, this, &Model::noticesInFlightChanged);
    connect(service, &WatchService::problem, this,
            [this](const QString& text) { setMessage(text); });
    // The banner of a folder gone goes once the folder is back.
    connect(service, &WatchService::resolved, this, [this](const QString& problem) {
        // Only the same text is cleared, so a message set in the meantime stays.
        if (message_ == problem) setMessage(std::nullopt);
    });
    // Started last, so that nothing the service emits while starting is missed.
    service->start();
}

void Model::restartWatcher(std::optional<quint64> since) { watching_->restartWatcher(since); }

// Puts the entry first: with 3 entries in the history, the new list has 4 and this one is at index
// 0. historyChanged goes out before watchedResult, so whoever handles the result finds the entry
// already in the history.
void Model::watchedDone(const HistoryEntry& entry) {
    HistoryList history;
    history.reserve(history_.size() + 1);
    history.push_back(entry);
    history.insert(history.end(), history_.begin(), history_.end());
    history_ = std::move(history);
    Q_EMIT historyChanged();
    // A failed save leaves the entry in memory; the next save writes it.
    saveHistory();
    Q_EMIT watchedResult(entry);
}

void Model::addWatchedFolder() {
    if (!environment_.panels) return;
    OpenPanelRequest request;
    request.prompt = ModelText::tr("Surveiller");
    request.files = false;
    request.directories = true;
    const std::optional<QStringList> chosen = environment_.panels->open(request);
    if (!chosen || chosen->isEmpty()) return;
    const QString path = FilePaths::standardized(QDir::current().absoluteFilePath(chosen->first()));
    // A folder already in the list is left as it is, with nothing set or saved; the path was
    // standardized above for this comparison.
    for (const WatchedFolder& folder : watched()) {
        if (folder.url() == path) return;
    }
    WatchedList watched = this->watched();
    WatchedFolder folder;
    folder.path = path;
    folder.presetID = cwebp_ ? QStringLiteral("web-webp") : QStringLiteral("web-jpeg");
    watched.push_back(std::move(folder));
    watching_->setWatched(std::move(watched));
    persistWatched();
}

void Model::removeWatched(const WatchedFolder& folder) {
    WatchedList watched = this->watched();
    // Matched by id, so the caller's copy may differ from the list in its other fields.
    std::erase_if(watched, [&](const WatchedFolder& f) { return f.id == folder.id; });
    watching_->setWatched(std::move(watched));
    persistWatched();
}

void Model::setPreset(const QString& id, const WatchedFolder& folder) {
    WatchedList watched = this->watched();
    const auto found = std::find_if(watched.begin(), watched.end(),
                                    [&](const WatchedFolder& f) { return f.id == folder.id; });
    // An id no longer in the list changes nothing and saves nothing.
    if (found == watched.end()) return;
    found->presetID = id;
    watching_->setWatched(std::move(watched));
    persistWatched();
}

bool Model::persistWatched() { return watching_->persist(); }

}  // namespace plumo
