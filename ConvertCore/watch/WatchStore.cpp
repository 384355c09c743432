/*
 * Keeps the watched folders as a JSON file, turning the list into bytes and back. Reading, the
 * size limit, atomic writing and setting a damaged file aside are left to StoreFile. Load and save
 * share `loadFailed_`, which lives in this object, so both need to go through the same store for a
 * bad file to be noticed before it is replaced.
 */
#include "watch/WatchStore.h"

#include "base/CoreText.h"

#include "base/Json.h"
#include "base/StoreFile.h"
#include "base/SupportFolder.h"

#include <QJsonArray>
#include <QJsonObject>

namespace plumo {

WatchStore WatchStore::standard() {
    return WatchStore(SupportFolder::file(QStringLiteral("watched.json")));
}

QByteArray WatchStore::encode(const std::vector<WatchedFolder>& folders) {
    QJsonArray array;
    for (const WatchedFolder& f : folders) {
        QJsonObject o;
        // Upper case without braces: {67c8770b-…} is written as 67C8770B-….
        o.insert(QStringLiteral("id"), f.id.toString(QUuid::WithoutBraces).toUpper());
        o.insert(QStringLiteral("path"), f.path);
        o.insert(QStringLiteral("presetID"), f.presetID);
        array.append(o);
    }
    return Json::encodePlain(array);
}

std::vector<WatchedFolder> WatchStore::decode(const QByteArray& bytes) {
    const QJsonValue root = Json::decodePlain(bytes);
    // An empty list is still an array, so it decodes to no folders and is not an error.
    if (!root.isArray()) throw Json::Error(CoreText::tr("un tableau de dossiers est attendu"));
    std::vector<WatchedFolder> folders;
    for (const QJsonValue& item : root.toArray()) {
        // An exception from one entry abandons the whole list; no shortened list is returned that
        // a later save could write back.
        const Json::Reader r = Json::Reader::of(item, CoreText::tr("dossier"));
        WatchedFolder f;
        f.id = StoreFile::uuid(r.string(QStringLiteral("id")), QStringLiteral("id"));
        f.path = r.string(QStringLiteral("path"));
        f.presetID = r.string(QStringLiteral("presetID"));
        folders.push_back(std::move(f));
    }
    return folders;
}

std::vector<WatchedFolder> WatchStore::load() {
    return StoreFile::load<std::vector<WatchedFolder>>(file_, maxFileBytes, decode, loadFailed_);
}

bool WatchStore::save(const std::vector<WatchedFolder>& folders, QString* error) {
    return StoreFile::save(
        file_, encode(folders), loadFailed_, keptAside_,
        CoreText::tr("L’ancienne liste des dossiers surveillés, illisible, "
                       "n’a pas pu être mise de côté : rien n’a été enregistré."),
        error);
}

}  // namespace plumo
