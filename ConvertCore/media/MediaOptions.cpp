/*
 * Holds the rules behind the conversion choices: which codecs a format accepts, what needs the
 * `ffmpeg` program, and the size and bitrate to encode at. The chosen codec may not suit the
 * chosen format, so decisions go through effectiveCodec(), which corrects it from the list of
 * codecs(). The options travel as JSON through toJson() and fromJson(), whose keys must stay the
 * same on both sides.
 */
#include "MediaOptions.h"

#include "base/CoreText.h"

#include <algorithm>
#include <cmath>

namespace plumo {

QString label(VideoFormat format) {
    switch (format) {
        case VideoFormat::mp4: return QStringLiteral("MP4");
        case VideoFormat::mov: return QStringLiteral("MOV");
        case VideoFormat::gif: return QStringLiteral("GIF");
        case VideoFormat::poster: return CoreText::tr("Vignette");
        case VideoFormat::webm: return QStringLiteral("WebM");
    }
    return {};
}

// Except for the poster, the raw value written to JSON doubles as the extension, so renaming one
// would also rename the files produced.
QString fileExtension(VideoFormat format) {
    return format == VideoFormat::poster ? QStringLiteral("jpg") : rawValue(format);
}

bool needsFFmpeg(VideoFormat format) { return format == VideoFormat::webm; }

// The order matters: effectiveCodec() falls back on the first entry. An empty list means that the
// format has no codec to choose.
std::vector<VideoCodec> codecs(VideoFormat format) {
    switch (format) {
        case VideoFormat::mp4: return {VideoCodec::h264, VideoCodec::hevc, VideoCodec::av1};
        case VideoFormat::mov: return {VideoCodec::h264, VideoCodec::hevc};
        case VideoFormat::gif:
        case VideoFormat::poster: return {};
        case VideoFormat::webm: return {VideoCodec::vp9};
    }
    return {};
}

std::vector<VideoFormat> availableVideoFormats(bool ffmpeg) {
    std::vector<VideoFormat> list{VideoFormat::mp4, VideoFormat::mov, VideoFormat::gif,
                                  VideoFormat::poster};
    if (ffmpeg) list.push_back(VideoFormat::webm);
    return list;
}

QString label(VideoCodec codec) {
    switch (codec) {
        case VideoCodec::h264: return QStringLiteral("H.264");
        case VideoCodec::hevc: return QStringLiteral("HEVC");
        case VideoCodec::av1: return QStringLiteral("AV1");
        case VideoCodec::vp9: return QStringLiteral("VP9");
    }
    return {};
}

bool needsFFmpeg(VideoCodec codec) { return codec == VideoCodec::av1 || codec == VideoCodec::vp9; }

QString label(VideoQuality quality) {
    switch (quality) {
        case VideoQuality::high: return CoreText::tr("Haute");
        case VideoQuality::medium: return CoreText::tr("Moyenne");
        case VideoQuality::light: return CoreText::tr("Légère");
    }
    return {};
}

// Bits for each pixel of each frame, before the reduction that bitrate() makes for HEVC.
double bitsPerPixel(VideoQuality quality) {
    switch (quality) {
        case VideoQuality::high: return 0.15;
        case VideoQuality::medium: return 0.08;
        case VideoQuality::light: return 0.04;
    }
    return 0.08;
}

QString label(AudioFormat format) {
    switch (format) {
        case AudioFormat::aac: return QStringLiteral("AAC");
        case AudioFormat::alac: return QStringLiteral("ALAC");
        case AudioFormat::wav: return QStringLiteral("WAV");
        case AudioFormat::aiff: return QStringLiteral("AIFF");
        case AudioFormat::flac: return QStringLiteral("FLAC");
        case AudioFormat::opus: return QStringLiteral("Opus");
        case AudioFormat::mp3: return QStringLiteral("MP3");
    }
    return {};
}

// AAC and ALAC share the m4a container, so the extension alone does not tell them apart.
QString fileExtension(AudioFormat format) {
    switch (format) {
        case AudioFormat::aac:
        case AudioFormat::alac: return QStringLiteral("m4a");
        default: return rawValue(format);
    }
}

bool needsFFmpeg(AudioFormat format) {
    return format == AudioFormat::opus || format == AudioFormat::mp3;
}

// The lossy formats; the size of the others follows from the sound itself.
bool hasBitrate(AudioFormat format) {
    return format == AudioFormat::aac || format == AudioFormat::opus || format == AudioFormat::mp3;
}

std::vector<AudioFormat> availableAudioFormats(bool ffmpeg) {
    std::vector<AudioFormat> list;
    for (AudioFormat f : allCases<AudioFormat>()) {
        if (ffmpeg || !needsFFmpeg(f)) list.push_back(f);
    }
    return list;
}

// The chosen codec when the format accepts it, else the format's first: vp9 with mov gives h264,
// and gif gives none. The `codec` field is left alone, so the choice comes back when the format
// changes again.
std::optional<VideoCodec> VideoOptions::effectiveCodec() const {
    const std::vector<VideoCodec> offered = codecs(format);
    if (offered.empty()) return std::nullopt;
    if (std::find(offered.begin(), offered.end(), codec) != offered.end()) return codec;
    return offered.front();
}

bool VideoOptions::needsFFmpeg() const {
    if (format == VideoFormat::webm) return true;
    const auto c = effectiveCodec();
    // The qualified name is needed: inside the class, a bare needsFFmpeg would find this method,
    // which takes no argument, and hide the free functions.
    return c && plumo::needsFFmpeg(*c);
}

// The limit is compared with `displayHeight`, but the scale applies to both natural sides, which
// keeps the proportions up to rounding. A 1920 × 1080 source shown 1080 high with a limit of 720
// gives 1280 × 720.
QSizeF VideoOptions::outputSize(QSizeF natural, double displayHeight) const {
    double scale = 1;
    if (maxHeight) {
        // The cap at 1 means a small video is never enlarged, and the floor of 1.0 avoids a
        // division by zero when the height is unknown.
        scale = std::min(static_cast<double>(*maxHeight) / std::max(displayHeight, 1.0), 1.0);
    }
    // std::round rounds halves away from zero.
    const auto even = [scale](double side) {
        // Sides come out even, and at least 2, because video with colour planes of half size needs
        // it. This holds without a limit too: 853 becomes 2 × round(426.5) = 854.
        return std::max(2.0 * std::round(side * scale / 2.0), 2.0);
    };
    return {even(natural.width()), even(natural.height())};
}

qint64 VideoOptions::bitrate(QSizeF size, double fps) const {
    double f = bitsPerPixel(quality);
    if (effectiveCodec() == VideoCodec::hevc) f *= 0.6;
    // A rate of 1 or less, zero included, counts as one frame per second, so an unknown rate does
    // not bring the product to nothing.
    const double rate = size.width() * size.height() * (fps > 1 ? fps : 1) * f;
    const auto r = static_cast<qint64>(std::trunc(rate));
    // Small videos meet this floor: 320 × 240 at 15 frames per second in light quality would get
    // only about 46,000.
    return std::max<qint64>(r, 200000);
}

// Stores the codec as chosen, not the effective one. The limits that are not set leave no key at
// all, and fromJson() reads those three as optional.
QJsonObject VideoOptions::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("format"), rawValue(format));
    o.insert(QStringLiteral("codec"), rawValue(codec));
    o.insert(QStringLiteral("quality"), rawValue(quality));
    if (maxHeight) o.insert(QStringLiteral("maxHeight"), *maxHeight);
    if (trimStart) o.insert(QStringLiteral("trimStart"), *trimStart);
    if (trimEnd) o.insert(QStringLiteral("trimEnd"), *trimEnd);
    o.insert(QStringLiteral("keepAudio"), keepAudio);
    o.insert(QStringLiteral("gifFps"), gifFps);
    o.insert(QStringLiteral("gifWidth"), gifWidth);
    return o;
}

VideoOptions VideoOptions::fromJson(const Json::Reader& json) {
    VideoOptions o;
    o.format = json.enumeration<VideoFormat>(QStringLiteral("format"));
    o.codec = json.enumeration<VideoCodec>(QStringLiteral("codec"));
    o.quality = json.enumeration<VideoQuality>(QStringLiteral("quality"));
    o.maxHeight = json.optionalInteger(QStringLiteral("maxHeight"));
    o.trimStart = json.optionalNumber(QStringLiteral("trimStart"));
    o.trimEnd = json.optionalNumber(QStringLiteral("trimEnd"));
    o.keepAudio = json.boolean(QStringLiteral("keepAudio"));
    o.gifFps = json.integer(QStringLiteral("gifFps"));
    o.gifWidth = json.integer(QStringLiteral("gifWidth"));
    return o;
}

// The bitrate is written even for formats where hasBitrate() is false, so it survives a change of
// format.
QJsonObject AudioOptions::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("format"), rawValue(format));
    o.insert(QStringLiteral("bitrate"), bitrate);
    return o;
}

AudioOptions AudioOptions::fromJson(const Json::Reader& json) {
    AudioOptions o;
    o.format = json.enumeration<AudioFormat>(QStringLiteral("format"));
    o.bitrate = json.integer(QStringLiteral("bitrate"));
    return o;
}

}  // namespace plumo
