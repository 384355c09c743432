/*
 * Builds the JSON objects and short texts that report what became of a source. A finished item
 * starts from the history store's object and gains fields for scripts; planned and already
 * converted sources get a small object of their own.
 */
#include "JsonLine.h"

#include "CliText.h"

#include "base/FilePaths.h"
#include "base/Json.h"
#include "batch/HistoryStore.h"

#include <QJsonObject>

namespace plumo::cli {

namespace {

// An absent path stays in the object as an explicit null, so readers find the key either way.
QJsonValue pathOrNull(const std::optional<QString>& path) {
    return path ? QJsonValue(*path) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QString statusText(ItemStatus status) {
    switch (status) {
        case ItemStatus::converted:
            return QStringLiteral("converted");
        case ItemStatus::skipped:
            return QStringLiteral("skipped");
        case ItemStatus::failed:
            return QStringLiteral("failed");
        case ItemStatus::stopped:
            return QStringLiteral("stopped");
        case ItemStatus::alreadyConverted:
            return QStringLiteral("already-converted");
    }
    return {};
}

QString alreadyConvertedText(const QString& output) {
    return CliText::tr("déjà converti en %1").arg(FilePaths::fileName(output));
}

QByteArray jsonLine(const HistoryEntry& entry, ItemStatus status,
                    const std::optional<QString>& plannedOutput) {
    QJsonObject object = HistoryStore::toJson(entry);
    // insert() replaces a value already under the same key, so these fields win over those of the
    // history object.
    object.insert(QStringLiteral("status"), statusText(status));
    object.insert(QStringLiteral("source_path"), entry.source);
    // An already converted source wrote nothing in this run, so the path shown is the earlier
    // output, passed in as plannedOutput.
    object.insert(
        QStringLiteral("output_path"),
        pathOrNull(status == ItemStatus::alreadyConverted ? plannedOutput : entry.output));
    object.insert(QStringLiteral("date_iso"), entry.date.toUTC().toString(Qt::ISODateWithMs));
    // Milliseconds become fractional seconds: 1500 gives 1.5.
    object.insert(QStringLiteral("date_unix"), double(entry.date.toMSecsSinceEpoch()) / 1000.0);
    // A file converted under exactly its planned name gets no extra field; failed, stopped and
    // already converted ones never do.
    const bool taken = (status == ItemStatus::converted && plannedOutput != entry.output) ||
                       status == ItemStatus::skipped;
    if (plannedOutput && taken)
        object.insert(QStringLiteral("planned_output_path"), *plannedOutput);
    return Json::encodePlain(object);
}

QByteArray plannedJsonLine(const QString& source, const std::optional<QString>& output,
                           bool replaces) {
    // A missing output path is what marks the source as skipped.
    QJsonObject object{
        {QStringLiteral("source_path"), source},
        {QStringLiteral("output_path"), pathOrNull(output)},
        {QStringLiteral("status"), output ? QStringLiteral("planned") : QStringLiteral("skipped")}};
    if (replaces) object.insert(QStringLiteral("replaces"), true);
    return Json::encodePlain(object);
}

QByteArray alreadyConvertedJsonLine(const QString& source, const QString& output) {
    return Json::encodePlain(
        QJsonObject{{QStringLiteral("source_path"), source},
                    {QStringLiteral("output_path"), output},
                    {QStringLiteral("status"), statusText(ItemStatus::alreadyConverted)}});
}

}  // namespace plumo::cli
