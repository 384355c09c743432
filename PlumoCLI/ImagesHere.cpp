/*
 * Starts and shuts down libvips directly in the calling process.
 */
#include "ImagesHere.h"

#include <vips/vips.h>

namespace plumo::cli::ImagesHere {

bool start() { return VIPS_INIT("plumo-cli") == 0; }

void stop() { vips_shutdown(); }

}  // namespace plumo::cli::ImagesHere
