#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What Plumo writes on each of its outputs so that it knows them again: the extended attribute
// `user.plumo.source`, holding a hash of the source (real path, size, modification time) and a
// fingerprint of the options that shaped the output. Hashes only: outputs travel, and a plain
// path would tell where they came from. On a file system without user attributes nothing is
// written and nothing is found, and Plumo behaves as if it had never marked anything.
namespace plumo::SourceMark {

inline constexpr char kAttribute[] = "user.plumo.source";

struct Mark {
    QString source;    // 16 hexadecimal digits
    QString settings;  // 16 hexadecimal digits

    bool operator==(const Mark&) const = default;
    // "source=<16 hex>;settings=<16 hex>", the attribute's value.
    QByteArray text() const;
    static std::optional<Mark> parse(const QByteArray& text);
};

// The hash of a source as it is now; none when it cannot be read.
std::optional<QString> sourceHash(const QString& source);
// A short stable hash of the options' canonical JSON (any text that stands for them).
QString fingerprint(const QByteArray& canonicalOptions);

// The mark for an output of `source` made with options of this fingerprint; none when the source
// cannot be read.
std::optional<Mark> of(const QString& source, const QString& settingsFingerprint);

// Writes the mark on a file (links not followed). False when the file system takes no user
// attributes or the file cannot be written; nothing else is at stake.
bool write(const QString& file, const Mark& mark);
// The mark a file carries, if any (links not followed).
std::optional<Mark> read(const QString& file);
bool marked(const QString& file);

}  // namespace plumo::SourceMark
