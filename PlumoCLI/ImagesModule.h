#pragma once

#include "base/ConvertError.h"
#include "base/WorkFolder.h"
#include "image/ImageOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// What plumo-cli does with libvips and exiv2 in its own process lives in a module of its own,
// libplumo-cli-images.so, loaded by the commands that need it: `info`, and a conversion that finds
// no worker. Everything else (help, presets, tools, a conversion on workers) starts without those
// libraries and their hundred dependencies, so a conversion's zygote starts sooner.
namespace plumo::cli::ImagesModule {

constexpr int kVersion = 1;

// What the module offers: ImagesHere.h, `info`, and the core's image converter.
struct Functions {
    int version;
    bool (*start)();
    void (*stop)();
    int (*info)(const QStringList& args);
    Outcome (*convert)(const QString& source, const ImageOptions& options, const QString& to,
                       bool replace, const std::optional<QString>& cwebp, WhenTaken whenTaken);
};

// The module's one export.
using Entry = const Functions* (*)();
inline constexpr char kEntryName[] = "plumo_cli_images";

}  // namespace plumo::cli::ImagesModule
