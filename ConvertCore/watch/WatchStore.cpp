#include "watch/WatchStore.h"

#include "base/Json.h"
#include "base/StoreFile.h"
#include "base/SupportFolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace plumo {

namespace {

QUuid parseId(const QString& text) {
    static const QRegularExpression canonical(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!canonical.match(text).hasMatch())
        throw Json::Error(QStringLiteral("id : identifiant mal formé"));
    return QUuid::fromString(text);
}

}  // namespace

WatchStore WatchStore::standard() {
    return WatchStore(SupportFolder::file(QStringLiteral("watched.json")));
}

QByteArray WatchStore::encode(const std::vector<WatchedFolder>& folders) {
    QJsonArray array;
    for (const WatchedFolder& f : folders) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), f.id.toString(QUuid::WithoutBraces).toUpper());
        o.insert(QStringLiteral("path"), f.path);
        o.insert(QStringLiteral("presetID"), f.presetID);
        array.append(o);
    }
    return Json::encodePlain(array);
}

std::vector<WatchedFolder> WatchStore::decode(const QByteArray& bytes) {
    const QJsonValue root = Json::decodePlain(bytes);
    if (!root.isArray()) throw Json::Error(QStringLiteral("un tableau de dossiers est attendu"));
    std::vector<WatchedFolder> folders;
    for (const QJsonValue& item : root.toArray()) {
        const Json::Reader r = Json::Reader::of(item, QStringLiteral("dossier"));
        WatchedFolder f;
        f.id = parseId(r.string(QStringLiteral("id")));
        f.path = r.string(QStringLiteral("path"));
        f.presetID = r.string(QStringLiteral("presetID"));
        folders.push_back(std::move(f));
    }
    return folders;
}

std::vector<WatchedFolder> WatchStore::load() {
    loadFailed_ = false;
    const StoreFile::ReadResult read = StoreFile::read(file_, maxFileBytes);
    if (read.status == StoreFile::ReadStatus::missing) return {};
    if (read.status == StoreFile::ReadStatus::ok) {
        try {
            return decode(read.bytes);
        } catch (const Json::Error&) {
        }
    }
    loadFailed_ = true;
    return {};
}

bool WatchStore::save(const std::vector<WatchedFolder>& folders, QString* error) {
    const StoreFile::StoreWrite how{
        loadFailed_,
        QStringLiteral("L’ancienne liste des dossiers surveillés, illisible, n’a pas pu être mise "
                       "de côté : rien n’a été enregistré.")};
    std::optional<QString> aside;
    const bool written = StoreFile::writeStore(file_, encode(folders), how, error, &aside);
    if (aside) keptAside_ = aside;
    if (written || aside) loadFailed_ = false;
    return written;
}

}  // namespace plumo
