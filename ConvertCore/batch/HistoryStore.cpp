/*
 * Turns history entries into JSON and back, and leaves the reading and writing of the file to
 * StoreFile. Loading and saving are tied by loadFailed_: load hands it to StoreFile and save hands
 * it over again, so save relies on what the load before it found. Decoding is all or nothing: one
 * malformed entry throws, and no partial list is returned.
 */
#include "batch/HistoryStore.h"

#include "base/CoreText.h"

#include "base/FilePaths.h"
#include "base/Json.h"
#include "base/StoreFile.h"
#include "base/Utc.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

#include <cmath>

namespace plumo {

namespace {

// Dates are seconds since 2001-01-01 00:00:00 UTC, the reference the history has always used.
const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), plumo::utc());
    return date;
}

// The division is done on a double, so fractions of a second survive: 1500 ms after the reference
// gives 1.5. A date before the reference gives a negative number.
double toReferenceSeconds(const QDateTime& date) {
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds, const QString& where) {
    // About ±10 000 years keeps the milliseconds inside what QDateTime and a double hold.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 3.2e11) {
        throw Json::Error(where + QStringLiteral(" : date hors limites"));
    }
    // Rounds rather than truncates, since a decimal fraction times 1000 can land just under the
    // whole millisecond; 1.5 gives 1500 ms again. The range check has to come first, because
    // llround has no usable result for NaN or a value too large for its type.
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

QString parseFileUrl(const QString& text, const QString& where) {
    const QString path = FilePaths::fromFileUrl(text);
    // Only absolute local paths: "file:photo.jpg" or a file on another host is not one of ours.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QStringLiteral("//")))
        throw Json::Error(where + CoreText::tr(" : adresse de fichier mal formée"));
    return path;
}

}  // namespace

QJsonObject HistoryStore::toJson(const HistoryEntry& e) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), e.id.toString(QUuid::WithoutBraces));
    o.insert(QStringLiteral("date"), toReferenceSeconds(e.date));
    o.insert(QStringLiteral("source"), FilePaths::toFileUrl(e.source));
    // A field without a value is left out rather than written as null; fromJson reads these same
    // keys with the optional readers.
    if (e.output) o.insert(QStringLiteral("output"), FilePaths::toFileUrl(*e.output));
    o.insert(QStringLiteral("format"), e.format);
    o.insert(QStringLiteral("bytesIn"), e.bytesIn);
    if (e.bytesOut) o.insert(QStringLiteral("bytesOut"), *e.bytesOut);
    if (e.error) o.insert(QStringLiteral("error"), *e.error);
    return o;
}

HistoryEntry HistoryStore::fromJson(const QJsonValue& value) {
    const Json::Reader r = Json::Reader::of(value, CoreText::tr("entrée"));
    HistoryEntry e(parseFileUrl(r.string(QStringLiteral("source")), QStringLiteral("source")),
                   std::nullopt, r.string(QStringLiteral("format")),
                   r.integer(QStringLiteral("bytesIn")));
    // The constructor has just given the entry a new id and the current date. Both are replaced by
    // the stored ones, so an entry keeps its identity from one launch to the next.
    e.id = StoreFile::uuid(r.string(QStringLiteral("id")), QStringLiteral("id"));
    e.date = fromReferenceSeconds(r.number(QStringLiteral("date")), QStringLiteral("date"));
    if (const auto output = r.optionalString(QStringLiteral("output"))) {
        e.output = parseFileUrl(*output, QStringLiteral("output"));
    }
    e.bytesOut = r.optionalInteger(QStringLiteral("bytesOut"));
    e.error = r.optionalString(QStringLiteral("error"));
    return e;
}

QByteArray HistoryStore::encode(const std::vector<HistoryEntry>& entries) {
    QJsonArray array;
    for (const HistoryEntry& e : entries) array.append(toJson(e));
    return Json::encodePlain(array);
}

std::vector<HistoryEntry> HistoryStore::decode(const QByteArray& bytes) {
    const QJsonValue root = Json::decodePlain(bytes);
    if (!root.isArray()) throw Json::Error(CoreText::tr("un tableau d’entrées est attendu"));
    std::vector<HistoryEntry> entries;
    for (const QJsonValue& item : root.toArray()) entries.push_back(fromJson(item));
    return entries;
}

std::vector<HistoryEntry> HistoryStore::load() {
    return StoreFile::load<std::vector<HistoryEntry>>(file_, maxFileBytes, decode, loadFailed_);
}

QString HistoryStore::unreadableMessage() const {
    return QCoreApplication::translate("Core",
                                       "L’historique enregistré (%1) est illisible : il sera gardé "
                                       "de côté à la prochaine conversion, et un nouvel historique "
                                       "commence.")
        .arg(file_);
}

bool HistoryStore::save(const std::vector<HistoryEntry>& entries, QString* error) {
    // With the newest entries first, cutting the tail drops the oldest: of 301 entries, the last
    // one goes. The minimum keeps the end iterator inside a shorter list.
    const std::vector<HistoryEntry> kept(
        entries.begin(), entries.begin() + std::min<qsizetype>(limit, qsizetype(entries.size())));
    return StoreFile::save(file_, encode(kept), loadFailed_, keptAside_,
                           CoreText::tr("L’ancien historique, illisible, n’a pas pu être mis de "
                                          "côté : rien n’a été enregistré."),
                           error);
}

}  // namespace plumo
