/*
 * Pins down the one-line French description that summary() gives for image, video and audio
 * options and for the built-in presets. Each of the first three tests walks a table of options and
 * expected text, and checks the options both directly and wrapped in PresetOptions. The values are
 * shown as stored, even out of range, and parts that do not apply to a format are left out.
 */
#include "presets/Summary.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Defaults to quality 80, lossy, no resizing and metadata kept, so that a case spells out just
// what it is about.
ImageOptions image(OutputFormat format, qint64 quality = 80, bool lossless = false,
                   std::optional<ResizeOptions> resize = std::nullopt,
                   MetadataHandling metadata = MetadataHandling::preserve()) {
    return ImageOptions(format, quality, lossless, std::move(resize), std::move(metadata));
}

// The codec and quality are there because the constructor takes them; a GIF's summary shows
// neither, only width and frame rate.
VideoOptions gif(qint64 width, qint64 fps) {
    VideoOptions o(VideoFormat::gif, VideoCodec::h264, VideoQuality::medium);
    o.gifWidth = width;
    o.gifFps = fps;
    return o;
}

}  // namespace

// PNG and TIFF have no quality part, not even for lossless, whereas a lossless WebP says so in
// place of its quality. Selective metadata reads as kept, since only strip() removes everything.
TEST(Summary, ImageOptions) {
    // A percentage replaces both the mode and the dimensions, and is cut down rather than rounded:
    // 62.9 gives 62 and 0.5 gives 0. The value 1e20 is beyond a 64-bit integer and still has to be
    // printed in full, and infinity has its own sign. Without a percentage, a missing side shows
    // as a dash, so a width of 1080 alone reads 1080×–.
    const struct {
        ImageOptions options;
        QString expected;
    } cases[] = {
        {image(OutputFormat::webp), u"WebP · qualité 80 · infos gardées"_s},
        {image(OutputFormat::png), u"PNG · infos gardées"_s},
        {image(OutputFormat::tiff, 80, true), u"TIFF · infos gardées"_s},  // no quality part at all
        {image(OutputFormat::webp, 80, true), u"WebP · sans perte · infos gardées"_s},
        {image(OutputFormat::jpeg, 0), u"JPEG · qualité 0 · infos gardées"_s},  // as stored
        {image(OutputFormat::heic, 55, false, std::nullopt, MetadataHandling::strip()),
         u"HEIC · qualité 55 · infos effacées"_s},
        {image(OutputFormat::avif, 60, false, std::nullopt, MetadataHandling::selective({u"gps"_s})),
         u"AVIF · qualité 60 · infos gardées"_s},
        {image(OutputFormat::jpeg, 82, false, ResizeOptions(ResizeMode::fit, 1920, 1920), MetadataHandling::strip()),
         u"JPEG · qualité 82 · tenir dedans 1920×1920 · infos effacées"_s},
        {image(OutputFormat::png, 80, false, ResizeOptions(ResizeMode::cover, 1080, std::nullopt)),
         u"PNG · couvrir (recadré) 1080×– · infos gardées"_s},
        {image(OutputFormat::png, 80, false, ResizeOptions(ResizeMode::fill, std::nullopt, 600)),
         u"PNG · remplir –×600 · infos gardées"_s},
        {image(OutputFormat::png, 80, false, ResizeOptions(ResizeMode::exact, std::nullopt, std::nullopt)),
         u"PNG · taille exacte –×– · infos gardées"_s},
        {image(OutputFormat::png, 80, false, ResizeOptions(ResizeMode::fit, 100, 100, 62.9)),
         u"PNG · 62 % · infos gardées"_s},
        {image(OutputFormat::png, 80, false, ResizeOptions(ResizeMode::fit, 100, 100, 0.5)),
         u"PNG · 0 % · infos gardées"_s},
        {image(OutputFormat::png, 80, false, ResizeOptions(ResizeMode::fit, 100, 100, 1e20)),
         u"PNG · 100000000000000000000 % · infos gardées"_s},
        {image(OutputFormat::png, 80, false, ResizeOptions(ResizeMode::fit, 100, 100, INFINITY)),
         u"PNG · ∞ % · infos gardées"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(c.options), c.expected);
        // The wrapped form has to give the very same text, as presets hold their options in that
        // type.
        EXPECT_EQ(summary(PresetOptions(c.options)), c.expected);
    }
}

TEST(Summary, VideoOptions) {
    VideoOptions silent;
    silent.keepAudio = false;
    VideoOptions trimmedGif = gif(480, 12);
    trimmedGif.trimEnd = 4;
    trimmedGif.maxHeight = 720;     // no size part for GIF
    trimmedGif.keepAudio = false;   // nor a sound part
    // The fifth argument is a trim value, which is why the expected text says the clip is cut.
    // Codec, quality and sound are set but must not appear for a poster.
    VideoOptions poster(VideoFormat::poster, VideoCodec::hevc, VideoQuality::high, 2160, 1.0);
    poster.keepAudio = false;
    // The codec shown is the one that goes with the container: AV1 asked for in a MOV reads H.264,
    // and H.264 in a WebM reads VP9. One trim value is enough for the part about cutting. Without
    // a maximum height the original size is named.
    const struct {
        VideoOptions options;
        QString expected;
    } cases[] = {
        {VideoOptions(), u"MP4 · H.264 · qualité moyenne · taille d’origine"_s},
        {gif(480, 12), u"GIF · 480 px, 12 images/s"_s},
        {gif(9000, 0), u"GIF · 9000 px, 0 images/s"_s},  // as stored, not clamped
        {trimmedGif, u"GIF · 480 px, 12 images/s · coupée"_s},
        {VideoOptions(VideoFormat::mp4, VideoCodec::hevc, VideoQuality::light, 720),
         u"MP4 · HEVC · qualité légère · 720p"_s},
        {VideoOptions(VideoFormat::mov, VideoCodec::av1, VideoQuality::high), u"MOV · H.264 · qualité haute · taille d’origine"_s},
        {VideoOptions(VideoFormat::webm, VideoCodec::h264, VideoQuality::high, 2160, std::nullopt, 30.0, false),
         u"WebM · VP9 · qualité haute · 2160p · coupée · sans le son"_s},
        {silent, u"MP4 · H.264 · qualité moyenne · taille d’origine · sans le son"_s},
        {poster, u"Vignette · 2160p · coupée"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(c.options), c.expected);
        EXPECT_EQ(summary(PresetOptions(c.options)), c.expected);
    }
}

TEST(Summary, AudioOptions) {
    // The bit rate appears for AAC, Opus and MP3 only; for FLAC, ALAC, WAV and AIFF the stored
    // number is ignored. A value of 999 is printed as it is.
    const struct {
        AudioFormat format;
        qint64 bitrate;
        QString expected;
    } cases[] = {
        {AudioFormat::aac, 192, u"AAC · 192 kbit/s"_s},
        {AudioFormat::flac, 192, u"FLAC"_s},
        {AudioFormat::alac, 320, u"ALAC"_s},
        {AudioFormat::wav, 1, u"WAV"_s},
        {AudioFormat::aiff, 1, u"AIFF"_s},
        {AudioFormat::opus, 96, u"Opus · 96 kbit/s"_s},
        {AudioFormat::mp3, 999, u"MP3 · 999 kbit/s"_s},
    };
    for (const auto& c : cases) {
        // Fresh options for each case, so nothing but the format and bit rate differs from the
        // defaults.
        AudioOptions o;
        o.format = c.format;
        o.bitrate = c.bitrate;
        EXPECT_EQ(summary(o), c.expected);
        EXPECT_EQ(summary(PresetOptions(o)), c.expected);
    }
}

TEST(Summary, BuiltInPresets) {
    QStringList lines;
    // The lines are compared as one list, so adding, removing or reordering a built-in preset
    // fails here as surely as a change to its options.
    for (const Preset& p : Preset::builtIn()) lines << summary(p.options);
    EXPECT_EQ(lines, (QStringList{
                         u"WebP · qualité 80 · tenir dedans 1920×1920 · infos effacées"_s,
                         u"JPEG · qualité 82 · tenir dedans 1920×1920 · infos effacées"_s,
                         u"AVIF · qualité 60 · infos effacées"_s,
                         u"TIFF · infos gardées"_s,
                         u"MP4 · H.264 · qualité moyenne · 1080p"_s,
                         u"MP4 · HEVC · qualité légère · 720p"_s,
                         u"GIF · 480 px, 12 images/s"_s,
                         u"AAC · 192 kbit/s"_s,
                         u"FLAC"_s,
                     }));
}
