/*
 * Works out which output formats are on offer and which path a converted file gets, numbering the
 * path when it is already in use.
 */
#include "image/Converter.h"

#include "base/FilePaths.h"

namespace plumo::Converter {

std::vector<OutputFormat> outputFormats(const std::optional<QString>& cwebp) {
    std::vector<OutputFormat> list;
    for (OutputFormat f : allCases<OutputFormat>()) {
        // WebP is listed only if a cwebp value is present; the others do not depend on it.
        if (f != OutputFormat::webp || cwebp) list.push_back(f);
    }
    return list;
}

namespace {

// Name without its last extension; "README" stays as it is.
QString baseName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "photo.tar.gz" gives "photo.tar".
    return dot < 0 ? name : name.left(dot);
}

}  // namespace

QString outputURL(const QString& source, OutputFormat format, const std::optional<QString>& folder) {
    return outputURL(source, fileExtension(format), folder);
}

QString outputURL(const QString& source, const QString& ext, const std::optional<QString>& folder) {
    QString dir = folder ? *folder : FilePaths::folderOf(source);
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir + baseName(FilePaths::fileName(source)) + QLatin1Char('.') + ext;
}

QString freeURL(const QString& path, const QSet<QString>& taken, const ExistsTest& exists) {
    const auto isFree = [&](const QString& candidate) {
        // The set is searched by standardized path, so its entries must be standardized too.
        return !exists(candidate) && !taken.contains(FilePaths::standardized(candidate));
    };
    if (isFree(path)) return path;
    // Numbering starts at 2, the plain name counting as the first, and goes on until a candidate
    // is free.
    for (qint64 n = 2;; ++n) {
        const QString candidate = FilePaths::numbered(path, n);
        if (isFree(candidate)) return candidate;
    }
}

}  // namespace plumo::Converter
