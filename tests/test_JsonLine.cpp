/*
 * Checks the one-line JSON records printed for each file. jsonLine takes a history entry, a status
 * and the planned output path, and its result is parsed back both as plain JSON and through
 * HistoryStore. The record must therefore serve a script and still load as a history entry.
 * plannedJsonLine covers files that have been planned but not converted.
 */
#include "JsonLine.h"

#include "base/Json.h"
#include "batch/HistoryStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::cli;

namespace {

// Text that does not parse gives an empty object, so a broken line shows up as failed lookups in
// the tests.
QJsonObject object(const QByteArray& line) { return QJsonDocument::fromJson(line).object(); }

}  // namespace

TEST(JsonLine, KeepsTheHistoryEntryAndAddsPlainFields) {
    HistoryEntry entry(u"/in/été #1.jpg"_s, u"/out/été #1 2.webp"_s, u"WebP"_s, 5000);
    entry.bytesOut = 1200;
    // The offset is 3600 seconds, so 10:30:05.250 local becomes 09:30:05.250Z. The fraction .25 is
    // exact in a double, which lets date_unix be compared for equality.
    entry.date = QDateTime(QDate(2024, 7, 14), QTime(10, 30, 5, 250), QTimeZone(3600));
    const QByteArray line = jsonLine(entry, ItemStatus::converted, u"/out/été #1.webp"_s);
    EXPECT_FALSE(line.contains('\n'));
    const QJsonObject o = object(line);
    EXPECT_EQ(o.value(u"status"_s).toString(), u"converted"_s);
    EXPECT_EQ(o.value(u"source_path"_s).toString(), entry.source);
    EXPECT_EQ(o.value(u"output_path"_s).toString(), *entry.output);
    EXPECT_EQ(o.value(u"date_iso"_s).toString(), u"2024-07-14T09:30:05.250Z"_s);
    EXPECT_EQ(o.value(u"date_unix"_s).toDouble(), 1720949405.25);
    EXPECT_EQ(o.value(u"planned_output_path"_s).toString(), u"/out/été #1.webp"_s);
    // Everything history.json holds, as it holds it.
    const HistoryEntry back = HistoryStore::fromJson(Json::decodePlain(line));
    EXPECT_EQ(back.source, entry.source);
    EXPECT_EQ(back.output, entry.output);
    EXPECT_EQ(back.id, entry.id);
    EXPECT_EQ(back.bytesOut, 1200);
    // Walking the keys of toJson makes a field later added to the history required here as well.
    for (const QString& key : HistoryStore::toJson(entry).keys())
        EXPECT_TRUE(o.contains(key)) << key.toStdString();
}

TEST(JsonLine, StatusAndTheNameTakenBySomeoneElse) {
    HistoryEntry failed(u"/in/a.jpg"_s, std::nullopt, u"WebP"_s, 10);
    failed.error = u"Ce fichier ne s’ouvre pas comme une image."_s;
    // The planned path is reported when a converted file ended up under another name ("a 2.webp"
    // for "a.webp") or when a skipped file had a plan. Failed and stopped files leave it out.
    const struct {
        ItemStatus status;
        std::optional<QString> output;
        std::optional<QString> planned;
        QString text;
        bool saysPlanned;
    } cases[] = {
        {ItemStatus::converted, u"/out/a.webp"_s, u"/out/a.webp"_s, u"converted"_s, false},
        {ItemStatus::converted, u"/out/a 2.webp"_s, u"/out/a.webp"_s, u"converted"_s, true},
        {ItemStatus::skipped, std::nullopt, u"/out/a.webp"_s, u"skipped"_s, true},
        {ItemStatus::skipped, std::nullopt, std::nullopt, u"skipped"_s, false},
        {ItemStatus::failed, std::nullopt, u"/out/a.webp"_s, u"failed"_s, false},
        {ItemStatus::stopped, std::nullopt, u"/out/a.webp"_s, u"stopped"_s, false},
    };
    for (const auto& c : cases) {
        // The copy keeps its error text even in the converted rows, so the status must come from
        // the argument.
        HistoryEntry entry = failed;
        entry.output = c.output;
        const QJsonObject o = object(jsonLine(entry, c.status, c.planned));
        EXPECT_EQ(o.value(u"status"_s).toString(), c.text);
        EXPECT_EQ(o.contains(u"planned_output_path"_s), c.saysPlanned) << c.text.toStdString();
        // A missing key reads as undefined, not null, so output_path has to be present even
        // without an output.
        EXPECT_EQ(o.value(u"output_path"_s).isNull(), !c.output);
    }
    const QJsonObject planned = object(plannedJsonLine(u"/in/a.jpg"_s, u"/out/a.webp"_s, true));
    EXPECT_EQ(planned.value(u"status"_s).toString(), u"planned"_s);
    EXPECT_TRUE(planned.value(u"replaces"_s).toBool());
    EXPECT_EQ(
        object(plannedJsonLine(u"/in/a.jpg"_s, std::nullopt, false)).value(u"status"_s).toString(),
        u"skipped"_s);
}
