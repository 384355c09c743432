#pragma once

#include "base/ConvertError.h"
#include "media/MediaOptions.h"

#include <QString>

#include <functional>
#include <optional>

// One video or sound into one output file, in process on FFmpeg's libraries or through the
// `ffmpeg` program for what those paths do not cover.
namespace plumo::MediaConverter {

Outcome video(const QString& source, const VideoOptions& options, const QString& to, bool replace,
              const std::optional<QString>& ffmpeg);

Outcome audio(const QString& source, const AudioOptions& options, const QString& to, bool replace,
              const std::optional<QString>& ffmpeg);

// Runs `body` on a temporary file named like `destination` in a fresh work folder, then puts the
// result in place in one step. The folder is removed whatever happens.
Outcome write(const QString& destination, bool replace,
              const std::function<Outcome(const QString& temporary)>& body);

}  // namespace plumo::MediaConverter
