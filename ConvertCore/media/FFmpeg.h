#pragma once

#include "base/ConvertError.h"
#include "media/MediaOptions.h"

#include <QString>
#include <QStringList>

// The `ffmpeg` program: its command lines and the way it is run and judged.
namespace plumo::FFmpeg {

// Opens every command line: no banner, errors only, no standard input, never overwrite.
const QStringList& base();

// The video encoders an `ffmpeg` offers, where the command line depends on them.
struct Encoders {
    bool h264Toolbox = true;
    bool hevcToolbox = true;
    bool operator==(const Encoders&) const = default;
};

// Asks the `ffmpeg` at `path` once (`-encoders`); later calls for the same path reuse the answer.
Encoders encoders(const QString& path);

// Without the hardware encoders, libx264 and libx265 stand in, with a rate factor per quality.
QStringList videoCodecArguments(VideoCodec codec, const Encoders& encoders = {});
QStringList qualityArguments(VideoCodec codec, VideoQuality quality, const Encoders& encoders = {});

QStringList arguments(const QString& input, const QString& output, const VideoOptions& options,
                      const Encoders& encoders = {});
QStringList arguments(const QString& input, const QString& output, const AudioOptions& options);

// Runs the program (no shell) and waits for it: success on exit status 0, otherwise `media`
// with the last line it wrote on its error stream. With the seconds of media it will write,
// its position is reported to this thread's progress listener (base/Progress.h) as it goes;
// the last argument must then be the output file, whose folder holds the program's report.
Outcome run(const QString& path, const QStringList& arguments, double length = 0);

}  // namespace plumo::FFmpeg
