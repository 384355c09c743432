#pragma once

// What the photo info and the image facts share. Internal to the core.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace plumo::PhotoFacts {

// "RGB", "Gray", "CMYK", "Lab", or "?" for anything else.
QString colorModel(const vips::VImage& image);

// The description stored in the image's ICC profile, when it has one.
std::optional<QString> profileName(const vips::VImage& image);

// The MIME type of the container libvips read, when known.
std::optional<QString> containerType(const QString& path);

// Header of the file, or none when it is not a readable image.
std::optional<vips::VImage> openHeader(const QString& path);

}  // namespace plumo::PhotoFacts
