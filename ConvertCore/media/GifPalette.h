#pragma once

#include "base/ConvertError.h"
#include "media/PlatformMedia.h"

#include <QString>

#include <variant>
#include <vector>

// One palette for a whole animated GIF, as the ffmpeg path's palettegen makes one: a palette per
// frame costs a quantisation per frame, the most expensive step of the GIF, and makes colours
// flicker from frame to frame.
namespace plumo::MediaConverter {

// What the GIF is made of: its pages, their size and how they are taken from the source.
struct GifPages {
    TimeRange kept;
    qint64 fps = 12;
    int count = 1;
    int width = 0;
    int height = 0;
    int rotation = 0;
};

// The colours of a sample of the GIF's pages spread over the kept range, quantised together
// (libimagequant), as libvips' gifsave takes them in "gif-palette": each entry one RGBA colour,
// its bytes in that order in memory. A first pass over the source decodes only the frames that
// others refer to, and converts only the sampled ones. Empty when no frame could be sampled.
std::variant<std::vector<int>, ConvertError> gifPalette(const QString& source,
                                                        const GifPages& pages);

}  // namespace plumo::MediaConverter
