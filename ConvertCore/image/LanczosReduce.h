#pragma once

// A Lanczos 3 reduction of 8-bit images for libvips older than 8.15, whose horizontal reduction
// is plain scalar C: about three quarters of a photo's resize time. The vertical step stays
// libvips' own (vectorised there already); the horizontal one is done here with libvips' own
// weights and fixed point, so the pixels are the same, in a form the compiler vectorises, as a
// libvips step of its own: pixels are computed a strip at a time as the saver asks for them,
// never held whole.
// Internal to the core.

#include <vips/vips8>

namespace plumo::LanczosReduce {

// Whether `reduce` stands in for libvips' resize with the Lanczos 3 kernel: libvips before
// 8.15, 8-bit pixels of 1, 3 or 4 bands, and on each axis a scale from above 1/4 (past that,
// libvips first shrinks by an integer box and `reduce` would be a different filter) to 1.
bool takes(const vips::VImage& image, double hscale, double vscale, int vipsMajor, int vipsMinor);

// `image` resized by `hscale` x `vscale` with the Lanczos 3 kernel, as libvips 8.14's resize
// does it: the same size and, for whole rows, the same pixels (a window cut from the output may
// see a column's position rounded the other way, one level at most). Only for what `takes`
// allows.
vips::VImage reduce(const vips::VImage& image, double hscale, double vscale);

}  // namespace plumo::LanczosReduce
