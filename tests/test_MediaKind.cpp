/*
 * Checks how a path is sorted into image, video or audio from its extension, which of those
 * extensions are listed as needing ffmpeg, and the order, labels and raw values of the kinds. The
 * paths are plain strings and no file is created for them.
 */
#include "media/MediaKind.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

// Case does not matter: "Clip.MKV" is a video. An unknown or absent extension gives nullopt, and
// in "/x.d/README" the dot belongs to the folder, so it does not count as one.
TEST(MediaKind, ClassifiesByNameAlone) {
    const struct {
        const char* name;
        std::optional<MediaKind> kind;
    } cases[] = {
        {"/x/Clip.MKV", MediaKind::video}, {"/x/clip.WebM", MediaKind::video}, {"/x/film.avi", MediaKind::video},
        {"/x/voice.OGG", MediaKind::audio}, {"/x/a.opus", MediaKind::audio}, {"/x/b.flac", MediaKind::audio},
        {"/x/c.mp3", MediaKind::audio},
        {"/x/p.jpg", MediaKind::image}, {"/x/p.JPEG", MediaKind::image}, {"/x/p.tif", MediaKind::image},
        {"/x/p.tiff", MediaKind::image}, {"/x/p.heic", MediaKind::image}, {"/x/p.HEIF", MediaKind::image},
        {"/x/p.png", MediaKind::image}, {"/x/p.gif", MediaKind::image}, {"/x/p.webp", MediaKind::image},
        {"/x/p.avif", MediaKind::image},
        {"/x/m.mov", MediaKind::video}, {"/x/m.MP4", MediaKind::video}, {"/x/m.m4v", MediaKind::video},
        {"/x/s.m4a", MediaKind::audio}, {"/x/s.wav", MediaKind::audio}, {"/x/s.aiff", MediaKind::audio},
        {"/x/s.aif", MediaKind::audio},
        {"/x/notes.txt", std::nullopt}, {"/x/a.zip", std::nullopt}, {"/x/README", std::nullopt},
        {"/x.d/README", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MediaKinds::of(QString::fromUtf8(c.name)), c.kind) << c.name;
}

// Being a recognised sound is not enough to be listed here: mp3 and flac are audio, yet both stay
// out of the set.
TEST(MediaKind, FfmpegOnlyInputs) {
    for (const char* e : {"mkv", "webm", "avi", "ogg", "opus"}) {
        EXPECT_TRUE(MediaKinds::ffmpegOnlyInputs().contains(QString::fromLatin1(e)));
    }
    EXPECT_FALSE(MediaKinds::ffmpegOnlyInputs().contains(u"mp3"_s));
    EXPECT_FALSE(MediaKinds::ffmpegOnlyInputs().contains(u"flac"_s));
}

TEST(MediaKind, LabelsAndOrder) {
    EXPECT_EQ(allCases<MediaKind>(), (std::vector{MediaKind::image, MediaKind::video, MediaKind::audio}));
    EXPECT_EQ(label(MediaKind::video), u"Vidéos"_s);
    EXPECT_EQ(label(MediaKind::audio), u"Sons"_s);
    // The raw value is a plain identifier, separate from the French label meant for display.
    EXPECT_EQ(rawValue(MediaKind::image), u"image"_s);
}
