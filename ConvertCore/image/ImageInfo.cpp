/*
 * Gathers an image's basic facts through PhotoFacts, giving none if its header cannot be opened.
 */
#include "image/ImageInfo.h"

#include "image/PhotoFacts.h"

namespace plumo {

std::optional<ImageInfo> ImageInfo::read(const QString& path) {
    const auto image = PhotoFacts::openHeader(path);
    if (!image) return std::nullopt;
    ImageInfo info;
    info.width = image->width();
    info.height = image->height();
    info.colorModel = PhotoFacts::colorModel(*image);
    info.hasAlpha = image->has_alpha();
    // Asked of the path, not the opened image; may stay empty while the rest is filled.
    info.type = PhotoFacts::containerType(path);
    return info;
}

}  // namespace plumo
