#include "Commands.h"
#include "ImagesHere.h"
#include "ImagesModule.h"

#include "image/Converter.h"

namespace {

using namespace plumo;

const cli::ImagesModule::Functions kFunctions{
    cli::ImagesModule::kVersion,
    &cli::ImagesHere::start,
    &cli::ImagesHere::stop,
    &cli::infoCommand,
    &Converter::convert,
};

}  // namespace

// The module's one export. Its pieces of plumo-cli and of the core are its own copies.
extern "C" __attribute__((visibility("default"))) const plumo::cli::ImagesModule::Functions*
plumo_cli_images() {
    return &kFunctions;
}

[[maybe_unused]] static const plumo::cli::ImagesModule::Entry kChecked = &plumo_cli_images;
