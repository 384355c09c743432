/*
 * Checks what the command line says about flags that don't fit the files or formats at hand, and
 * what it does to the settings meanwhile. Each call of noticesFor parses the flags, applies them
 * to default settings, then gives request, settings and inputs to notApplicable. That function
 * both returns the lines and corrects the settings through the pointer, so the tests look at the
 * two together.
 */
#include "Notices.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::cli;

namespace {

struct Result {
    QStringList lines;
    ConversionSettings settings;
};

// The files looked at are the ones in the second argument. The x.jpg added to the flags only
// serves the parser and never joins the inputs, so a batch of sounds really holds no photo.
Result noticesFor(const QStringList& flags, const QStringList& files) {
    QString error;
    const auto request = parseConvertArguments(flags + QStringList{u"x.jpg"_s}, &error);
    EXPECT_TRUE(request) << error.toStdString();
    Result r;
    r.settings = request->apply(ConversionSettings());
    std::vector<InputFile> inputs;
    for (const QString& f : files) inputs.push_back({u"/in/"_s + f, {}});
    r.lines = notApplicable(*request, &r.settings, inputs);
    return r;
}

}  // namespace

// The range depends on the chosen format: 8 kbit/s becomes 32 for Opus, while the default audio
// format starts at 64. Two photos still give a single line, since a notice is about the flag and
// not about a file.
TEST(Notices, ValuesOutOfRangeAreBroughtInAndSaid) {
    Result r = noticesFor({u"-q"_s, u"500"_s}, {u"a.jpg"_s, u"b.jpg"_s});
    EXPECT_EQ(r.lines,
              QStringList{u"--quality 500 : la qualité va de 1 à 100 ; 100 est utilisé."_s});
    EXPECT_EQ(r.settings.image.quality, 100);

    r = noticesFor({u"--bitrate"_s, u"128000"_s}, {u"a.wav"_s});
    EXPECT_EQ(
        r.lines,
        QStringList{u"--bitrate 128000 : le débit va de 64 à 320 kbit/s ; 320 est utilisé."_s});
    EXPECT_EQ(r.settings.audio.bitrate, 320);
    r = noticesFor({u"--audio-format"_s, u"opus"_s, u"--bitrate"_s, u"8"_s}, {u"a.wav"_s});
    EXPECT_EQ(r.lines,
              QStringList{u"--bitrate 8 : le débit va de 32 à 320 kbit/s ; 32 est utilisé."_s});
    r = noticesFor({u"--audio-format"_s, u"flac"_s, u"--bitrate"_s, u"256"_s}, {u"a.wav"_s});
    EXPECT_EQ(
        r.lines,
        QStringList{
            u"--bitrate ne s’applique pas au format FLAC, qui n’a pas de débit à choisir."_s});

    r = noticesFor({u"--video-format"_s, u"gif"_s, u"--gif-fps"_s, u"60"_s}, {u"a.mov"_s});
    EXPECT_EQ(
        r.lines,
        QStringList{u"--gif-fps 60 : un GIF va de 1 à 30 images par seconde ; 30 est utilisé."_s});
    EXPECT_EQ(r.settings.video.gifFps, 30);
}

// With no --video-format the container is MP4, so VP9 falls back to H.264 and the line names the
// replacement. GIF has no codec to fall back on, so its line names none.
TEST(Notices, CodecsTheContainerDoesNotTake) {
    Result r = noticesFor({u"--codec"_s, u"vp9"_s}, {u"a.mov"_s});
    EXPECT_EQ(r.lines,
              QStringList{u"--codec vp9 : le format MP4 ne prend pas VP9 ; H.264 est utilisé."_s});
    r = noticesFor({u"--video-format"_s, u"gif"_s, u"--codec"_s, u"hevc"_s}, {u"a.mov"_s});
    EXPECT_EQ(r.lines, QStringList{u"--codec hevc ne s’applique pas au format GIF."_s});
    EXPECT_TRUE(noticesFor({u"--video-format"_s, u"webm"_s, u"--codec"_s, u"vp9"_s}, {u"a.mov"_s})
                    .lines.isEmpty());
}

TEST(Notices, FlagsForAKindThatIsNotThere) {
    // Flags are grouped by kind: both video flags share one line, which comes before the sound
    // line although --bitrate was typed first. Photos are present, so -q 70 brings no line.
    Result r = noticesFor({u"--bitrate"_s, u"128"_s, u"--codec"_s, u"hevc"_s, u"--max-height"_s,
                           u"720"_s, u"-q"_s, u"70"_s},
                          {u"a.jpg"_s, u"b.png"_s});
    // The outer parentheses keep the macro from taking the comma between the two strings as one
    // between its own arguments.
    EXPECT_EQ(
        r.lines,
        (QStringList{
            u"--codec, --max-height ne concernent que les vidéos : aucune vidéo parmi ces fichiers."_s,
            u"--bitrate ne concerne que les sons : aucun son parmi ces fichiers."_s}));
    // A flag given twice is named once, in its long form.
    r = noticesFor({u"-f"_s, u"avif"_s, u"-f"_s, u"png"_s}, {u"a.mp3"_s});
    EXPECT_EQ(
        r.lines,
        QStringList{u"--format ne concerne que les photos : aucune photo parmi ces fichiers."_s});
    // Flags that concern every kind, and a batch with each kind: nothing to say.
    EXPECT_TRUE(noticesFor({u"-o"_s, u"/tmp"_s, u"-j"_s, u"3"_s, u"--json"_s}, {u"a.mp3"_s})
                    .lines.isEmpty());
    EXPECT_TRUE(noticesFor({u"-q"_s, u"70"_s, u"--bitrate"_s, u"128"_s, u"--no-audio"_s},
                           {u"a.jpg"_s, u"b.mp3"_s, u"c.mp4"_s})
                    .lines.isEmpty());
}
