// plumo-cli's own definitions of what its images module holds (ImagesModule.h): each loads the
// module on first use and calls its copy. Linked into the program (and the watch module) ahead of
// the libraries, they take the place of the core's image converter and of plumo-cli's `info` and
// ImagesHere.cpp, which therefore never come in, nor libvips and exiv2 with them.
#include "ImagesModule.h"
#include "CliText.h"
#include "Commands.h"
#include "ImagesHere.h"

#include "base/ModuleFile.h"
#include "image/Converter.h"

#include <mutex>

namespace plumo {

namespace {

const cli::ImagesModule::Functions* images() {
    static const cli::ImagesModule::Functions* functions = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList fixed;
#ifdef PLUMO_CLI_IMAGES_INSTALLED
        fixed << QStringLiteral(PLUMO_CLI_IMAGES_INSTALLED);
#endif
        const auto entry = reinterpret_cast<cli::ImagesModule::Entry>(ModuleFile::entry(
            ModuleFile::find(QStringLiteral("libplumo-cli-images.so"), {}, fixed),
            cli::ImagesModule::kEntryName));
        const cli::ImagesModule::Functions* offered = entry ? entry() : nullptr;
        if (offered && offered->version == cli::ImagesModule::kVersion) functions = offered;
    });
    return functions;
}

QString missingSentence() {
    return cli::CliText::tr(
        "Le module des images de Plumo (libplumo-cli-images.so) est introuvable.");
}

}  // namespace

Outcome Converter::convert(const QString& source, const ImageOptions& options, const QString& to,
                           bool replace, const std::optional<QString>& cwebp, WhenTaken whenTaken) {
    if (const auto* module = images())
        return module->convert(source, options, to, replace, cwebp, whenTaken);
    return ConvertError::media(
        cli::CliText::tr("le module des images de Plumo (libplumo-cli-images.so) est introuvable"));
}

namespace cli {

int infoCommand(const QStringList& args) {
    if (const auto* module = images()) return module->info(args);
    err(missingSentence());
    return 1;
}

bool ImagesHere::start() {
    if (const auto* module = images()) return module->start();
    err(missingSentence());
    return false;
}

void ImagesHere::stop() {
    if (const auto* module = images()) module->stop();
}

}  // namespace cli

}  // namespace plumo
