// Feeds arbitrary bytes to what is checked of an image before decoding: the JPEG and WebP byte
// checks, the header libvips reads and the pixel count taken from it.
#include "FuzzFile.h"

#include "image/ImageHeader.h"
#include "image/ImageInfo.h"

#include <vips/vips.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    return VIPS_INIT((*argv)[0]) == 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool complete = plumo::ImageHeader::jpegComplete(bytes);
    // A complete stream stays complete with bytes after its end, never the other way round.
    if (complete && !plumo::ImageHeader::jpegComplete(bytes.toByteArray() + "\xff\xd9 tail"))
        __builtin_trap();
    (void)plumo::ImageHeader::looksLikeWebP(bytes.first(std::min<qsizetype>(bytes.size(), 16)),
                                            bytes.size());
    if (const auto info = plumo::ImageInfo::read(plumo::fuzz::writeInput(data, size, "img"))) {
        for (int shrink : {1, 2, 8}) {
            const double pixels =
                plumo::ImageHeader::decodedPixels(info->width, info->height, shrink);
            if (!(pixels >= 1)) __builtin_trap();
        }
    }
    return 0;
}
