/*
 * Checks the ffmpeg wrapper from two sides: the argument lists it builds, and how it runs a
 * program and turns the result into a success or an error. The list tests compare whole
 * `QStringList` values and start no process, so they need neither ffmpeg nor the files they name.
 * The run tests mostly put small shell scripts in a sandbox in place of ffmpeg, which makes exit
 * codes, signals and error text predictable. Real ffmpeg is used only where
 * `test::ffmpegProgram()` finds one.
 */
#include "media/FFmpeg.h"

#include "media/Demuxers.h"
#include "media/MediaErrors.h"
#include "support/MediaClips.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Both names contain a space, so a list that split or quoted a path would fail the comparison.
const QString in = u"/films/mon clip.mov"_s;
const QString out = u"/tmp/plumo-X/mon clip.mp4"_s;
// The first flag stands for H.264 and the second for HEVC, as the `{true, false}` checks further
// down show.
const FFmpeg::Encoders hardware{true, true};
const FFmpeg::Encoders software{false, false};

QStringList opening() { return FFmpeg::base() + QStringList{u"-xerror"_s}; }

// What goes before every "-i": local files only, the accepted demuxers only.
const QStringList safeInput{u"-protocol_whitelist"_s, u"file"_s, u"-format_whitelist"_s,
                            QString::fromLatin1(Demuxers::accepted())};
// Inserts the restrictions immediately before the first "-i", because ffmpeg applies input options
// to the next input. With a trim, "-ss 1.250" therefore stays in front of them. A list without
// "-i" comes back unchanged.
QStringList withSafeInput(QStringList list) {
    const qsizetype at = list.indexOf(u"-i"_s);
    return at < 0 ? list : list.mid(0, at) + safeInput + list.mid(at);
}

// The height is a ceiling: with 720, a 1080-line source shrinks to 720 and a 480-line one stays at
// 480. The -2 lets ffmpeg derive an even width that keeps the proportions. The single quotes are
// for ffmpeg's filter parser, which would otherwise take the comma inside min() as the end of the
// filter.
QStringList scale(int h) { return {u"-vf"_s, u"scale=-2:'min(%1,ih)'"_s.arg(h)}; }

VideoOptions video(VideoFormat format, VideoCodec codec = VideoCodec::h264,
                   VideoQuality quality = VideoQuality::medium) {
    VideoOptions o;
    o.format = format;
    o.codec = codec;
    o.quality = quality;
    return o;
}

}  // namespace

// The other list tests build their expected values from `base()`, so this is the one place where
// its literal content is pinned.
TEST(FFmpegArguments, BaseOpensEveryLine) {
    EXPECT_EQ(FFmpeg::base(),
              (QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-nostdin"_s, u"-n"_s}));
}

// Each case gives only the part that varies; the loop adds the opening, the input restrictions and
// the output path. Comparing complete lists also fixes the order, which matters because ffmpeg
// ties options to the file that follows them.
TEST(FFmpegArguments, VideoLists) {
    struct Case {
        const char* name;
        VideoOptions options;
        QStringList middle;  // between the opening and the output path
    };
    // The codec asked for here is H.264, yet the expected list has libvpx-vp9: for webm the format
    // decides the codec.
    VideoOptions webm = video(VideoFormat::webm, VideoCodec::h264, VideoQuality::light);
    webm.keepAudio = false;
    webm.maxHeight = 720;
    VideoOptions webmSound = video(VideoFormat::webm);
    VideoOptions silentMp4 = video(VideoFormat::mp4);
    silentMp4.keepAudio = false;
    VideoOptions trimmed = video(VideoFormat::mov, VideoCodec::hevc, VideoQuality::high);
    // The end is a position in the source, but "-t" takes a duration, so 4 - 1.25 gives "2.750".
    trimmed.trimStart = 1.25;
    trimmed.trimEnd = 4;
    VideoOptions endOnly = video(VideoFormat::mp4);
    endOnly.trimEnd = 3;
    VideoOptions negativeStart = endOnly;
    // A negative start counts as no start: there is no "-ss", and the duration stays 3.000 rather
    // than growing to 5.
    negativeStart.trimStart = -2;
    VideoOptions zeroStart = video(VideoFormat::mp4);
    // Zero is a set value that changes nothing, so the list must equal the one for the defaults.
    zeroStart.trimStart = 0;
    VideoOptions backwards = video(VideoFormat::mp4);
    // The difference would be -3; the expected duration is held at "0.000".
    backwards.trimStart = 5;
    backwards.trimEnd = 2;
    VideoOptions gifSlow = video(VideoFormat::gif);
    // The frame rate is kept within 1 to 30: 0 becomes 1 here, and 60 becomes 30 in `gifFast`.
    gifSlow.gifFps = 0;
    gifSlow.gifWidth = 640;
    gifSlow.maxHeight = 100;  // plays no part
    VideoOptions gifFast = gifSlow;
    gifFast.gifFps = 60;
    VideoOptions poster = video(VideoFormat::poster);
    poster.maxHeight = 360;
    const QStringList aac{u"-c:a"_s, u"aac"_s,       u"-b:a"_s,
                          u"160k"_s, u"-movflags"_s, u"+faststart"_s};
    // A GIF holds few colours, so the picture is split in two: one copy yields the palette, the
    // other is drawn with it. The width is again a ceiling, min(640,iw), so small sources are not
    // enlarged.
    const QString gifTail =
        u",scale='min(640,iw)':-2:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse"_s;

    const std::vector<Case> cases{
        {"defaults", VideoOptions{},
         QStringList{u"-i"_s, in, u"-c:v"_s, u"h264_videotoolbox"_s, u"-q:v"_s, u"58"_s} + aac},
        {"webm, silent, light, 720", webm,
         QStringList{u"-i"_s, in} + scale(720) +
             QStringList{u"-c:v"_s, u"libvpx-vp9"_s, u"-b:v"_s, u"0"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                         u"-crf"_s, u"44"_s, u"-an"_s}},
        {"webm with sound",
         webmSound,
         {u"-i"_s, in, u"-c:v"_s, u"libvpx-vp9"_s, u"-b:v"_s, u"0"_s, u"-pix_fmt"_s, u"yuv420p"_s,
          u"-crf"_s, u"36"_s, u"-c:a"_s, u"libopus"_s, u"-b:a"_s, u"128k"_s}},
        {"mp4 without sound",
         silentMp4,
         {u"-i"_s, in, u"-c:v"_s, u"h264_videotoolbox"_s, u"-q:v"_s, u"58"_s, u"-an"_s,
          u"-movflags"_s, u"+faststart"_s}},
        {"mp4 av1 high", video(VideoFormat::mp4, VideoCodec::av1, VideoQuality::high),
         QStringList{u"-i"_s, in, u"-c:v"_s, u"libsvtav1"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-crf"_s,
                     u"28"_s} +
             aac},
        {"mov av1 becomes h264", video(VideoFormat::mov, VideoCodec::av1, VideoQuality::light),
         QStringList{u"-i"_s, in, u"-c:v"_s, u"h264_videotoolbox"_s, u"-q:v"_s, u"45"_s} + aac},
        {"trimmed hevc", trimmed,
         QStringList{u"-ss"_s, u"1.250"_s, u"-i"_s, in, u"-t"_s, u"2.750"_s, u"-c:v"_s,
                     u"hevc_videotoolbox"_s, u"-tag:v"_s, u"hvc1"_s, u"-q:v"_s, u"68"_s} +
             aac},
        {"end only", endOnly,
         QStringList{u"-i"_s, in, u"-t"_s, u"3.000"_s, u"-c:v"_s, u"h264_videotoolbox"_s, u"-q:v"_s,
                     u"58"_s} +
             aac},
        {"negative start", negativeStart,
         QStringList{u"-i"_s, in, u"-t"_s, u"3.000"_s, u"-c:v"_s, u"h264_videotoolbox"_s, u"-q:v"_s,
                     u"58"_s} +
             aac},
        {"zero start", zeroStart,
         QStringList{u"-i"_s, in, u"-c:v"_s, u"h264_videotoolbox"_s, u"-q:v"_s, u"58"_s} + aac},
        {"end before start", backwards,
         QStringList{u"-ss"_s, u"5.000"_s, u"-i"_s, in, u"-t"_s, u"0.000"_s, u"-c:v"_s,
                     u"h264_videotoolbox"_s, u"-q:v"_s, u"58"_s} +
             aac},
        {"gif at 0 fps",
         gifSlow,
         {u"-i"_s, in, u"-vf"_s, u"fps=1"_s + gifTail, u"-loop"_s, u"0"_s}},
        {"gif at 60 fps",
         gifFast,
         {u"-i"_s, in, u"-vf"_s, u"fps=30"_s + gifTail, u"-loop"_s, u"0"_s}},
        {"poster", poster,
         QStringList{u"-i"_s, in} + scale(360) +
             QStringList{u"-frames:v"_s, u"1"_s, u"-q:v"_s, u"3"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FFmpeg::arguments(in, out, c.options, hardware),
                  opening() + withSafeInput(c.middle) + QStringList{out});
    }
}

// Without the hardware encoders, "-q:v" gives way to "-crf", whose scale runs the other way: a
// lower number means better quality, so high has the smallest value for each codec.
TEST(FFmpegArguments, SoftwareEncodersStandInWithRateFactors) {
    struct Case {
        VideoCodec codec;
        VideoQuality quality;
        QStringList codecArgs;
        QStringList qualityArgs;
    };
    const std::vector<Case> cases{
        {VideoCodec::h264, VideoQuality::high, {u"-c:v"_s, u"libx264"_s}, {u"-crf"_s, u"18"_s}},
        {VideoCodec::h264, VideoQuality::medium, {u"-c:v"_s, u"libx264"_s}, {u"-crf"_s, u"24"_s}},
        {VideoCodec::h264, VideoQuality::light, {u"-c:v"_s, u"libx264"_s}, {u"-crf"_s, u"29"_s}},
        {VideoCodec::hevc,
         VideoQuality::high,
         {u"-c:v"_s, u"libx265"_s, u"-tag:v"_s, u"hvc1"_s},
         {u"-crf"_s, u"23"_s}},
        {VideoCodec::hevc,
         VideoQuality::medium,
         {u"-c:v"_s, u"libx265"_s, u"-tag:v"_s, u"hvc1"_s},
         {u"-crf"_s, u"28"_s}},
        {VideoCodec::hevc,
         VideoQuality::light,
         {u"-c:v"_s, u"libx265"_s, u"-tag:v"_s, u"hvc1"_s},
         {u"-crf"_s, u"32"_s}},
        // Codecs that never had a hardware encoder are the same either way.
        {VideoCodec::av1,
         VideoQuality::medium,
         {u"-c:v"_s, u"libsvtav1"_s, u"-pix_fmt"_s, u"yuv420p"_s},
         {u"-crf"_s, u"36"_s}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FFmpeg::videoCodecArguments(c.codec, software), c.codecArgs);
        EXPECT_EQ(FFmpeg::qualityArguments(c.codec, c.quality, software), c.qualityArgs);
    }
    // The rest of the list does not change.
    VideoOptions o;
    // Everything else keeps its default, which leads to H.264 at medium quality and hence to "-crf
    // 24".
    o.maxHeight = 480;
    const QStringList expected =
        opening() + safeInput + QStringList{u"-i"_s, in} + scale(480) +
        QStringList{u"-c:v"_s, u"libx264"_s, u"-crf"_s,      u"24"_s,         u"-c:a"_s, u"aac"_s,
                    u"-b:a"_s, u"160k"_s,    u"-movflags"_s, u"+faststart"_s, out};
    EXPECT_EQ(FFmpeg::arguments(in, out, o, software), expected);
    // One encoder present, the other not.
    EXPECT_EQ(FFmpeg::videoCodecArguments(VideoCodec::hevc, {true, false})[1], u"libx265"_s);
    // Index 1 is the encoder name, just after "-c:v". The two flags are looked up separately, so
    // one codec can use hardware while the other falls back.
    EXPECT_EQ(FFmpeg::videoCodecArguments(VideoCodec::h264, {true, false})[1],
              u"h264_videotoolbox"_s);
}

TEST(FFmpegArguments, SoundLists) {
    struct Case {
        AudioFormat format;
        qint64 bitrate;
        QStringList codec;
    };
    // Bitrates are held between 32 and 320: 8 becomes "32k" and 500 becomes "320k". The lossless
    // and PCM formats take no "-b:a", whatever bitrate is given.
    const std::vector<Case> cases{
        {AudioFormat::aac, 192, {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"192k"_s}},
        {AudioFormat::aac, 8, {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"32k"_s}},
        {AudioFormat::mp3, 500, {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"320k"_s}},
        {AudioFormat::opus, 96, {u"-c:a"_s, u"libopus"_s, u"-b:a"_s, u"96k"_s}},
        {AudioFormat::flac, 500, {u"-c:a"_s, u"flac"_s}},
        {AudioFormat::alac, 192, {u"-c:a"_s, u"alac"_s}},
        {AudioFormat::wav, 192, {u"-c:a"_s, u"pcm_s16le"_s}},
        {AudioFormat::aiff, 192, {u"-c:a"_s, u"pcm_s16be"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.format).toStdString());
        const QStringList expected =
            opening() + safeInput + QStringList{u"-i"_s, in, u"-vn"_s} + c.codec + QStringList{out};
        EXPECT_EQ(FFmpeg::arguments(in, out, AudioOptions{c.format, c.bitrate}), expected);
    }
}

TEST(FFmpegEncoders, AskedOncePerProgram) {
    test::Sandbox box;
    // The script adds a line to this file each time it runs, so the content tells how often the
    // program was really started.
    const QString count = box.path(u"count"_s);
    const QString withToolbox = test::writeScript(
        box, u"toolbox/ffmpeg"_s,
        "echo x >> '" + count.toUtf8() +
            "'\n"
            "echo 'Encoders:'\necho ' ------'\n"
            "echo ' V....D h264_videotoolbox    VideoToolbox H.264 Encoder (codec h264)'\n"
            "echo ' V..... libx264              libx264 H.264'\n");
    // The second name merely begins with hevc_videotoolbox, so it must not count: names have to
    // match whole. The expected result also shows that the answer remembered for the first program
    // is not reused for another path.
    const QString without =
        test::writeScript(box, u"plain/ffmpeg"_s,
                          "echo ' V....D libx264  libx264 H.264 (codec h264)'\n"
                          "echo ' V....D hevc_videotoolbox_not  a lookalike'\n");
    EXPECT_EQ(FFmpeg::encoders(withToolbox), (FFmpeg::Encoders{true, false}));
    EXPECT_EQ(FFmpeg::encoders(withToolbox), (FFmpeg::Encoders{true, false}));
    QFile f(count);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two calls, one line: the second answer came from memory.
    EXPECT_EQ(f.readAll(), QByteArray("x\n"));
    EXPECT_EQ(FFmpeg::encoders(without), software);
    // A program that does not exist yields no hardware encoders, rather than an error.
    EXPECT_EQ(FFmpeg::encoders(box.path(u"nowhere/ffmpeg"_s)), software);

    const QString real = test::ffmpegProgram();
    if (real.isEmpty()) PLUMO_SKIP_MISSING("ffmpeg absent");
    EXPECT_EQ(FFmpeg::encoders(real), software);  // Linux builds have no VideoToolbox
}

// The exit status decides between success and failure; the error stream only selects which error
// is reported. A recognised cause wins even when other lines follow it, unrecognised text gives
// the unknown error with its code, and an empty stream gives the plain failure message. Death by a
// signal with text written is reported as 128 plus the signal number, so 137 for signal 9.
TEST(FFmpegRun, ExitStatusAndErrorStream) {
    test::Sandbox box;
    struct Case {
        const char* name;
        QByteArray script;
        std::optional<ConvertError> error;  // none: success
    };
    const std::vector<Case> cases{
        {"success despite noise", "echo 'warning' >&2\nexit 0\n", std::nullopt},
        // Its words are English: only the cause they name reaches the user, never a pointer.
        {"a known cause before the last line",
         "echo '[vp9 @ 0x5641ab12] Invalid compressed header size' >&2\n"
         "echo 'Error marking filters as finished' >&2\nexit 1\n",
         MediaErrors::damaged()},
        {"unknown lines", "echo 'first problem' >&2\necho 'Conversion failed!' >&2\nexit 1\n",
         MediaErrors::unknown(1)},
        {"blank lines after the message", "printf 'real error\\n\\n\\n' >&2\nexit 3\n",
         MediaErrors::unknown(3)},
        {"nothing written", "exit 1\n", ConvertError::media(u"ffmpeg a échoué"_s)},
        {"invalid UTF-8", "printf 'caf\\351 br\\373l\\303\\251\\n' >&2\nexit 1\n",
         MediaErrors::unknown(1)},
        {"killed", "echo 'about to die' >&2\nkill -9 $$\n", MediaErrors::unknown(128 + 9)},
        {"killed in silence", "kill -TERM $$\nsleep 5\n",
         ConvertError::media(u"ffmpeg a échoué"_s)},
        // Far more than a pipe holds, on both streams: the child must never stall.
        {"floods",
         "head -c 3000000 /dev/zero | tr '\\0' 'o'\n"
         "head -c 3000000 /dev/zero | tr '\\0' 'e' >&2\necho >&2\n"
         "echo 'end of file' >&2\nexit 2\n",
         MediaErrors::endOfFile()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the script's file name, so names must stay distinct within the
        // sandbox.
        const QString program =
            test::writeScript(box, QString::fromLatin1(c.name).replace(u' ', u'_'), c.script);
        const Outcome outcome = FFmpeg::run(program, {});
        if (!c.error) {
            EXPECT_SUCCEEDS(outcome);
        } else {
            EXPECT_FAILS_WITH(outcome, *c.error);
        }
    }
}

TEST(FFmpegRun, AFullDiskIsSaidSo) {
    test::Sandbox box;
    // Names its last argument, the output, as ffmpeg does when the disk is full.
    const QString program = test::writeScript(
        box, u"full"_s,
        "for a in \"$@\"; do last=$a; done\necho \"$last: No space left on device\" >&2\nexit 1\n");
    EXPECT_FAILS_WITH(FFmpeg::run(program, FFmpeg::arguments(in, out, video(VideoFormat::webm))),
                      ConvertError::fromErrno(ENOSPC));
}

TEST(FFmpegRun, ArgumentsReachTheProgramAsTheyAre) {
    test::Sandbox box;
    const QString log = box.path(u"args"_s);
    // One argument per line, so the log can be split back into the list as long as no argument
    // contains a line break.
    const QString program = test::writeScript(
        box, u"echo-args"_s,
        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.toUtf8() + "'; done\n");
    // Quotes, a command substitution, backticks and a wildcard would all be altered by a shell.
    // They arrive intact only if the program is started directly with a list.
    const QStringList args{u"-i"_s, u"/a b/c'd\"e$(touch pwned).mp4"_s, u"`id`;*"_s, u"été"_s};
    EXPECT_SUCCEEDS(FFmpeg::run(program, args));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts), args);
    // The relative path points to the working directory, where the substitution would have created
    // the file had it been executed.
    EXPECT_FALSE(QFileInfo::exists(u"pwned"_s));
}

TEST(FFmpegRun, ProgramThatCannotStart) {
    test::Sandbox box;
    EXPECT_FAILS_WITH(FFmpeg::run(box.path(u"missing/ffmpeg"_s), {}),
                      ConvertError::fromErrno(ENOENT));
    const QString notExecutable = box.write(u"ffmpeg"_s, "#!/bin/sh\nexit 0\n");
    const Outcome o = FFmpeg::run(notExecutable, {});
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error().kind(), ConvertError::Case::system);
}

TEST(FFmpegRun, RealProgramQualityLevelsDiffer) {
    const QString ffmpeg = test::ffmpegProgram();
    if (ffmpeg.isEmpty()) PLUMO_SKIP_MISSING("ffmpeg absent");
    test::Sandbox box;
    const QString clip = test::makeClip(box, u"clip.mkv"_s, u"320x240"_s, 1.0, false);
    const FFmpeg::Encoders found = FFmpeg::encoders(ffmpeg);
    std::vector<qint64> sizes;
    // The order matters: the comparisons below read `sizes` by position, as high, medium, light.
    for (VideoQuality q : {VideoQuality::high, VideoQuality::medium, VideoQuality::light}) {
        VideoOptions o;
        o.quality = q;
        const QString output = box.path(rawValue(q) + u".mp4"_s);
        EXPECT_SUCCEEDS(FFmpeg::run(ffmpeg, FFmpeg::arguments(clip, output, o, found)));
        sizes.push_back(QFileInfo(output).size());
    }
    ASSERT_EQ(sizes.size(), 3u);
    // Each level must be over a quarter larger than the next: a medium file of 100000 bytes needs
    // a high one above 125000. Multiplying before dividing matters, since 5 / 4 alone is 1 in
    // integer arithmetic.
    EXPECT_GT(sizes[0], sizes[1] * 5 / 4);
    EXPECT_GT(sizes[1], sizes[2] * 5 / 4);
    // "-n": an existing output is never overwritten.
    const QString taken = box.path(u"high.mp4"_s);
    // The file was written by the first pass of the loop above. The run must fail and leave its
    // size as it was.
    const qint64 before = QFileInfo(taken).size();
    EXPECT_FALSE(FFmpeg::run(ffmpeg, FFmpeg::arguments(clip, taken, VideoOptions{}, found)).ok());
    EXPECT_EQ(QFileInfo(taken).size(), before);
}
