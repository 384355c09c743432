#pragma once

#include "media/AvSupport.h"

#include <cstdint>
#include <vector>

// Still pictures out of video frames, for the poster and the GIF.
namespace plumo::MediaConverter {

void startVips();

// Writes the frame upright (turned by `rotation`), scaled to width x height, as packed RGB at
// `dst`.
bool uprightRgb(av::RgbScaler& scaler, const AVFrame* frame, int rotation, int width, int height,
                uint8_t* dst, std::vector<uint8_t>& scratch);

}  // namespace plumo::MediaConverter
