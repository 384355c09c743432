/*
 * Holds the choices for a video or a sound conversion as plain values that can be compared and
 * turned to and from JSON. An EnumTraits table beside each enum pairs its values with text. Free
 * functions answer for one format, codec or quality, while the members of VideoOptions combine
 * several fields, such as the codec together with the format. The constructors check nothing, so
 * code that reads the fields applies its own limits.
 */
#pragma once

#include "base/EnumText.h"
#include "base/Json.h"

#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace plumo {

enum class VideoFormat { mp4, mov, gif, poster, webm };
enum class VideoCodec { h264, hevc, av1, vp9 };
enum class VideoQuality { high, medium, light };
enum class AudioFormat { aac, alac, wav, aiff, flac, opus, mp3 };

// The compiler does not check this table against the enum: a new enumerator builds without a pair
// here, so both must be changed together.
template <>
struct EnumTraits<VideoFormat> {
    static constexpr std::array values{
        std::pair{VideoFormat::mp4, "mp4"}, std::pair{VideoFormat::mov, "mov"},
        std::pair{VideoFormat::gif, "gif"}, std::pair{VideoFormat::poster, "poster"},
        std::pair{VideoFormat::webm, "webm"}};
};
template <>
struct EnumTraits<VideoCodec> {
    static constexpr std::array values{
        std::pair{VideoCodec::h264, "h264"}, std::pair{VideoCodec::hevc, "hevc"},
        std::pair{VideoCodec::av1, "av1"}, std::pair{VideoCodec::vp9, "vp9"}};
};
template <>
struct EnumTraits<VideoQuality> {
    static constexpr std::array values{std::pair{VideoQuality::high, "high"},
                                       std::pair{VideoQuality::medium, "medium"},
                                       std::pair{VideoQuality::light, "light"}};
};
template <>
struct EnumTraits<AudioFormat> {
    static constexpr std::array values{
        std::pair{AudioFormat::aac, "aac"},   std::pair{AudioFormat::alac, "alac"},
        std::pair{AudioFormat::wav, "wav"},   std::pair{AudioFormat::aiff, "aiff"},
        std::pair{AudioFormat::flac, "flac"}, std::pair{AudioFormat::opus, "opus"},
        std::pair{AudioFormat::mp3, "mp3"}};
};

QString label(VideoFormat format);
QString fileExtension(VideoFormat format);
bool needsFFmpeg(VideoFormat format);
std::vector<VideoCodec> codecs(VideoFormat format);
// mp4, mov, gif, poster, and webm last when `ffmpeg` is there.
std::vector<VideoFormat> availableVideoFormats(bool ffmpeg);

QString label(VideoCodec codec);
bool needsFFmpeg(VideoCodec codec);

QString label(VideoQuality quality);
// Bits per pixel per frame asked of the encoder.
double bitsPerPixel(VideoQuality quality);

QString label(AudioFormat format);
QString fileExtension(AudioFormat format);
bool needsFFmpeg(AudioFormat format);
bool hasBitrate(AudioFormat format);
std::vector<AudioFormat> availableAudioFormats(bool ffmpeg);

struct VideoOptions {
    VideoFormat format = VideoFormat::mp4;
    VideoCodec codec = VideoCodec::h264;
    VideoQuality quality = VideoQuality::medium;
    // Empty means no limit.
    std::optional<qint64> maxHeight;
    // Seconds from the start of the media. Empty is not quite the same as 0: range() then begins
    // at 0, but the poster picks its own instant.
    std::optional<double> trimStart;
    // Empty keeps everything up to the end of the media.
    std::optional<double> trimEnd;
    bool keepAudio = true;
    qint64 gifFps = 12;
    qint64 gifWidth = 480;

    // Has to be spelled out, since the constructor below would otherwise suppress it.
    VideoOptions() = default;
    // The GIF fields are not parameters: they keep 12 and 480 until set on the object.
    VideoOptions(VideoFormat f, VideoCodec c, VideoQuality q, std::optional<qint64> maxH = {},
                 std::optional<double> start = {}, std::optional<double> end = {},
                 bool audio = true)
        : format(f), codec(c), quality(q), maxHeight(maxH), trimStart(start), trimEnd(end),
          keepAudio(audio) {}

    // Compares the fields as stored, so an empty trimStart differs from 0 although range() gives
    // both the same start.
    bool operator==(const VideoOptions&) const = default;

    // The codec really used: the one asked when the format offers it, else the format's first.
    std::optional<VideoCodec> effectiveCodec() const;
    // Hides the free functions of the same name inside the members, which must write
    // plumo::needsFFmpeg to reach them.
    bool needsFFmpeg() const;
    // Even sides of at least 2, never enlarged, limited by maxHeight on the displayed height.
    QSizeF outputSize(QSizeF natural, double displayHeight) const;
    // Average bit rate in bits per second for the quality, at least 200000.
    qint64 bitrate(QSizeF size, double fps) const;

    QJsonObject toJson() const;
    static VideoOptions fromJson(const Json::Reader& json);
};

struct AudioOptions {
    AudioFormat format = AudioFormat::aac;
    // VideoOptions::bitrate counts single bits instead: 192 here would be 192000 there.
    qint64 bitrate = 192;  // kbit/s

    bool operator==(const AudioOptions&) const = default;

    QJsonObject toJson() const;
    static AudioOptions fromJson(const Json::Reader& json);
};

}  // namespace plumo
