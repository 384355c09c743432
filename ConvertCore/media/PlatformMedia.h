#pragma once

#include "base/ConvertError.h"
#include "media/MediaOptions.h"

#include <QString>

#include <vector>

// Conversions in process on FFmpeg's libraries, each writing one temporary file. They run in the
// media engine, a module loaded on first use (media/MediaEngine.h): without it, nothing reads
// (`readable` and `openableAudio` say no) and the conversions fail with its message.
namespace plumo::MediaConverter {

// The part of a media to keep, in seconds on a grid of 1/600 s.
struct TimeRange {
    double start = 0;
    double end = 0;
    double length() const { return end - start; }
    bool operator==(const TimeRange&) const = default;
};

// Whether the in-process path reads the file (and, when asked, finds a video track in it).
// Never for the extensions only the `ffmpeg` program takes.
bool readable(const QString& path, bool video);

// The kept range: a start of at least 0, both ends within the duration, the end not before the
// start.
TimeRange range(const VideoOptions& options, double duration);

// A JPEG of one frame, displayed upright, at most maxHeight high.
Outcome poster(const QString& source, const VideoOptions& options, const QString& to);

// An animated GIF of the kept range, at most gifWidth wide, looping for ever.
Outcome gif(const QString& source, const VideoOptions& options, const QString& to);

// MP4 or MOV (from the extension of `to`) in H.264 or HEVC, with the sound in AAC.
Outcome transcode(const QString& source, const VideoOptions& options, const QString& to);

// Whether the file opens as a sound for transcodeAudio.
bool openableAudio(const QString& path);

// A sound to AAC or ALAC (.m4a), WAV, AIFF or FLAC.
Outcome transcodeAudio(const QString& source, const AudioOptions& options, const QString& to);

// Number of GIF frames for a range and rate: at least 1, at most 600.
int gifFrameCount(const TimeRange& range, qint64 fps);

// The delay of each of `count` GIF frames at `fps` (limited to 1...30), in milliseconds on the
// GIF's grid of hundredths: their running sum after frame i is i/fps rounded down to that grid,
// so at 12 fps 80, 80, 90, 80, 80, 90... and not 80 every time, which plays 4 % fast.
std::vector<int> gifDelays(int count, qint64 fps);

// What the libraries find in a file, fully analysed: whether they open it, whether it holds a
// real picture stream (cover pictures do not count) and a sound stream, its duration in seconds
// (0 when they cannot tell).
struct Streams {
    bool opened = false;
    bool video = false;
    bool audio = false;
    double duration = 0;
};
Streams streams(const QString& source);

}  // namespace plumo::MediaConverter
