/*
 * Runs the converter on small generated media and judges it by the error it returns, by what
 * ffprobe reads in the result, and by what is left on disk. The fixture gives a test its own
 * sandbox, where sources sit at the top and results go to an out folder. The last argument of a
 * video or audio call decides which engine is possible: nullopt means no program, while a path
 * names the real ffmpeg or a script standing in for it. Since the fixture looks for leftover work
 * folders after each test, the failure cases check cleanup as well as wording.
 */
#include "base/SourceMark.h"
#include "media/ConversionSettings.h"
#include "media/MediaConverter.h"

#include "media/MediaErrors.h"
#include "support/MediaClips.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <functional>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Opening with WriteOnly creates the file or empties an existing one, and a short write counts as
// failure. The QFile closes on return, so the bytes are on disk before a caller reads them back.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// GoogleTest builds a new fixture object for each test, so the sandbox and its files are not
// shared and tests may reuse names such as clip.mp4 freely.
class MediaConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ffmpeg = test::ffmpegProgram();
        if (ffmpeg.isEmpty() || test::ffprobeProgram().isEmpty())
            PLUMO_SKIP_MISSING("ffmpeg and ffprobe are needed to make and read the clips");
        // Results get a folder apart from the sources, so a test can assert that it is empty or
        // count its files without the generated clips getting in the way.
        QDir().mkpath(box.path(u"out"_s));
    }
    // Runs even when an assertion in the test body has failed, so an error path that forgets its
    // work folder is caught here without a check of its own.
    void TearDown() override { EXPECT_TRUE(box.leftovers().isEmpty()) << "a work folder was left"; }

    // Builds the path only; nothing is created, and the tests rely on the destination being absent
    // until a conversion puts it there.
    QString out(const QString& name) const { return box.path(u"out/"_s + name); }
    // A program that must not be called: it fails loudly.
    QString forbiddenFFmpeg() const {
        // The exit status matters as well as the message: VideoEngineChoice expects
        // MediaErrors::unknown(1), which comes from this 1 and a line that matches no known
        // failure.
        return test::writeScript(box, u"forbidden/ffmpeg"_s,
                                 "echo 'ffmpeg should not run' >&2\nexit 1\n");
    }

    test::Sandbox box;
    // Empty until SetUp fills it. Tests pass it where the real program may be used.
    QString ffmpeg;
};

// Sets the format and codec and leaves the other options at their defaults, so a test states only
// what it is about.
VideoOptions as(VideoFormat format, VideoCodec codec = VideoCodec::h264) {
    VideoOptions o;
    o.format = format;
    o.codec = codec;
    return o;
}

}  // namespace

// Calls the write step directly with small callbacks in place of an encoder. The callback receives
// a temporary path and reports an Outcome; the rules under test are what then happens to the
// destination.
TEST_F(MediaConverterTest, WriteRules) {
    const QString dest = out(u"film.mp4"_s);
    bool ran = false;
    const auto writes = [&](const QByteArray& bytes) {
        // The bytes are captured by copy because they are a parameter of the outer lambda, gone by
        // the time the returned callback runs. The destination and the flag are locals of the test
        // and outlive it, so references are enough.
        return [&, bytes](const QString& temporary) -> Outcome {
            ran = true;
            EXPECT_TRUE(temporary.startsWith(box.tmp() + u"/plumo-"_s));
            // A short name of its own, whatever the destination's length; its extension tells
            // the encoder the format.
            EXPECT_EQ(QFileInfo(temporary).fileName(), u"out.mp4"_s);
            // The destination is untouched while the work goes on.
            if (QFileInfo::exists(dest)) {
                // Holds for each call that gets this far: the first finds no destination, the
                // second is refused before the callback, and the third finds the "old" written
                // above it.
                EXPECT_EQ(test::contents(dest), QByteArray("old"));
            }
            return writeFile(temporary, bytes) ? Outcome::success()
                                               : Outcome(ConvertError::encode());
        };
    };

    EXPECT_SUCCEEDS(MediaConverter::write(dest, false, writes("new")));
    EXPECT_EQ(test::contents(dest), QByteArray("new"));

    ASSERT_TRUE(writeFile(dest, "old"));
    // The first call left the flag true, so it must be cleared for the check below to say anything
    // about this call.
    ran = false;
    EXPECT_FAILS_WITH(MediaConverter::write(dest, false, writes("other")),
                      ConvertError::exists(dest));
    EXPECT_FALSE(ran) << "refused before any work";
    EXPECT_EQ(test::contents(dest), QByteArray("old"));

    // Same destination, still holding "old", but now with overwriting allowed: the new bytes take
    // its place.
    EXPECT_SUCCEEDS(MediaConverter::write(dest, true, writes("replaced")));
    EXPECT_EQ(test::contents(dest), QByteArray("replaced"));

    // Puts "old" back over "replaced", so that the next check can tell an untouched destination
    // from one that was written.
    ASSERT_TRUE(writeFile(dest, "old"));
    // The work fails after writing part of its output. Its own error must come back unchanged, and
    // the partial bytes must stay out of the destination even though overwriting is allowed.
    EXPECT_FAILS_WITH(MediaConverter::write(dest, true,
                                            [](const QString& t) -> Outcome {
                                                writeFile(t, "partial");
                                                return ConvertError::media(u"boom"_s);
                                            }),
                      ConvertError::media(u"boom"_s));
    EXPECT_EQ(test::contents(dest), QByteArray("old"));

    // A callback that reports success without creating its file is not believed: the missing
    // output becomes an encode error.
    EXPECT_FAILS_WITH(MediaConverter::write(out(u"nothing.mp4"_s), false,
                                            [](const QString&) { return Outcome::success(); }),
                      ConvertError::encode());
    EXPECT_FALSE(QFileInfo::exists(out(u"nothing.mp4"_s)));

    // A file that appears at the destination meanwhile is never replaced.
    const QString late = out(u"late.mp4"_s);
    // The early existence check passes here because the file appears only during the work. The
    // final step must therefore refuse an existing destination by itself; a single check at the
    // start would lose the other file.
    EXPECT_FAILS_WITH(MediaConverter::write(late, false,
                                            [&](const QString& t) -> Outcome {
                                                writeFile(late, "someone else");
                                                writeFile(t, "mine");
                                                return Outcome::success();
                                            }),
                      ConvertError::exists(late));
    EXPECT_EQ(test::contents(late), QByteArray("someone else"));
}

TEST_F(MediaConverterTest, VideoEngineChoice) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"160x120"_s, 0.5);
    const QString mkv = test::makeClip(box, u"clip.mkv"_s, u"160x120"_s, 0.5);

    // MP4, MOV, GIF and poster from a readable source never need the program.
    for (VideoFormat f :
         {VideoFormat::mp4, VideoFormat::mov, VideoFormat::gif, VideoFormat::poster}) {
        // Names the format in failure messages, since the assertions below are the same lines on
        // each turn.
        SCOPED_TRACE(rawValue(f).toStdString());
        const QString dest = out(u"a."_s + fileExtension(f));
        // Each destination is written twice: first with a program that fails if it is run, then
        // over that result with no program at all. Both succeeding shows that the program is
        // neither called nor required.
        EXPECT_SUCCEEDS(MediaConverter::video(clip, as(f), dest, false, forbiddenFFmpeg()));
        EXPECT_SUCCEEDS(MediaConverter::video(clip, as(f), dest, true, std::nullopt));
        EXPECT_GT(QFileInfo(dest).size(), 100);
    }
    // mov with av1 is h264, on the platform path.
    EXPECT_SUCCEEDS(MediaConverter::video(clip, as(VideoFormat::mov, VideoCodec::av1),
                                          out(u"b.mov"_s), false, std::nullopt));

    // WebM, AV1 in MP4 and MKV sources need it.
    EXPECT_FAILS_WITH(
        MediaConverter::video(clip, as(VideoFormat::webm), out(u"c.webm"_s), false, std::nullopt),
        ConvertError::noFFmpeg());
    // The container alone does not decide: MP4 with the default h264 passed above without the
    // program, and MP4 with AV1 does not.
    EXPECT_FAILS_WITH(MediaConverter::video(clip, as(VideoFormat::mp4, VideoCodec::av1),
                                            out(u"c.mp4"_s), false, std::nullopt),
                      ConvertError::noFFmpeg());
    EXPECT_FAILS_WITH(
        MediaConverter::video(mkv, as(VideoFormat::mp4), out(u"d.mp4"_s), false, std::nullopt),
        ConvertError::noFFmpeg());
    // The script's status 1 comes back in the error, which proves that an MKV source really goes
    // to the program and not to the platform path.
    EXPECT_FAILS_WITH(
        MediaConverter::video(mkv, as(VideoFormat::mp4), out(u"d.mp4"_s), false, forbiddenFFmpeg()),
        MediaErrors::unknown(1));
    // The failed attempts must leave nothing, or the next conversion to the same name, made
    // without overwriting, would be refused.
    EXPECT_FALSE(QFileInfo::exists(out(u"d.mp4"_s)));

    // With the real program they work.
    EXPECT_SUCCEEDS(
        MediaConverter::video(mkv, as(VideoFormat::mp4), out(u"d.mp4"_s), false, ffmpeg));
    // The default codec of the options helper is h264, and the result is read back to confirm it
    // rather than trusting the success.
    EXPECT_EQ(
        test::stream(test::probe(out(u"d.mp4"_s)), u"video"_s).value(u"codec_name"_s).toString(),
        u"h264"_s);
    // The codec field still says h264 here, yet the stream read back is vp9: for WebM the
    // container decides.
    VideoOptions webm = as(VideoFormat::webm);
    webm.quality = VideoQuality::light;
    EXPECT_SUCCEEDS(MediaConverter::video(clip, webm, out(u"c.webm"_s), false, ffmpeg));
    EXPECT_EQ(
        test::stream(test::probe(out(u"c.webm"_s)), u"video"_s).value(u"codec_name"_s).toString(),
        u"vp9"_s);
}

TEST_F(MediaConverterTest, SoundEngineChoice) {
    const QString wav = test::makeSound(box, u"sound.wav"_s);
    const QString ogg = test::makeSound(box, u"sound.ogg"_s, 44100, 2, u"libvorbis"_s);
    // The length 16 is given because the literal contains zero bytes, at which a plain C string
    // would end. The filler after it leaves a file that begins like a WAV but cannot be read as
    // one.
    const QString broken = box.write(
        u"broken.wav"_s, QByteArray("RIFF\x10\0\0\0WAVEjunk", 16) + QByteArray(64, '\x7f'));

    EXPECT_SUCCEEDS(MediaConverter::audio(wav, {AudioFormat::flac, 192}, out(u"a.flac"_s), false,
                                          forbiddenFFmpeg()));
    // The source decides here: the same FLAC output worked from WAV without the program, but Ogg
    // input needs it.
    EXPECT_FAILS_WITH(
        MediaConverter::audio(ogg, {AudioFormat::flac, 192}, out(u"b.flac"_s), false, std::nullopt),
        ConvertError::noFFmpeg());
    // Now the output decides: a WAV source is readable, but MP3 cannot be written without the
    // program.
    EXPECT_FAILS_WITH(
        MediaConverter::audio(wav, {AudioFormat::mp3, 192}, out(u"a.mp3"_s), false, std::nullopt),
        ConvertError::noFFmpeg());
    // With a readable kind of file and a writable format, a missing program is not to blame, so
    // the error speaks of the file and not of ffmpeg.
    EXPECT_FAILS_WITH(MediaConverter::audio(broken, {AudioFormat::flac, 192}, out(u"c.flac"_s),
                                            false, std::nullopt),
                      ConvertError::unreadableMedia());

    EXPECT_SUCCEEDS(
        MediaConverter::audio(ogg, {AudioFormat::flac, 192}, out(u"b.flac"_s), false, ffmpeg));
    // Asks for 500 to check the upper bound: the bit rate read back below is 320000, so the
    // request was brought down to 320 kbit/s.
    EXPECT_SUCCEEDS(
        MediaConverter::audio(wav, {AudioFormat::mp3, 500}, out(u"a.mp3"_s), false, ffmpeg));
    const QJsonObject mp3 = test::stream(test::probe(out(u"a.mp3"_s)), u"audio"_s);
    EXPECT_EQ(mp3.value(u"codec_name"_s).toString(), u"mp3"_s);
    EXPECT_EQ(mp3.value(u"bit_rate"_s).toString(), u"320000"_s);
    const Outcome broke =
        MediaConverter::audio(broken, {AudioFormat::flac, 192}, out(u"c.flac"_s), false, ffmpeg);
    // Stops the test on an unexpected success, since the next line reads the error and there would
    // be none. Only its kind is compared, not its sentence.
    ASSERT_FALSE(broke.ok());
    EXPECT_EQ(broke.error().kind(), ConvertError::Case::media);
    EXPECT_FALSE(QFileInfo::exists(out(u"c.flac"_s)));
}

// The mark read from an output must equal one computed afresh from the source and the fingerprint
// of the options. The options are kept in named variables so that the conversion and the
// fingerprint use the same values.
TEST_F(MediaConverterTest, OutputsCarryTheMarkOfTheirSourceAndOptions) {
    const QString clip = test::makeClip(box, u"clip.mov"_s, u"64x48"_s, 0.4, false);
    const QString wav = test::makeSound(box, u"sound.wav"_s);
    const VideoOptions video = as(VideoFormat::mp4);
    const AudioOptions audio{AudioFormat::flac, 192};
    EXPECT_SUCCEEDS(MediaConverter::video(clip, video, out(u"clip.mp4"_s), false, ffmpeg));
    EXPECT_SUCCEEDS(MediaConverter::audio(wav, audio, out(u"sound.flac"_s), false, ffmpeg));
    EXPECT_EQ(SourceMark::read(out(u"clip.mp4"_s)), SourceMark::of(clip, fingerprint(video)));
    EXPECT_EQ(SourceMark::read(out(u"sound.flac"_s)), SourceMark::of(wav, fingerprint(audio)));
}

TEST_F(MediaConverterTest, BadSources) {
    const QString sound = test::makeSound(box, u"sound.mp4"_s, 44100, 2, u"aac"_s);
    const QString empty = box.write(u"empty.mov"_s, {});
    const QString clip = test::makeClip(box, u"clip.mkv"_s, u"160x120"_s, 2.0);
    const QString damaged = box.path(u"damaged.mkv"_s);
    // The damage is done to a copy, which leaves the generated clip whole.
    QFile::copy(clip, damaged);
    test::damageMiddle(damaged, 20000);

    // A sound in a video container has no picture to become a video, whichever engine: what
    // to do instead is said.
    for (const std::optional<QString>& tool :
         {std::optional<QString>{}, std::optional<QString>{ffmpeg}})
        EXPECT_FAILS_WITH(
            MediaConverter::video(sound, VideoOptions{}, out(u"a.mp4"_s), false, tool),
            ConvertError::media(u"ce fichier ne contient que du son ; choisis un format de son "
                                u"pour le convertir"_s));
    // A photo named .mp4 is no video either, and no range was chosen.
    const QString photo = test::makeMedia(
        box, u"photo.jpg"_s,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=64x48"_s, u"-frames:v"_s, u"1"_s});
    // The picture is made under its true extension and renamed afterwards, so the content stays a
    // JPEG. A failed rename must stop the test, because a missing source would give a different
    // error.
    ASSERT_TRUE(QFile::rename(photo, box.path(u"photo.mp4"_s)));
    EXPECT_FAILS_WITH(MediaConverter::video(box.path(u"photo.mp4"_s), VideoOptions{},
                                            out(u"photo.mp4"_s), false, std::nullopt),
                      ConvertError::unreadableMedia());

    // Without the program an empty MOV is unreadable: installing ffmpeg would not help.
    EXPECT_FAILS_WITH(
        MediaConverter::video(empty, VideoOptions{}, out(u"b.mp4"_s), false, std::nullopt),
        ConvertError::unreadableMedia());
    // The same empty file gives another answer for WebM: that format needs the program whatever
    // the source, and this is reported ahead of the state of the file.
    EXPECT_FAILS_WITH(
        MediaConverter::video(empty, as(VideoFormat::webm), out(u"b.webm"_s), false, std::nullopt),
        ConvertError::noFFmpeg());
    // With the program at hand the empty file is reported as damaged, so the three calls on one
    // source pin three distinct errors.
    EXPECT_FAILS_WITH(MediaConverter::video(empty, VideoOptions{}, out(u"b.mp4"_s), false, ffmpeg),
                      MediaErrors::damaged());

    // Damaged in the middle: the program conceals it unless told not to.
    const Outcome hurt =
        MediaConverter::video(damaged, VideoOptions{}, out(u"c.mp4"_s), false, ffmpeg);
    // The exact error is left open; what matters is that a damaged clip is not delivered as a
    // success.
    EXPECT_FALSE(hurt.ok());
    EXPECT_FALSE(QFileInfo::exists(out(u"c.mp4"_s)));

    // Gone before its turn.
    const QString gone = box.path(u"gone.mp4"_s);
    // A missing source is reported as the system error it is, even with the real program given,
    // and not as a media failure.
    EXPECT_FAILS_WITH(MediaConverter::video(gone, VideoOptions{}, out(u"d.mp4"_s), false, ffmpeg),
                      ConvertError::fromErrno(ENOENT));
    EXPECT_FAILS_WITH(MediaConverter::audio(box.path(u"gone.wav"_s), AudioOptions{},
                                            out(u"d.m4a"_s), false, ffmpeg),
                      ConvertError::fromErrno(ENOENT));
    // Covers all the calls above at once: each was expected to fail, so not one file may be in the
    // folder.
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files).size(), 0);
}

// Cut short or with bits flipped, in each container and through both engines: whatever
// breaks, the user reads a French sentence, never FFmpeg's English nor its pointers.
TEST_F(MediaConverterTest, DamagedFilesAreToldInFrench) {
    // The four sources each give four cut and three flipped files, 28 in all, and each is
    // converted twice.
    const QString size = u"160x120"_s;
    const QStringList sources{test::makeClip(box, u"src.mp4"_s, size, 1.0),
                              test::makeClip(box, u"src.mov"_s, size, 1.0),
                              test::makeClip(box, u"src.mkv"_s, size, 1.0),
                              test::makeMedia(box, u"src.webm"_s,
                                              {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                               u"testsrc2=size=160x120:rate=25:duration=1"_s,
                                               u"-c:v"_s, u"libvpx-vp9"_s, u"-b:v"_s, u"100k"_s})};
    // The seed is fixed and the standard defines this generator's sequence, so the draws are the
    // same on each run.
    std::mt19937 random(20);
    QStringList damaged;
    for (const QString& source : sources) {
        const QByteArray bytes = test::contents(source);
        const QString ext = QFileInfo(source).suffix();
        // The fraction is the part kept from the start: with 0.3, a source of 1000 bytes becomes
        // its first 300, in a file named cut-0.3 plus the extension of the source.
        for (double kept : {0.05, 0.3, 0.7, 0.95})
            damaged << box.write(u"cut-%1.%2"_s.arg(kept).arg(ext),
                                 bytes.left(static_cast<qsizetype>(bytes.size() * kept)));
        for (int flips : {3, 30, 300}) {
            QByteArray b = bytes;
            // Each turn flips one bit of one byte. A bit drawn twice returns to its first value,
            // so the count is an upper bound on the bits changed.
            for (int i = 0; i < flips; ++i)
                b[random() % b.size()] ^= static_cast<char>(1 << (random() % 8));
            damaged << box.write(u"flip-%1.%2"_s.arg(flips).arg(ext), b);
        }
    }
    // The word boundaries keep French words from matching by accident: "not" is caught but "notre"
    // is not. The last alternative stands outside them and catches hexadecimal addresses. Adjacent
    // literals join into one pattern, so each piece has to end or begin with its separator.
    const QRegularExpression english(
        uR"(\b(invalid|error|found|data|fail\w*|stream|file|input|output|decod\w*|not|the|)"
        uR"(header|packet|frame|buffer|end|missing|corrupt|unknown|while|marking|filters|)"
        uR"(finished|cannot|could|no|such|permission|denied|operation|permitted|supported|)"
        uR"(unsupported|element|exhausted|prematurely)\b|0x[0-9a-f]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    int failures = 0;
    for (const QString& file : damaged) {
        for (VideoFormat format : {VideoFormat::mp4, VideoFormat::gif}) {
            // Overwriting is allowed because all the files share two destination names, and a
            // conversion that succeeds leaves its result for the next one to meet.
            const Outcome o = MediaConverter::video(
                file, as(format), out(u"d."_s + fileExtension(format)), true, ffmpeg);
            // Some damage is survivable, so success is accepted here; only the wording of failures
            // is under test.
            if (o.ok()) continue;
            ++failures;
            const QString said = o.error().description();
            EXPECT_FALSE(english.match(said).hasMatch())
                << QFileInfo(file).fileName().toStdString() << ": " << said.toStdString();
        }
    }
    // The corpus does break the conversions.
    EXPECT_GT(failures, damaged.size());
}

// A playlist or a list of files named like a video would have FFmpeg read other files in its
// place: both engines refuse them by what they are, not by their name.
TEST_F(MediaConverterTest, PlaylistsAndFileListsAreRefused) {
    const QString other = test::makeClip(box, u"other.mp4"_s, u"160x120"_s, 0.5);
    // The lists below name other.ts and other.mp4 by relative path, so both must sit beside them.
    // If they were absent, following a list would fail anyway and the refusal would prove nothing.
    test::makeMedia(box, u"other.ts"_s, {u"-i"_s, other, u"-c"_s, u"copy"_s});
    const std::vector<std::pair<QString, QByteArray>> lists{
        {u"hls"_s,
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.5,\nother.ts\n"
         "#EXT-X-ENDLIST\n"},
        {u"concat"_s, "ffconcat version 1.0\nfile 'other.mp4'\n"},
    };
    for (const auto& [name, body] : lists) {
        SCOPED_TRACE(name.toStdString());
        // Left to itself the program copies the other clip: FFmpeg 7.1 no longer takes a
        // playlist for one under another file's extension, and refuses it as invalid data.
        const QString teeth = box.write(name + u"-teeth.mkv"_s, body);
        // A control run without the converter: status 0 means that the program opened the list and
        // copied the clip it names.
        const bool followed =
            test::run(ffmpeg, {u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, teeth, u"-c"_s, u"copy"_s,
                               box.path(name + u"-copy.mp4"_s)}) == 0;
        // The concat list must be followed, or the trap would be no trap. The playlist may go
        // either way, and the result adjusts which refusals are accepted below.
        EXPECT_TRUE(followed || name == u"hls"_s);
        for (const QString& ext : {u"mp4"_s, u"mkv"_s, u"m4a"_s}) {
            const QString crafted = box.write(name + u"."_s + ext, body);
            for (const std::optional<QString>& tool :
                 {std::optional<QString>{}, std::optional<QString>{ffmpeg}}) {
                SCOPED_TRACE((ext + (tool ? u" with ffmpeg"_s : u" alone"_s)).toStdString());
                // An MKV source needs the program whatever it holds, so without one that is the
                // error; in the other cases the content itself is refused.
                const ConvertError refused = ext == u"mkv"_s && !tool
                                                 ? ConvertError::noFFmpeg()
                                                 : ConvertError::unreadableMedia();
                // Where the program does not see a playlist, it is invalid data to it.
                const std::optional<ConvertError> refusedAsData =
                    tool && !followed
                        ? std::optional(MediaErrors::fromProgram(u"Invalid data found when "
                                                                 u"processing input"_s,
                                                                 1))
                        : std::nullopt;
                // Accepts the expected refusal or, when the program did not follow the list, its
                // invalid data error. The fatal assertion leaves only this lambda, so the loops go
                // on to the other combinations.
                const auto expectRefused = [&](const Outcome& o) {
                    ASSERT_FALSE(o.ok());
                    if (refusedAsData && o.error().description() == refusedAsData->description())
                        return;
                    EXPECT_EQ(o.error().description(), refused.description());
                };
                // This extension goes through the sound conversion, so it skips the video formats
                // below.
                if (ext == u"m4a"_s) {
                    expectRefused(MediaConverter::audio(crafted, AudioOptions{}, out(u"s.m4a"_s),
                                                        false, tool));
                    continue;
                }
                for (VideoFormat format : {VideoFormat::mp4, VideoFormat::gif}) {
                    expectRefused(MediaConverter::video(
                        crafted, as(format), out(u"v."_s + fileExtension(format)), false, tool));
                }
            }
        }
    }
    // The control copies were written at the top of the sandbox, not here, so anything found in
    // this folder came from a conversion that should have been refused.
    EXPECT_TRUE(QDir(box.path(u"out"_s)).isEmpty());
}

TEST_F(MediaConverterTest, WhatIsNotARegularFileIsRefusedBeforeOpening) {
    // Opening a pipe for reading waits until something writes to it, so a check made after opening
    // would hang the test instead of failing it.
    const QString fifo = test::makeFifo(box, u"pipe.mp4"_s);
    const QString zero = test::makeEndlessLink(box, u"zero.wav"_s);
    const QString folder = box.path(u"folder.mp4"_s);
    QDir().mkpath(folder);
    for (const std::optional<QString>& tool :
         {std::optional<QString>{}, std::optional<QString>{ffmpeg}}) {
        EXPECT_FAILS_WITH(MediaConverter::video(fifo, VideoOptions{}, out(u"p.mp4"_s), false, tool),
                          ConvertError::notRegularFile());
        EXPECT_FAILS_WITH(MediaConverter::audio(zero, AudioOptions{}, out(u"z.m4a"_s), false, tool),
                          ConvertError::notRegularFile());
        // A folder has its own answer, the system's EISDIR, rather than the general refusal given
        // to the pipe and the link.
        EXPECT_FAILS_WITH(
            MediaConverter::video(folder, VideoOptions{}, out(u"f.mp4"_s), false, tool),
            ConvertError::fromErrno(EISDIR));
    }
    EXPECT_TRUE(QDir(box.path(u"out"_s)).isEmpty());
}

TEST_F(MediaConverterTest, FullTemporaryFolderAndLongNamesSayWhy) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"320x240"_s, 1.0);
    const QString sound = test::makeSound(box, u"s.wav"_s, 48000, 2, u"pcm_s16le"_s, 2.0);
    // 252 letters and the four characters of ".mp4" make 256 bytes, one more than the 255 that
    // common Linux file systems allow in a name.
    EXPECT_FAILS_WITH(MediaConverter::video(clip, VideoOptions{},
                                            out(QString(252, u'c') + u".mp4"_s), false, ffmpeg),
                      ConvertError::fromErrno(ENAMETOOLONG));
    const QString tiny = test::makeTinyDisk(box, u"tiny-tmp"_s, 16);
    // Comes after the long name check, so that part still runs where the disk cannot be mounted.
    if (tiny.isEmpty()) GTEST_SKIP() << "mounting a tiny disk needs root";
    // Qt takes its temporary folder from this variable on Unix. The sources already exist and the
    // destination stays on the ordinary disk, so the lack of space can only be met in the work
    // folder.
    qputenv("TMPDIR", QFile::encodeName(tiny));
    // In process, and through the program, whose English line says it too.
    EXPECT_FAILS_WITH(MediaConverter::video(clip, VideoOptions{}, out(u"a.mov"_s), false, ffmpeg),
                      ConvertError::fromErrno(ENOSPC));
    VideoOptions webm;
    webm.format = VideoFormat::webm;
    EXPECT_FAILS_WITH(MediaConverter::video(clip, webm, out(u"a.webm"_s), false, ffmpeg),
                      ConvertError::fromErrno(ENOSPC));
    EXPECT_FAILS_WITH(
        MediaConverter::audio(sound, {AudioFormat::flac, 192}, out(u"s.flac"_s), false, ffmpeg),
        ConvertError::fromErrno(ENOSPC));
    // A full disk must not prevent cleanup: work folders carry this prefix, and the filter covers
    // folders as well as files.
    EXPECT_TRUE(QDir(tiny).entryList({u"plumo-*"_s}, QDir::AllEntries).isEmpty());
}

TEST_F(MediaConverterTest, NeverReplacesItsOwnSource) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"160x120"_s, 0.3);
    const QString sound = test::makeSound(box, u"sound.wav"_s);
    const QByteArray before = test::contents(clip);
    // A link gives the source a second path, so comparing the two paths as text would not be
    // enough to recognise it.
    QFile::link(clip, box.path(u"alias.mp4"_s));
    // Overwriting is allowed in these calls, so the refusal comes from the destination being the
    // source and not from the flag.
    for (const QString& dest : {clip, box.path(u"alias.mp4"_s)})
        EXPECT_FAILS_WITH(MediaConverter::video(clip, VideoOptions{}, dest, true, ffmpeg),
                          ConvertError::exists(dest));
    EXPECT_FAILS_WITH(MediaConverter::audio(sound, {AudioFormat::wav, 192}, sound, true, ffmpeg),
                      ConvertError::exists(sound));
    EXPECT_EQ(test::contents(clip), before);
}

TEST_F(MediaConverterTest, FailingOrKilledProgramLeavesNothing) {
    // An MKV source cannot be read without the program, so each script below is certain to be
    // called.
    const QString mkv = test::makeClip(box, u"clip.mkv"_s, u"160x120"_s, 0.3);
    const QString dest = out(u"clip.mp4"_s);
    // Each writes part of its output (the last argument, when it is a path) before failing.
    const QString failing =
        test::writeScript(box, u"failing/ffmpeg"_s,
                          "for last; do :; done\ncase \"$last\" in /*) echo partial > \"$last\";; "
                          "esac\necho 'first' >&2\n"
                          "echo \"$last: Error while opening encoder\" >&2\nexit 1\n");
    // The shell kills itself with a signal, leaving neither an exit status of its own nor a line
    // of text. That is why the generic sentence is expected below.
    const QString killed = test::writeScript(box, u"killed/ffmpeg"_s,
                                             "for last; do :; done\ncase \"$last\" in /*) echo "
                                             "partial > \"$last\";; esac\nkill -KILL $$\n");
    // Reports success and writes nothing, the counterpart for a program of the empty callback in
    // WriteRules.
    const QString silentSuccess = test::writeScript(box, u"lazy/ffmpeg"_s, "exit 0\n");

    // The last line of the script decides the error, past its leading path and the unrelated line
    // before it. The status is 1, as in the forbidden script, so it is the text that tells them
    // apart.
    EXPECT_FAILS_WITH(MediaConverter::video(mkv, VideoOptions{}, dest, false, failing),
                      MediaErrors::noEncoder());
    EXPECT_FAILS_WITH(MediaConverter::video(mkv, VideoOptions{}, dest, false, killed),
                      ConvertError::media(u"ffmpeg a échoué"_s));
    EXPECT_FAILS_WITH(MediaConverter::video(mkv, VideoOptions{}, dest, false, silentSuccess),
                      ConvertError::encode());
    EXPECT_FALSE(QFileInfo::exists(dest));
}

TEST_F(MediaConverterTest, OutputFolderFullOrReadOnly) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"320x240"_s, 1.0);
    const QString readOnly = test::makeReadOnlyFolder(box, u"locked"_s);
    // With an empty path this half is left out and the test goes on to the full disk.
    if (!readOnly.isEmpty()) {
        const Outcome o = MediaConverter::video(clip, VideoOptions{}, readOnly + u"/clip.mov"_s,
                                                false, std::nullopt);
        ASSERT_FALSE(o.ok());
        // Only the kind is checked, which leaves the exact system error open.
        EXPECT_EQ(o.error().kind(), ConvertError::Case::system);
        EXPECT_TRUE(QDir(readOnly).isEmpty());
    }
    const QString tiny = test::makeTinyDisk(box, u"tiny"_s, 16);
    if (tiny.isEmpty()) GTEST_SKIP() << "mounting a tiny disk needs root";
    // Here the destination is small and the temporary folder is not, the reverse of the earlier
    // test: the conversion has room to work and fails when its result is delivered.
    EXPECT_FAILS_WITH(
        MediaConverter::video(clip, VideoOptions{}, tiny + u"/clip.mov"_s, false, std::nullopt),
        ConvertError::fromErrno(ENOSPC));
    EXPECT_FAILS_WITH(
        MediaConverter::audio(test::makeSound(box, u"s.wav"_s, 48000, 2, u"pcm_s16le"_s, 2.0),
                              {AudioFormat::wav, 192}, tiny + u"/s.wav"_s, false, std::nullopt),
        ConvertError::fromErrno(ENOSPC));
    // Hidden entries are listed too, so a partial file under a dotted name would also be found.
    EXPECT_TRUE(QDir(tiny).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file";
}

TEST_F(MediaConverterTest, CommandLineEndToEnd) {
    const QString cli = qEnvironmentVariable("PLUMO_CLI");
    if (cli.isEmpty()) PLUMO_SKIP_MISSING("PLUMO_CLI not set");
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"320x240"_s, 1.0);
    const QString sound = test::makeSound(box, u"voice.wav"_s);
    // The output is the name the command is expected to choose, since it is given only a folder:
    // the base name of the source with the extension of the format.
    struct Case {
        QStringList flags;
        QString source, output;
    };
    const std::vector<Case> cases{
        {{u"--video-format"_s, u"mov"_s, u"--codec"_s, u"hevc"_s, u"--video-quality"_s, u"light"_s,
          u"--max-height"_s, u"120"_s, u"--trim-start"_s, u"0.2"_s, u"--trim-end"_s, u"0.8"_s,
          u"--no-audio"_s},
         clip,
         u"clip.mov"_s},
        {{u"--video-format"_s, u"gif"_s, u"--gif-fps"_s, u"5"_s, u"--gif-width"_s, u"120"_s},
         clip,
         u"clip.gif"_s},
        {{u"--video-format"_s, u"poster"_s}, clip, u"clip.jpg"_s},
        {{u"--audio-format"_s, u"aac"_s, u"--bitrate"_s, u"128"_s}, sound, u"voice.m4a"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        QByteArray stdoutText, stderrText;
        // The flags of the case go between the fixed arguments and the source, which comes last.
        const int rc = test::run(cli,
                                 QStringList{u"convert"_s, u"--output"_s, box.path(u"out"_s)} +
                                     c.flags + QStringList{c.source},
                                 &stdoutText, &stderrText);
        EXPECT_EQ(rc, 0) << stderrText.toStdString();
        EXPECT_GT(QFileInfo(out(c.output)).size(), 100);
    }
    // Reads back the first case, whose flags each leave a trace: the hevc codec, a height of 120
    // from 240, and no sound stream.
    const QJsonObject mov = test::probe(out(u"clip.mov"_s));
    const QJsonObject v = test::stream(mov, u"video"_s);
    EXPECT_EQ(v.value(u"codec_name"_s).toString(), u"hevc"_s);
    EXPECT_EQ(v.value(u"height"_s).toInt(), 120);
    EXPECT_TRUE(test::stream(mov, u"audio"_s).isEmpty());
    // Trimming from 0.2 to 0.8 leaves 0.6 seconds. ffprobe gives the duration as text, hence the
    // conversion, and the tolerance allows for cuts that fall on whole frames.
    EXPECT_NEAR(mov.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble(), 0.6,
                0.05);

    // A failure is told in French, with exit status 1.
    QByteArray stderrText;
    const int rc = test::run(cli,
                             {u"convert"_s, u"--output"_s, box.path(u"out"_s), u"--video-format"_s,
                              u"mp4"_s, box.path(u"missing.mp4"_s)},
                             nullptr, &stderrText);
    EXPECT_EQ(rc, 1);
    // The sentence holds a typographic apostrophe, so the output is decoded as UTF-8 before the
    // search.
    EXPECT_TRUE(QString::fromUtf8(stderrText).contains(u"Le fichier ou le dossier n’existe pas."_s))
        << stderrText.toStdString();
}

// Jobs 3 and 4 read an MKV and so run the program, while the first three convert an MP4 in
// process. Sources are shared between jobs, but destinations are not.
TEST_F(MediaConverterTest, ConversionsSideBySide) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"160x120"_s, 0.5);
    const QString mkv = test::makeClip(box, u"clip.mkv"_s, u"160x120"_s, 0.5);
    const QString sound = test::makeSound(box, u"sound.wav"_s);
    // Sized before any thread starts, so each one writes its own element and the vector never
    // moves. That is what makes a lock unnecessary.
    std::vector<Outcome> outcomes(6);
    std::vector<std::thread> workers;
    // The job and its index are held by the thread's own closure, because the parameters are gone
    // once this returns. The jobs refer to locals of the test, which stay alive until the threads
    // are joined.
    const auto start = [&](int i, std::function<Outcome()> job) {
        workers.emplace_back(
            [&outcomes, i, job = std::move(job)] { outcomes[static_cast<size_t>(i)] = job(); });
    };
    start(0, [&] {
        return MediaConverter::video(clip, as(VideoFormat::mp4), out(u"a.mp4"_s), false, ffmpeg);
    });
    start(1, [&] {
        return MediaConverter::video(clip, as(VideoFormat::gif), out(u"a.gif"_s), false, ffmpeg);
    });
    start(2, [&] {
        return MediaConverter::video(clip, as(VideoFormat::poster), out(u"a.jpg"_s), false, ffmpeg);
    });
    start(3, [&] {
        return MediaConverter::video(mkv, as(VideoFormat::mov), out(u"b.mov"_s), false, ffmpeg);
    });
    start(4, [&] {
        return MediaConverter::video(mkv, as(VideoFormat::mp4), out(u"b.mp4"_s), false, ffmpeg);
    });
    start(5, [&] {
        return MediaConverter::audio(sound, {AudioFormat::alac, 192}, out(u"a.m4a"_s), false,
                                     ffmpeg);
    });
    // Joining comes before the outcomes are read: it guarantees that the results are complete and
    // visible here, and a thread still joinable when destroyed would end the process.
    for (std::thread& t : workers) t.join();
    for (const Outcome& o : outcomes) EXPECT_SUCCEEDS(o);
    // Six distinct names must give six files, so a result lost or written under another job's name
    // would show in the count.
    EXPECT_EQ(QDir(box.path(u"out"_s)).entryList(QDir::Files).size(), 6);
}
