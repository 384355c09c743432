#pragma once

// libvips in this process, for what reads images here: `info`, and a conversion that finds no
// worker. The watch module and the tests link these (ImagesHere.cpp); plumo-cli takes them, with
// `info` and the core's image converter, from its images module (ImagesModule.h), so that its
// other commands load neither libvips nor exiv2.
namespace plumo::cli::ImagesHere {

// False when libvips does not start.
bool start();
void stop();

}  // namespace plumo::cli::ImagesHere
