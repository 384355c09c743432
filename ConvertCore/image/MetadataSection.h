#pragma once

#include <QList>
#include <QString>

namespace plumo {

// One group of facts shown in the photo info: "Image", then one per metadata family
// ("EXIF", "TIFF", "GPS", "IPTC", "XMP"), each a list of key and value texts.
struct MetadataSection {
    struct Row {
        QString key;
        QString value;
        bool operator==(const Row&) const = default;
    };

    QString name;
    QList<Row> rows;

    bool operator==(const MetadataSection&) const = default;

    // Everything the photo info shows for a file; empty when it is not a readable image.
    // Reads headers only: no pixel is decoded.
    static QList<MetadataSection> read(const QString& path);
};

}  // namespace plumo
