#pragma once

#include "base/ConvertError.h"
#include "base/WorkFolder.h"
#include "media/MediaOptions.h"

#include <QString>

#include <functional>
#include <optional>

// One video or sound into one output file, in process on FFmpeg's libraries or through the
// `ffmpeg` program for what those paths do not cover.
namespace plumo::MediaConverter {

// `replace` allows an existing `to` to go; otherwise `whenTaken` says what a `to` taken by then
// becomes (see `commitFile`).
Outcome video(const QString& source, const VideoOptions& options, const QString& to, bool replace,
              const std::optional<QString>& ffmpeg, WhenTaken whenTaken = WhenTaken::fail);

Outcome audio(const QString& source, const AudioOptions& options, const QString& to, bool replace,
              const std::optional<QString>& ffmpeg, WhenTaken whenTaken = WhenTaken::fail);

// Runs `body` on a temporary file named like `destination` in a fresh work folder, then puts the
// result in place in one step. The folder is removed whatever happens.
Outcome write(const QString& destination, bool replace,
              const std::function<Outcome(const QString& temporary)>& body);
Outcome write(const QString& destination, bool replace, WhenTaken whenTaken,
              const std::function<Outcome(const QString& temporary)>& body);

}  // namespace plumo::MediaConverter
