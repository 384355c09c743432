/*
 * Reads and writes JSON in two styles that share the same parse() and write(): encode/decode
 * rename the keys on the way, encodePlain/decodePlain leave them alone. Reader then gives typed
 * access to a decoded object. It carries the dotted path of that object, so a failure deep in a
 * file names the exact key. Failures leave as Error, never as a default value.
 */
#include "Json.h"

#include "base/CoreText.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace plumo::Json {

// Each capital becomes an underscore and its small letter: "maxSize" gives "max_size", and
// "maxURL" gives "max_u_r_l", which toCamelCase turns back into "maxURL". A capital in first place
// gets no underscore, so "Name" gives "name" and does not come back.
QString toSnakeCase(const QString& camel) {
    QString out;
    out.reserve(camel.size() + 4);
    for (const QChar c : camel) {
        if (c.isUpper()) {
            if (!out.isEmpty()) out += QLatin1Char('_');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

// "_max_size_" gives "_maxSize_". A run of inner underscores counts as one: "a__b" gives "aB". A
// key without any underscore is returned as it is, capitals included.
QString toCamelCase(const QString& snake) {
    if (!snake.contains(QLatin1Char('_'))) return snake;
    // Leading and trailing underscores stay, as the reader of the preset files has always done.
    qsizetype first = 0;
    while (first < snake.size() && snake[first] == QLatin1Char('_')) ++first;
    // Stops at `first`, so a key made only of underscores is not copied twice, once as its head
    // and once as its tail.
    qsizetype last = snake.size();
    while (last > first && snake[last - 1] == QLatin1Char('_')) --last;
    QString out = snake.left(first);
    bool upper = false;
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = snake[i];
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        out += upper ? c.toUpper() : c;
        upper = false;
    }
    out += snake.mid(last);
    return out;
}

namespace {

// Rebuilds the value at every depth, renaming keys and leaving text values alone. Keys that hold
// data rather than field names are renamed too. When two keys of one object map to the same name,
// the one visited later replaces the other.
template <class KeyMap>
QJsonValue mapKeys(const QJsonValue& value, const KeyMap& map) {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) out.insert(map(it.key()), mapKeys(it.value(), map));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray()) out.append(mapKeys(item, map));
        return out;
    }
    return value;
}

// A JSON document here has an object or an array at its top, so a bare number, text or null
// throws.
QByteArray write(const QJsonValue& value, QJsonDocument::JsonFormat format) {
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(format);
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(format);
    throw Error(CoreText::tr("seuls un objet ou un tableau s’écrivent"));
}

QJsonValue parse(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) throw Error(error.errorString());
    if (doc.isArray()) return doc.array();
    return doc.object();
}

}  // namespace

QByteArray encode(const QJsonValue& value) {
    // QJsonObject keeps its keys sorted, so the written order is sorted too.
    return write(mapKeys(value, toSnakeCase), QJsonDocument::Indented);
}

QJsonValue decode(const QByteArray& text) { return mapKeys(parse(text), toCamelCase); }

// Without renaming, a key with capitals or underscores comes back from decodePlain exactly as it
// was.
QByteArray encodePlain(const QJsonValue& value) { return write(value, QJsonDocument::Compact); }

QJsonValue decodePlain(const QByteArray& text) { return parse(text); }

// 3.0 is accepted and 3.5 refused. `where` opens the message, so it should name the place of the
// value.
qint64 toInteger(const QJsonValue& value, const QString& where) {
    if (!value.isDouble()) throw Error(where + CoreText::tr(" : un entier est attendu"));
    const double d = value.toDouble();
    // 2^63 is exact as a double; whole numbers only, within the signed 64-bit range.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0) {
        throw Error(where + CoreText::tr(" : un entier est attendu"));
    }
    // Asks the value itself rather than casting `d`: 9007199254740993 (2^53 + 1) is kept whole in
    // the value, but as a double it becomes 9007199254740992.
    return value.toInteger(static_cast<qint64>(d));
}

double toNumber(const QJsonValue& value, const QString& where) {
    if (!value.isDouble()) throw Error(where + CoreText::tr(" : un nombre est attendu"));
    return value.toDouble();
}

Reader::Reader(QJsonObject object, QString path) : object_(std::move(object)), path_(std::move(path)) {}

Reader Reader::of(const QJsonValue& value, const QString& path) {
    if (!value.isObject()) {
        throw Error((path.isEmpty() ? QStringLiteral("valeur") : path) +
                    CoreText::tr(" : un objet est attendu"));
    }
    return Reader(value.toObject(), path);
}

// With the path "video" and the key "width", the message starts with "video.width"; at the top
// level it starts with "width" alone.
void Reader::fail(const QString& key, const QString& what) const {
    const QString where = path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
    throw Error(where + QStringLiteral(" : ") + what);
}

// Null counts as absent, which is what lets the optional accessors accept it.
bool Reader::has(const QString& key) const {
    return object_.contains(key) && !object_.value(key).isNull();
}

// Checks nothing: a missing key gives an undefined value, not an Error.
QJsonValue Reader::raw(const QString& key) const { return object_.value(key); }

// Only a missing key fails here. A null passes, and the caller's type check then reports it as a
// wrong type.
QJsonValue Reader::required(const QString& key) const {
    if (!object_.contains(key)) fail(key, CoreText::tr("clé manquante"));
    return object_.value(key);
}

QString Reader::string(const QString& key) const {
    const QJsonValue v = required(key);
    if (!v.isString()) fail(key, CoreText::tr("un texte est attendu"));
    return v.toString();
}

// Absence gives nullopt, but a value of the wrong type still throws. The other optional accessors
// work the same way.
std::optional<QString> Reader::optionalString(const QString& key) const {
    if (!has(key)) return std::nullopt;
    return string(key);
}

qint64 Reader::integer(const QString& key) const {
    return toInteger(required(key), path_.isEmpty() ? key : path_ + QLatin1Char('.') + key);
}

std::optional<qint64> Reader::optionalInteger(const QString& key) const {
    if (!has(key)) return std::nullopt;
    return integer(key);
}

double Reader::number(const QString& key) const {
    return toNumber(required(key), path_.isEmpty() ? key : path_ + QLatin1Char('.') + key);
}

std::optional<double> Reader::optionalNumber(const QString& key) const {
    if (!has(key)) return std::nullopt;
    return number(key);
}

bool Reader::boolean(const QString& key) const {
    const QJsonValue v = required(key);
    if (!v.isBool()) fail(key, CoreText::tr("un booléen est attendu"));
    return v.toBool();
}

// The child gets the extended path, so messages stay complete however deep the nesting goes.
Reader Reader::object(const QString& key) const {
    return of(required(key), path_.isEmpty() ? key : path_ + QLatin1Char('.') + key);
}

QJsonArray Reader::array(const QString& key) const {
    const QJsonValue v = required(key);
    if (!v.isArray()) fail(key, CoreText::tr("un tableau est attendu"));
    return v.toArray();
}

// One item that is not text rejects the whole list; the message names the list, not the item's
// position. An empty array gives an empty list.
QStringList Reader::stringList(const QString& key) const {
    QStringList out;
    for (const QJsonValue& item : array(key)) {
        if (!item.isString()) fail(key, CoreText::tr("des textes sont attendus"));
        out.append(item.toString());
    }
    return out;
}

}  // namespace plumo::Json
