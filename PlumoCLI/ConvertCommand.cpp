#include "Commands.h"

#include "ConvertArguments.h"
#include "PresetArgument.h"

#include "base/FilePaths.h"
#include "base/Tools.h"
#include "image/Converter.h"
#include "media/MediaConverter.h"
#include "media/MediaKind.h"

#include <QFileInfo>

namespace plumo::cli {

int convertCommand(const QStringList& args) {
    QString usage;
    const auto request = parseConvertArguments(args, &usage);
    if (!request) {
        err(usage);
        return 2;
    }
    const Tools::Paths tools = Tools::Paths::found();
    const auto resolved = resolveSettings(*request, tools, [] { return PresetLibrary(PresetStore::standard()); }, &usage);
    if (!resolved) {
        err(usage);
        return 2;
    }
    if (resolved->notice) err(*resolved->notice);
    const ConversionSettings& settings = resolved->settings;

    std::optional<QString> folder;
    if (request->outputFolder) folder = QFileInfo(*request->outputFolder).absoluteFilePath();

    int status = 0;
    for (const QString& file : request->files) {
        const QString source = QFileInfo(file).absoluteFilePath();
        const QString to = Converter::outputURL(source, settings.fileExtension(source), folder);
        Outcome outcome;
        switch (MediaKinds::of(source).value_or(MediaKind::image)) {
            case MediaKind::video:
                outcome = MediaConverter::video(source, settings.video, to, false, tools.ffmpeg);
                break;
            case MediaKind::audio:
                outcome = MediaConverter::audio(source, settings.audio, to, false, tools.ffmpeg);
                break;
            case MediaKind::image:
                outcome = Converter::convert(source, settings.image, to, false, tools.cwebp);
                break;
        }
        if (outcome.ok()) {
            out(to);
        } else {
            err(FilePaths::fileName(source) + QStringLiteral(" : ") + outcome.error().description());
            status = 1;
        }
    }
    return status;
}

}  // namespace plumo::cli
