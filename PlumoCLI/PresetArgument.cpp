/*
 * Builds the settings of a conversion in layers, each able to override the one before: a default
 * image format, then the requested preset, then the request's own flags. An unknown preset stops
 * this with no result, and the message goes to the caller's string if there is one.
 */
#include "PresetArgument.h"

#include "CliText.h"

namespace plumo::cli {

std::optional<ResolvedSettings> resolveSettings(const ConvertArguments& request,
                                                const Tools::Paths& tools,
                                                const std::function<PresetLibrary()>& openLibrary,
                                                QString* usageError) {
    ConversionSettings settings;
    settings.image.outputFormat = tools.cwebp ? OutputFormat::webp : OutputFormat::jpeg;
    std::optional<QString> notice;
    if (request.preset) {
        const PresetLibrary library = openLibrary();
        const std::optional<Preset> preset = library.find(*request.preset);
        if (!preset) {
            if (usageError) {
                *usageError =
                    CliText::tr(
                        "Aucun préréglage ne s’appelle « %1 » : « plumo-cli presets list » "
                        "les montre tous.")
                        .arg(*request.preset);
            }
            // The library is opened and searched before any setting is merged, so an unknown
            // preset never yields half-applied settings.
            return std::nullopt;
        }
        PresetLibrary::Applied applied = PresetLibrary::apply(*preset, settings, tools);
        settings = std::move(applied.settings);
        notice = std::move(applied.message);
        // A format given on the command line overrides the switch to JPEG: no need to explain it.
        if (request.formatGiven && preset->options.kind() == MediaKind::image) notice.reset();
    }
    // The flags come last so that they win over the preset; with no preset they apply straight to
    // the defaults and the notice stays empty.
    return ResolvedSettings{request.apply(settings), notice};
}

}  // namespace plumo::cli
