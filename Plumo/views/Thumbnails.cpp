#include "Thumbnails.h"

#include "Model.h"

#include "batch/Workers.h"
#include "media/ConversionSettings.h"
#include "media/MediaKind.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace plumo {

namespace {

ConversionSettings thumbnailSettings() {
    ConversionSettings settings;
    settings.image = ImageOptions(OutputFormat::png, 80, false,
                                  ResizeOptions(ResizeMode::fit, Thumbnails::side, Thumbnails::side),
                                  MetadataHandling::strip());
    settings.video.format = VideoFormat::poster;
    settings.video.maxHeight = Thumbnails::side;
    return settings;
}

// Only a picture of about our size is read: the cache folder is ours, but a file there that is
// not one of our small pictures is not worth decoding.
QImage load(const QString& file) {
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4 * Thumbnails::side ||
        size.height() > 4 * Thumbnails::side)
        return {};
    return reader.read();
}

// Photos and videos have a picture; sounds keep their icon.
bool hasPicture(const QString& path) {
    const std::optional<MediaKind> kind = MediaKinds::of(path);
    return kind == MediaKind::image || kind == MediaKind::video;
}

}  // namespace

Thumbnails::Thumbnails(Model& model, QObject* parent)
    : QObject(parent),
      model_(model),
      maker_(&Thumbnails::make),
      folder_(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
              QStringLiteral("/thumbnails")) {
    // One thread: the lookups are small, and come back in the order they were asked.
    lookupPool_.setMaxThreadCount(1);
    pool_.setMaxThreadCount(atOnce);
    pool_.setThreadPriority(QThread::LowestPriority);
    connect(&model_, &Model::runningChanged, this, &Thumbnails::pump);
}

Thumbnails::~Thumbnails() {
    pending_.clear();
    lookupPool_.clear();
    lookupPool_.waitForDone();
    pool_.waitForDone();
}

QString Thumbnails::cacheName(const QString& path) {
    if (!hasPicture(path)) return {};
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    const QByteArray key = QFile::encodeName(path) + '\0' + QByteArray::number(info.size()) +
                           '\0' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32)) +
           QLatin1Char('.') + thumbnailSettings().fileExtension(path);
}

bool Thumbnails::make(const QString& source, const QString& target) {
    // Never falls back to converting here: a file that no worker can take keeps its icon.
    const Workers::Settings& limits = Model::backgroundWorkers();
    if (!Workers::available(limits)) return false;
    Workers::Pool pool(Workers::program(limits).value_or(QString()), limits, {source});
    const PlannedItem item{source, target, true, WhenTaken::fail};
    const Workers::Result result =
        pool.convert(item, thumbnailSettings(), Tools::Paths::found(), nullptr);
    return !result.unavailable && !result.stopped && result.outcome.ok();
}

void Thumbnails::setFolder(QString folder) {
    folder_ = std::move(folder);
    ++generation_;
    lookupPool_.clear();
    lookupPool_.waitForDone();
    lookups_ = 0;
    pending_.clear();
    asked_.clear();
    images_.clear();
    const QStringList paths = nameOf_.keys();
    for (const QString& path : paths) request(path);
}

void Thumbnails::request(const QString& path) {
    if (!hasPicture(path)) return;
    ++lookups_;
    // The pictures held so far go along (a shared copy, safe to read there): the queue asks for
    // every row again each time it is reset, and a picture already here is not read again.
    lookupPool_.start([this, path, folder = folder_, generation = generation_, held = images_] {
        Found f{path, cacheName(path), {}};
        if (!f.name.isEmpty() && !held.contains(f.name)) {
            const QString file = folder + QLatin1Char('/') + f.name;
            if (QFileInfo::exists(file)) f.picture = load(file);
        }
        QMetaObject::invokeMethod(
            this, [this, f, generation] { found(f, generation); }, Qt::QueuedConnection);
    });
}

void Thumbnails::found(const Found& f, int generation) {
    if (generation != generation_) return;
    --lookups_;
    if (f.name.isEmpty()) return;
    nameOf_.insert(f.path, f.name);
    if (!f.picture.isNull() && !images_.contains(f.name)) images_.insert(f.name, f.picture);
    if (images_.contains(f.name)) {
        asked_.insert(f.name);
        Q_EMIT ready(f.path);
        return;
    }
    if (asked_.contains(f.name)) return;
    asked_.insert(f.name);
    pending_.emplace_back(f.path, f.name);
    pump();
}

QImage Thumbnails::image(const QString& path) const {
    const auto name = nameOf_.constFind(path);
    if (name == nameOf_.constEnd()) return {};
    return images_.value(*name);
}

void Thumbnails::pump() {
    while (!model_.running() && inFlight_ < atOnce && !pending_.empty()) {
        auto [path, name] = pending_.front();
        pending_.pop_front();
        if (!QDir().mkpath(folder_)) continue;
        ++inFlight_;
        const QString target = folder_ + QLatin1Char('/') + name;
        pool_.start([this, maker = maker_, path, name, target] {
            const bool made = maker(path, target);
            QMetaObject::invokeMethod(
                this, [this, path, name, made] { finished(path, name, made); },
                Qt::QueuedConnection);
        });
    }
}

void Thumbnails::finished(const QString& path, const QString& name, bool made) {
    --inFlight_;
    if (made) {
        const QImage picture = load(folder_ + QLatin1Char('/') + name);
        if (!picture.isNull()) {
            images_.insert(name, picture);
            Q_EMIT ready(path);
        }
    }
    pump();
}

}  // namespace plumo
