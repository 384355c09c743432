#pragma once

#include "EnumText.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// The JSON coders. Records write themselves as objects keyed by their camel-case field names;
// the shared preset coder turns those into snake case on writing and back on reading.
namespace plumo::Json {

// A decode failure: a missing key, a value of the wrong type, an unknown enumeration string.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }

private:
    QString description_;
};

QString toSnakeCase(const QString& camel);
QString toCamelCase(const QString& snake);

// The shared coder of preset files: keys to snake case, sorted, indented.
QByteArray encode(const QJsonValue& value);
// Parses text and turns every object key from snake case to camel case. Throws Error.
QJsonValue decode(const QByteArray& text);

// The plain coder of the stores: keys as they stand, compact. Throws Error on bad text.
QByteArray encodePlain(const QJsonValue& value);
QJsonValue decodePlain(const QByteArray& text);

// Strict, typed access to one JSON object. Every accessor throws Error on a missing
// required key or a value of the wrong type; optional ones accept a missing key or null.
class Reader {
public:
    explicit Reader(QJsonObject object, QString path = {});
    static Reader of(const QJsonValue& value, const QString& path = {});

    bool has(const QString& key) const;
    QJsonValue raw(const QString& key) const;

    QString string(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    qint64 integer(const QString& key) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    double number(const QString& key) const;
    std::optional<double> optionalNumber(const QString& key) const;
    bool boolean(const QString& key) const;
    Reader object(const QString& key) const;
    QJsonArray array(const QString& key) const;
    QStringList stringList(const QString& key) const;

    template <class E>
    E enumeration(const QString& key) const {
        const QString text = string(key);
        if (auto value = fromRawValue<E>(text)) return *value;
        throw Error(text);
    }

    const QJsonObject& json() const { return object_; }

    // A failure about `key`, worded like the others.
    [[noreturn]] void fail(const QString& key, const QString& what) const;

private:
    QJsonValue required(const QString& key) const;

    QJsonObject object_;
    QString path_;
};

// Value checks shared with array readers.
qint64 toInteger(const QJsonValue& value, const QString& where);
double toNumber(const QJsonValue& value, const QString& where);

}  // namespace plumo::Json
