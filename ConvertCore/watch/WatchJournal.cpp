/*
 * Keeps one list of records in memory and mirrors it to a JSON file. load() replaces the list with
 * what decode() reads; take(), plan(), finish(), drop() and prune() then edit it and raise
 * changed_ when they alter something, and nothing reaches the disk until save() is called. Records
 * are looked up by exact path, so callers must pass the same form of a path each time.
 */
#include "watch/WatchJournal.h"

#include "base/Json.h"
#include "base/StoreFile.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace plumo {

namespace {

// Nanosecond times do not fit a JSON number exactly: they are written as decimal text.
QString timeText(qint64 value) { return QString::number(value); }

qint64 timeFrom(const Json::Reader& r, const QString& key) {
    bool ok = false;
    const qint64 value = r.string(key).toLongLong(&ok);
    if (!ok) r.fail(key, QStringLiteral("un nombre est attendu"));
    return value;
}

}  // namespace

QByteArray WatchJournal::encode(const std::vector<Record>& records) {
    QJsonArray array;
    for (const Record& record : records) {
        QJsonObject o;
        o.insert(QStringLiteral("path"), record.path);
        o.insert(QStringLiteral("state"), record.state == State::taken
                                              ? QStringLiteral("taken")
                                              : QStringLiteral("finished"));
        o.insert(QStringLiteral("modified"), timeText(record.modified));
        if (record.output) o.insert(QStringLiteral("output"), *record.output);
        // The change time passes through a signed number both ways; the casts keep its 64 bits, so
        // even a value above the signed maximum survives the round trip.
        if (record.state == State::finished)
            o.insert(QStringLiteral("changed"), timeText(qint64(record.changed)));
        array.append(o);
    }
    return Json::encodePlain(array);
}

std::vector<WatchJournal::Record> WatchJournal::decode(const QByteArray& bytes) {
    const QJsonValue root = Json::decodePlain(bytes);
    if (!root.isArray()) throw Json::Error(QStringLiteral("un tableau de fichiers est attendu"));
    std::vector<Record> records;
    for (const QJsonValue& item : root.toArray()) {
        const Json::Reader r = Json::Reader::of(item, QStringLiteral("fichier"));
        Record record;
        record.path = r.string(QStringLiteral("path"));
        const QString state = r.string(QStringLiteral("state"));
        if (state == QLatin1String("taken"))
            record.state = State::taken;
        else if (state == QLatin1String("finished"))
            record.state = State::finished;
        else
            r.fail(QStringLiteral("state"), QStringLiteral("état inconnu"));
        record.modified = timeFrom(r, QStringLiteral("modified"));
        record.output = r.optionalString(QStringLiteral("output"));
        // encode() leaves the change time out of a taken record, so it is asked for only when
        // finished; a taken one keeps 0.
        if (record.state == State::finished)
            record.changed = quint64(timeFrom(r, QStringLiteral("changed")));
        records.push_back(std::move(record));
    }
    return records;
}

void WatchJournal::load() {
    bool unreadable = false;
    records_ = StoreFile::load<std::vector<Record>>(file_, maxFileBytes, decode, unreadable);
    // The loaded list needs no writing back: save() does nothing until an edit.
    changed_ = false;
    // Kept for whoever wants to look; the files it named are found again by the rescan.
    if (unreadable) StoreFile::keepAside(file_);
}

bool WatchJournal::save(QString* error) {
    if (!changed_) return true;
    if (!StoreFile::writeAtomically(file_, encode(records_), error)) return false;
    // Cleared only after a successful write, so the next call tries again after a failed one.
    changed_ = false;
    return true;
}

// The pointer leads into records_: a later insertion, removal or load can leave it dangling, so it
// must not be kept across edits.
const WatchJournal::Record* WatchJournal::find(const QString& path) const {
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [&](const Record& r) { return r.path == path; });
    return found == records_.end() ? nullptr : &*found;
}

WatchJournal::Record* WatchJournal::findMutable(const QString& path) {
    return const_cast<Record*>(std::as_const(*this).find(path));
}

void WatchJournal::take(const QString& path, qint64 modified) {
    if (Record* record = findMutable(path)) {
        // A second take at the same time changes nothing. Taken at 100 with a planned output, then
        // at 200, the record loses that output, which belonged to the earlier version; a finished
        // record is likewise reset in place.
        if (record->state == State::taken && record->modified == modified) return;
        *record = Record{path, State::taken, modified, std::nullopt, 0};
    } else {
        records_.push_back(Record{path, State::taken, modified, std::nullopt, 0});
    }
    changed_ = true;
}

void WatchJournal::plan(const QString& path, const QString& output) {
    Record* record = findMutable(path);
    if (!record || record->output == output) return;
    record->output = output;
    changed_ = true;
}

// A file never taken gets a record too; an existing one keeps its output, which outputs() then
// ignores.
void WatchJournal::finish(const QString& path, qint64 modified, quint64 changed) {
    Record* record = findMutable(path);
    if (!record) {
        records_.push_back(Record{path, State::finished, modified, std::nullopt, changed});
    } else {
        record->state = State::finished;
        record->modified = modified;
        record->changed = changed;
    }
    changed_ = true;
}

void WatchJournal::drop(const QString& path) {
    // Comparing sizes shows whether anything went, so an unknown path causes no rewrite.
    const auto before = records_.size();
    std::erase_if(records_, [&](const Record& r) { return r.path == path; });
    if (records_.size() != before) changed_ = true;
}

void WatchJournal::prune(std::optional<quint64> position) {
    const auto before = records_.size();
    std::erase_if(records_, [&](const Record& r) {
        // Strictly below: at position 500 a record changed at 499 goes and one changed at 500
        // stays. A taken record stays whatever the position.
        return r.state == State::finished && (!position || r.changed < *position);
    });
    if (records_.size() != before) changed_ = true;
}

QStringList WatchJournal::taken() const {
    QStringList files;
    for (const Record& r : records_)
        if (r.state == State::taken) files << r.path;
    return files;
}

QSet<QString> WatchJournal::outputs() const {
    QSet<QString> outputs;
    for (const Record& r : records_)
        if (r.state == State::taken && r.output) outputs.insert(*r.output);
    return outputs;
}

}  // namespace plumo
