#pragma once

// libvips in this process, for what reads images here: `info`, and a conversion that finds no
// worker. The images module and the tests link these (ImagesHere.cpp); plumo-cli and its watch
// module take them, with `info` and the core's image converter, from the images module
// (ImagesModule.h), so that their other work loads neither libvips nor exiv2.
namespace plumo::cli::ImagesHere {

// False when libvips does not start.
bool start();
void stop();

}  // namespace plumo::cli::ImagesHere
