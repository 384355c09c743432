/*
 * Two flags remember what this process has started, so that a start that succeeded is not repeated
 * and stopConverting() ends just what runs.
 */
#include "ConversionStart.h"

#include "CliText.h"

#include "FileArgument.h"
#include "ImagesHere.h"

#include "batch/Zygote.h"

namespace plumo::cli {

namespace {

bool zygote = false;
bool imagesHere = false;

}  // namespace

QString imagesFailText() { return CliText::tr("libvips ne démarre pas."); }

bool startImagesHere() {
    if (!imagesHere) imagesHere = ImagesHere::start();
    return imagesHere;
}

bool startConverting() {
    // Libvips already running here is enough: no zygote is started beside it.
    if (zygote || imagesHere) return true;
    zygote = Zygote::start();
    // The work folders of killed runs go while the zygote starts.
    removeLeftovers();
    return zygote || startImagesHere();
}

void stopConverting() {
    if (zygote) Zygote::stop();
    if (imagesHere) ImagesHere::stop();
    // Cleared so that a second stop does nothing and a later start begins afresh.
    zygote = imagesHere = false;
}

}  // namespace plumo::cli
