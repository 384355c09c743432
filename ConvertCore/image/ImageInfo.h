#pragma once

#include <QString>

#include <optional>

namespace plumo {

// The basic facts of an image file, read from its header.
struct ImageInfo {
    int width = 0;
    int height = 0;
    QString colorModel = QStringLiteral("?");  // "RGB", "Gray", "CMYK", "Lab" or "?"
    bool hasAlpha = false;
    std::optional<QString> type;  // the container's MIME type, when known

    bool operator==(const ImageInfo&) const = default;

    // None when the file is not a readable image.
    static std::optional<ImageInfo> read(const QString& path);
};

}  // namespace plumo
