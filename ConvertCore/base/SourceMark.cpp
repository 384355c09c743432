/*
 * Ties an output to its source and settings through two short hashes kept in one extended
 * attribute. A mark is built from the source's present state, turned to text and written; reading
 * goes back through the strict parser, so a foreign or damaged value counts as no mark.
 */
#include "SourceMark.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace plumo::SourceMark {

namespace {

QString shortHash(const QByteArray& bytes) {
    // 16 hexadecimal digits keep 64 bits of the digest, the length the parser demands.
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

}  // namespace

QByteArray Mark::text() const {
    return QByteArrayLiteral("source=") + source.toLatin1() + QByteArrayLiteral(";settings=") +
           settings.toLatin1();
}

std::optional<Mark> Mark::parse(const QByteArray& text) {
    static const QRegularExpression form(
        QStringLiteral("^source=([0-9a-f]{16});settings=([0-9a-f]{16})$"));
    const auto match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch()) return std::nullopt;
    return Mark{match.captured(1), match.captured(2)};
}

std::optional<QString> sourceHash(const QString& source) {
    // Links are resolved first, so a link and its target give the same hash.
    const QString real = QFileInfo(source).canonicalFilePath();
    struct stat st {};
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0)
        return std::nullopt;
    // The hash depends on this exact text: any change to it makes marks already written stop
    // matching. The first line keeps source hashes apart from settings hashes.
    QByteArray key = QByteArrayLiteral("plumo source\n") + QFile::encodeName(real) + '\n';
    key += QByteArray::number(qint64(st.st_size)) + '\n';
    key += QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec));
    return shortHash(key);
}

QString fingerprint(const QByteArray& canonicalOptions) {
    return shortHash(QByteArrayLiteral("plumo settings\n") + canonicalOptions);
}

std::optional<Mark> of(const QString& source, const QString& settingsFingerprint) {
    const auto hash = sourceHash(source);
    if (!hash) return std::nullopt;
    return Mark{*hash, settingsFingerprint};
}

bool write(const QString& file, const Mark& mark) {
    const QByteArray value = mark.text();
    return ::lsetxattr(QFile::encodeName(file).constData(), kAttribute, value.constData(),
                       size_t(value.size()), 0) == 0;
}

std::optional<Mark> read(const QString& file) {
    // A valid value takes 49 bytes (7 + 16 + 10 + 16); one longer than the buffer makes the call
    // fail and reads as no mark.
    char buffer[128];
    const ssize_t n =
        ::lgetxattr(QFile::encodeName(file).constData(), kAttribute, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    return Mark::parse(QByteArray(buffer, qsizetype(n)));
}

bool marked(const QString& file) { return read(file).has_value(); }

}  // namespace plumo::SourceMark
