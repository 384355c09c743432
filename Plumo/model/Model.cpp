#include "Model.h"

#include "ModelText.h"

#include "batch/HistoryWriter.h"

#include "base/FilePaths.h"
#include "base/SupportFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QThread>

namespace plumo {

namespace {

const QString outputFolderKey = QStringLiteral("outputFolder");

// A store's file in the support folder, which is made first so that saves can land there.
QString storeFile(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// The history store once loaded into `entries`: it then knows whether its file must be kept
// aside at the first save.
HistoryStore loaded(HistoryStore store, HistoryList& entries) {
    entries = store.load();
    return store;
}

}  // namespace

const Workers::Settings& Model::backgroundWorkers() {
    static const Workers::Settings settings = [] {
        Workers::Settings s = Workers::Settings::standard();
        s.niceness = backgroundNiceness;
        return s;
    }();
    return settings;
}

Model::Model(const QString& folder, QSettings* defaults, Environment environment, QObject* parent)
    : QObject(parent),
      folder_(folder),
      defaults_(defaults),
      environment_(std::move(environment)),
      library_(PresetStore{storeFile(folder, QStringLiteral("presets.json"))}),
      historyStore_(
          loaded(HistoryStore(storeFile(folder, QStringLiteral("history.json"))), history_)),
      historyWriter_(std::make_unique<HistoryWriter>(historyStore_)) {
    // 1. The tools decide the first image format.
    const Tools::Paths found = discoverTools();
    cwebp_ = found.cwebp;
    ffmpeg_ = found.ffmpeg;
    settings_.image.outputFormat = cwebp_ ? OutputFormat::webp : OutputFormat::jpeg;
    // 2 and 3. The presets and the history were loaded with their stores. A history that did
    // not load is kept aside at the first save; the user hears of it now, once.
    if (historyStore_.loadFailed()) message_ = historyStore_.unreadableMessage();
    // 4. The output folder, written back as every assignment is.
    if (defaults_) {
        const QVariant saved = defaults_->value(outputFolderKey);
        if (saved.typeId() == QMetaType::QString && !saved.toString().isEmpty()) {
            setOutputFolder(saved.toString());
        }
        keepDates_ = defaults_->value(QStringLiteral("keepDates"), false).toBool();
    }
    // 5. The watched folders and their watcher.
    startWatching();
    // 6. Activation reaches applicationBecameActive(), connected by the window.
}

Model::~Model() {
    if (batch_) {
        if (stop_) stop_->request();
        batch_->wait();
        // The results already posted still reach the history, which is then written.
        if (QCoreApplication::instance()) {
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        }
    }
    // The writer's own end writes what is still waiting.
}

void Model::saveHistory() { historyWriter_->save(history_); }

void Model::flushStores() { historyWriter_->flush(); }

Model& Model::shared() {
    static QSettings settings(QStringLiteral("Plumo"), QStringLiteral("Plumo"));
    // Owned by the application, so that it goes (and stops its batch) when the application ends.
    static QPointer<Model> model;
    if (!model)
        model = new Model(SupportFolder::path(), &settings, {}, QCoreApplication::instance());
    return *model;
}

namespace {

// Assigns and announces, only when the value differs.
template <class T, class Signal>
void assign(Model* model, T& field, const T& value, Signal changed) {
    if (field == value) return;
    field = value;
    Q_EMIT(model->*changed)();
}

}  // namespace

void Model::setScreen(const OptionalScreen& screen) {
    assign(this, screen_, screen, &Model::screenChanged);
}

void Model::setSettings(const ConversionSettings& settings) {
    assign(this, settings_, settings, &Model::settingsChanged);
}

void Model::setKind(MediaKind kind) { assign(this, kind_, kind, &Model::kindChanged); }

void Model::setPresetID(const OptionalText& id) {
    assign(this, presetID_, id, &Model::presetIDChanged);
}

void Model::setQueue(QueueList queue) {
    if (queue_ == queue) return;
    queue_ = std::move(queue);
    Q_EMIT queueChanged();
}

void Model::setRunning(bool running) { assign(this, running_, running, &Model::runningChanged); }

void Model::setDone(int done) { assign(this, done_, done, &Model::doneChanged); }

void Model::setHistory(const HistoryList& history) {
    assign(this, history_, history, &Model::historyChanged);
}

void Model::setLastBatch(const HistoryList& entries) {
    assign(this, lastBatch_, entries, &Model::lastBatchChanged);
}

void Model::setConflicts(const QStringList& conflicts) {
    assign(this, conflicts_, conflicts, &Model::conflictsChanged);
}

void Model::setMessage(const OptionalText& message) {
    assign(this, message_, message, &Model::messageChanged);
}

void Model::setCwebp(const OptionalText& path) { assign(this, cwebp_, path, &Model::cwebpChanged); }

void Model::setFfmpeg(const OptionalText& path) {
    assign(this, ffmpeg_, path, &Model::ffmpegChanged);
}

void Model::setOutputFolder(const OptionalText& folder) {
    if (defaults_) {
        if (folder) {
            defaults_->setValue(outputFolderKey, *folder);
        } else {
            defaults_->remove(outputFolderKey);
        }
    }
    assign(this, outputFolder_, folder, &Model::outputFolderChanged);
}

void Model::setStopping(bool stopping) {
    assign(this, stopping_, stopping, &Model::stoppingChanged);
}

PresetOptions Model::currentOptions() const {
    switch (kind_) {
        case MediaKind::video:
            return settings_.video;
        case MediaKind::audio:
            return settings_.audio;
        case MediaKind::image:
            break;
    }
    return settings_.image;
}

Tools::Paths Model::discoverTools() const {
    return environment_.findTools ? environment_.findTools() : Tools::Paths::found();
}

void Model::findTools() {
    const Tools::Paths found = discoverTools();
    setCwebp(found.cwebp);
    setFfmpeg(found.ffmpeg);
    if (!message_) return;
    const std::optional<QString> page = Tools::help(message_);
    if ((page == Tools::webpHelp() && cwebp_) || (page == Tools::ffmpegHelp() && ffmpeg_)) {
        setMessage(std::nullopt);
    }
}

void Model::applicationBecameActive() { findTools(); }

void Model::chooseOutputFolder() {
    if (!environment_.panels) return;
    OpenPanelRequest request;
    request.prompt = ModelText::tr("Choisir");
    request.files = false;
    request.directories = true;
    request.createDirectories = true;
    const std::optional<QStringList> chosen = environment_.panels->open(request);
    if (!chosen || chosen->isEmpty()) return;
    setOutputFolder(FilePaths::standardized(QDir::current().absoluteFilePath(chosen->first())));
}

}  // namespace plumo
