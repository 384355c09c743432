/*
 * Checks the video and audio options and the ConversionSettings that hold them. A requested format
 * and codec are first resolved to a usable pair, which decides whether ffmpeg is needed; size and
 * bitrate are computed from the options and the source. ConversionSettings picks the image, video
 * or audio options by the path's kind to give a label and extension. The JSON tests write options
 * out, read them back and expect malformed input to throw.
 */
#include "media/ConversionSettings.h"
#include "media/MediaOptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Errors from decoding or from reading a field pass through to the caller, which the rejection
// cases below depend on.
VideoOptions readVideo(const char* json) {
    return VideoOptions::fromJson(Json::Reader::of(Json::decode(QByteArray(json))));
}

}  // namespace

// A codec the container does not take is replaced: MOV with AV1 falls back to H.264, WebM with
// H.264 becomes VP9. The need for ffmpeg follows the result, so MOV asked for AV1 does not need it
// while MP4 with AV1 does. GIF and poster have no codec at all.
TEST(VideoOptions, EffectiveCodecAndFfmpegNeed) {
    const struct {
        VideoFormat f;
        VideoCodec c;
        std::optional<VideoCodec> effective;
        bool ffmpeg;
    } cases[] = {
        {VideoFormat::mov, VideoCodec::av1, VideoCodec::h264, false},
        {VideoFormat::webm, VideoCodec::h264, VideoCodec::vp9, true},
        {VideoFormat::mp4, VideoCodec::vp9, VideoCodec::h264, false},
        {VideoFormat::mp4, VideoCodec::av1, VideoCodec::av1, true},
        {VideoFormat::mp4, VideoCodec::hevc, VideoCodec::hevc, false},
        {VideoFormat::gif, VideoCodec::hevc, std::nullopt, false},
        {VideoFormat::poster, VideoCodec::av1, std::nullopt, false},
    };
    for (const auto& c : cases) {
        VideoOptions o(c.f, c.c, VideoQuality::medium);
        EXPECT_EQ(o.effectiveCodec(), c.effective);
        EXPECT_EQ(o.needsFFmpeg(), c.ffmpeg);
    }
}

// The second argument is the height as displayed, which the limit applies to. For 1920x1080 shown
// 1920 high, the scale is 720/1920 = 0.375, giving 720x405, and the odd 405 goes up to 406.
TEST(VideoOptions, OutputSizeIsEvenAndNeverEnlarged) {
    VideoOptions o;
    o.maxHeight = 720;
    EXPECT_EQ(o.outputSize({1920, 1080}, 1080), QSizeF(1280, 720));
    EXPECT_EQ(o.outputSize({1920, 1080}, 1920), QSizeF(720, 406));  // portrait by rotation
    // A limit above the displayed height leaves the size alone.
    o.maxHeight = 2000;
    EXPECT_EQ(o.outputSize({1920, 1080}, 1080), QSizeF(1920, 1080));
    o.maxHeight.reset();
    // Without a limit the rounding to even still applies, so one pixel becomes two and 641x361
    // becomes 642x362.
    EXPECT_EQ(o.outputSize({1, 1}, 1), QSizeF(2, 2));
    EXPECT_EQ(o.outputSize({641, 361}, 361), QSizeF(642, 362));
}

TEST(VideoOptions, Bitrate) {
    VideoOptions o;
    // 1280 x 720 x 30 is 27,648,000 pixels per second, at 0.08 bit each. HEVC below gets 0.6 of
    // that result.
    EXPECT_EQ(o.bitrate({1280, 720}, 30), 2211840);
    o.codec = VideoCodec::hevc;
    EXPECT_EQ(o.bitrate({1280, 720}, 30), 1327104);
    o.quality = VideoQuality::light;
    // So few pixels would give a tiny rate, so the floor of 200000 applies.
    EXPECT_EQ(o.bitrate({64, 64}, 1), 200000);
    o.codec = VideoCodec::h264;
    o.quality = VideoQuality::high;
    // A frame rate of zero gives the same bitrate as one frame per second.
    EXPECT_EQ(o.bitrate({1920, 1080}, 0), o.bitrate({1920, 1080}, 1));
}

TEST(MediaEnums, LabelsExtensionsAndAvailability) {
    EXPECT_EQ(availableVideoFormats(false), (std::vector{VideoFormat::mp4, VideoFormat::mov, VideoFormat::gif, VideoFormat::poster}));
    // WebM is appended last, so the formats offered without ffmpeg keep their places.
    EXPECT_EQ(availableVideoFormats(true).back(), VideoFormat::webm);
    EXPECT_EQ(availableAudioFormats(false), (std::vector{AudioFormat::aac, AudioFormat::alac, AudioFormat::wav, AudioFormat::aiff, AudioFormat::flac}));
    EXPECT_EQ(availableAudioFormats(true).size(), 7u);
    EXPECT_EQ(label(VideoFormat::poster), u"Vignette"_s);
    EXPECT_EQ(fileExtension(VideoFormat::poster), u"jpg"_s);
    EXPECT_EQ(label(VideoQuality::light), u"Légère"_s);
    EXPECT_EQ(fileExtension(AudioFormat::alac), u"m4a"_s);
    EXPECT_EQ(label(AudioFormat::opus), u"Opus"_s);
    EXPECT_TRUE(hasBitrate(AudioFormat::mp3));
    EXPECT_FALSE(hasBitrate(AudioFormat::flac));
}

TEST(ConversionSettings, ExtensionAndLabelFollowTheKind) {
    ConversionSettings s;
    s.video.format = VideoFormat::mp4;
    s.video.codec = VideoCodec::hevc;
    EXPECT_EQ(s.label(u"/a/clip.mov"_s), u"MP4 · HEVC"_s);
    EXPECT_EQ(s.fileExtension(u"/a/clip.mov"_s), u"mp4"_s);
    s.video.format = VideoFormat::poster;
    EXPECT_EQ(s.label(u"/a/clip.mov"_s), u"Vignette"_s);
    EXPECT_EQ(s.fileExtension(u"/a/clip.mov"_s), u"jpg"_s);
    s.video.format = VideoFormat::gif;
    EXPECT_EQ(s.label(u"/a/clip.mov"_s), u"GIF"_s);
    // The video format is still GIF here, but a sound path reads the audio options instead.
    EXPECT_EQ(s.fileExtension(u"/a/song.wav"_s), u"m4a"_s);
    EXPECT_EQ(s.label(u"/a/song.wav"_s), u"AAC"_s);
    s.image.outputFormat = OutputFormat::jpeg;
    // A path of no known media kind falls back to the image settings.
    EXPECT_EQ(s.fileExtension(u"/a/notes.txt"_s), u"jpg"_s);
    EXPECT_EQ(s.label(u"/a/photo.heic"_s), u"JPEG"_s);
}

TEST(VideoOptions, JsonForm) {
    VideoOptions o;
    const QJsonObject written = Json::decodePlain(Json::encode(o.toJson())).toObject();
    // Unset optional values are left out of the object rather than written as null.
    EXPECT_FALSE(written.contains(u"trim_start"_s));
    EXPECT_FALSE(written.contains(u"max_height"_s));
    EXPECT_EQ(written.value(u"gif_fps"_s), 12);
    o.maxHeight = 720;
    o.trimStart = 1.5;
    o.trimEnd = 4;
    o.keepAudio = false;
    EXPECT_EQ(VideoOptions::fromJson(Json::Reader::of(Json::decode(Json::encode(o.toJson())))), o);

    // When reading, an explicit null and a missing key both mean unset: max_height is null here
    // and the trim keys are absent.
    const VideoOptions nulls = readVideo(R"({"format":"gif","codec":"h264","quality":"high","max_height":null,
        "keep_audio":true,"gif_fps":10,"gif_width":320})");
    EXPECT_EQ(nulls.maxHeight, std::nullopt);
    // In turn: a missing gif_fps, an unknown quality, a fractional frame rate and a string where a
    // number is expected. Each must throw rather than fall back to a default.
    const char* bad[] = {
        R"({"format":"gif","codec":"h264","quality":"high","keep_audio":true,"gif_width":320})",
        R"({"format":"gif","codec":"h264","quality":"best","keep_audio":true,"gif_fps":10,"gif_width":320})",
        R"({"format":"gif","codec":"h264","quality":"high","keep_audio":true,"gif_fps":10.5,"gif_width":320})",
        R"({"format":"gif","codec":"h264","quality":"high","keep_audio":true,"gif_fps":10,"gif_width":320,"trim_end":"3"})",
    };
    for (const char* json : bad) EXPECT_THROW(readVideo(json), Json::Error) << json;
}

TEST(AudioOptions, JsonForm) {
    // The bitrate survives the round trip even though FLAC does not use one.
    AudioOptions a{AudioFormat::flac, 256};
    EXPECT_EQ(AudioOptions::fromJson(Json::Reader::of(Json::decode(Json::encode(a.toJson())))), a);
    EXPECT_THROW(AudioOptions::fromJson(Json::Reader::of(Json::decode(R"({"format":"ogg","bitrate":1})"))), Json::Error);
    EXPECT_THROW(AudioOptions::fromJson(Json::Reader::of(Json::decode(R"({"format":"aac"})"))), Json::Error);
}
