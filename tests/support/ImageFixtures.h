#pragma once

// Images made by the tests: libvips for pixels, exiftool for metadata.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vips/vips8>

namespace plumo::test {

// A w x h sRGB image whose red channel rises from 0 at the left to 255 at the right, green from
// 0 at the top to 255 at the bottom, blue constant 128.
vips::VImage gradient(int width, int height);

// The same with an alpha band: transparent on the left half, opaque on the right half.
vips::VImage withAlphaHalves(const vips::VImage& image);

// Saves with libvips (the suffix chooses the format, options like "[Q=90]" allowed).
QString save(const vips::VImage& image, const QString& path);

// A JPEG in Display P3 with EXIF (camera, date), GPS, XMP title and IPTC keywords.
QString cameraPhoto(const QString& path, int width = 200, int height = 150, int orientation = 1);

// Runs exiftool with the arguments; true when it succeeded.
bool exiftool(const QStringList& arguments);

// exiftool -j -G1 -n of one file: "Group:Tag" keys.
QJsonObject tags(const QString& path);

// Loads a file fully (fails the test when libvips cannot).
vips::VImage load(const QString& path);

// The pixel at (x, y) as doubles, one per band.
std::vector<double> pixel(const vips::VImage& image, int x, int y);

// A PNG whose header claims width x height pixels, with a tiny, meaningless body.
QByteArray pngClaiming(quint32 width, quint32 height);

}  // namespace plumo::test
