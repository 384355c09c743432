#pragma once

#include <QString>

// What a converting command needs, started once it knows it will convert (its arguments parsed,
// before it plans): the zygote, whose libvips then starts while this process plans; libvips here
// when there is no zygote. Commands that convert nothing start neither.
namespace plumo::cli {

// False when libvips does not start here either.
bool startConverting();

// Libvips here, for the commands that read images themselves (info). False when it fails.
bool startImagesHere();

// "libvips ne démarre pas."
QString imagesFailText();

// Ends what the two above started: the zygote once its workers are done, or libvips.
void stopConverting();

}  // namespace plumo::cli
