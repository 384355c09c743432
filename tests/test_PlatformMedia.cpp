/*
 * Makes small synthetic clips and sounds, converts them, and reads the results back through
 * libvips, ffprobe or a direct walk over the file's bytes. The clips carry the expected answer in
 * their picture: the grey of a frame gives its number, and a white half shows which way it was
 * turned. Tests on the fixture start with a fresh sandbox and need ffmpeg and ffprobe, while those
 * on ranges, GIF timing and the fuzz corpus need neither. Sizes, rates and times are compared with
 * values worked out by hand, and damaged or empty input has to end in a failure.
 */
#include "media/PlatformMedia.h"

#include "support/MediaClips.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <numeric>
#include <vips/vips8>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::MediaConverter;

namespace {

// GoogleTest builds a new fixture for each test, so names such as clip.mp4 and out.mp4 can be used
// again without one test meeting another's files.
class PlatformMedia : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked here and not in each test, because GoogleTest doesn't run the body once SetUp
        // has skipped or failed fatally.
        if (test::ffmpegProgram().isEmpty() || test::ffprobeProgram().isEmpty())
            PLUMO_SKIP_MISSING("ffmpeg and ffprobe are needed to make and read the clips");
    }
    test::Sandbox box;
};

// A clip whose frame N is a flat grey of luma 16 + 6 N, 10 frames per second, stored losslessly, so
// the grey of a picture tells which frame it came from.
QString countingClip(const test::Sandbox& box, const QString& name, double seconds) {
    // Frame 29, the last of a 3 second clip, has luma 190. Frame 36 reaches 232 and the next would
    // pass 235, the top of the video range, so clips longer than 3.7 s would no longer count
    // correctly.
    return test::makeMedia(
        box, name,
        {u"-f"_s, u"lavfi"_s, u"-i"_s,
         u"nullsrc=s=64x48:r=10:d=%1,format=yuv420p,geq=lum='16+N*6':cb=128:cr=128"_s.arg(seconds),
         u"-c:v"_s, u"libx264"_s, u"-qp"_s, u"0"_s});
}

// The frame number a grey picture shows.
double frameShown(const vips::VImage& image) {
    // The decoder spreads luma 16 to 235 over 0 to 255, and this undoes it. Frame 10 has luma 76,
    // is seen as grey 69.9 and comes back as 10. One frame is about 7 grey levels, so a tolerance
    // of half a frame leaves 3.5 levels for compression and palette rounding.
    const double luma = image.avg() * 219.0 / 255.0 + 16.0;
    return (luma - 16.0) / 6.0;
}

// A clip stored 64 x 48 with its top half white, shown turned a quarter clockwise.
QString turnedClip(const test::Sandbox& box, const QString& name, bool sound = false) {
    QStringList args{
        u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"nullsrc=s=64x48:r=25:d=1,format=yuv420p,geq=lum='if(lt(Y,24),235,16)':cb=128:cr=128"_s};
    // The second input must come before the codec options that follow. ffmpeg applies an option to
    // the next file on the line, so an earlier -c:v would be taken for this input and not for the
    // output.
    if (sound)
        args << u"-f"_s << u"lavfi"_s << u"-i"_s << u"sine=duration=1"_s << u"-c:a"_s << u"aac"_s;
    args << u"-c:v"_s << u"libx264"_s << u"-preset"_s << u"ultrafast"_s;
    const QString path = test::makeMedia(box, name, args);
    const QString exiftool = test::which(u"exiftool"_s);
    // An empty path means that the clip couldn't be marked as turned, whether exiftool is missing
    // or failed. Callers test for it and skip.
    if (exiftool.isEmpty()) return {};
    // This changes the rotation in the file's metadata alone: the frames stay 64 x 48 and a player
    // shows them as 48 x 64, with the white half on the right.
    if (test::run(exiftool, {u"-q"_s, u"-overwrite_original"_s, u"-Rotation=90"_s, path}) != 0)
        return {};
    return path;
}

vips::VImage load(const QString& path, bool allPages = false) {
    // The tests read areas in no fixed order, for instance the right side before the left, which
    // sequential access would not allow. The call that opens the image takes over the options and
    // frees them.
    auto* options = vips::VImage::option()->set("access", VIPS_ACCESS_RANDOM);
    // With n = -1 the pages come as one tall strip, page k starting at row k times the page
    // height. It is set on request because loaders of single pictures, such as JPEG, have no such
    // option.
    if (allPages) options->set("n", -1);
    return vips::VImage::new_from_file(path.toUtf8().constData(), options);
}

double number(const QJsonObject& o, const QString& key) {
    // ffprobe writes some numbers, such as bit_rate and duration, as strings and others, such as
    // width, as numbers. A missing key gives 0, which then fails the comparison.
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

// Whether the index (moov) comes before the samples (mdat) among the top-level boxes.
bool indexAtFront(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    qsizetype at = 0;
    // A box header takes 8 bytes, a size and a type. Fewer bytes left means that neither box was
    // found.
    while (at + 8 <= bytes.size()) {
        // The size is big-endian and counts the header. Each byte goes through quint8 first, since
        // a char of 0x90 could otherwise be widened as a negative number.
        quint64 size = (quint64(quint8(bytes[at])) << 24) | (quint64(quint8(bytes[at + 1])) << 16) |
                       (quint64(quint8(bytes[at + 2])) << 8) | quint64(quint8(bytes[at + 3]));
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "moov") return true;
        if (type == "mdat") return false;
        // Size 1 announces that the true size is in the 8 bytes after the type.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | quint8(bytes[at + i]);
        }
        // Size 0 means that the box runs to the end of the file, so nothing follows it. It must
        // stop here, as adding 0 would loop forever, and a size of 1 to 7 would land inside the
        // header just read.
        if (size < 8) return false;
        // A first box of 32 bytes puts the next header at byte 32.
        at += static_cast<qsizetype>(size);
    }
    return false;
}

VideoOptions format(VideoFormat f) {
    VideoOptions o;
    o.format = f;
    return o;
}

}  // namespace

TEST(PlatformRange, KeptRange) {
    struct Case {
        std::optional<double> start, end;
        double duration;
        TimeRange expected;
    };
    const double nan = std::nan("");
    // Limits are clamped to the clip: -3 becomes 0 and 999 becomes 60. An end before the start
    // gives an empty range at the start, and NaN limits count as not given. A duration that isn't
    // finite leaves nothing to keep. In the last case 0.0012 x 600 = 0.72 rounds to 1 and 1.0007 x
    // 600 = 600.42 rounds to 600, hence 1/600 and 1.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, 10, {0, 10}},
        {-3, 5, 60, {0, 5}},
        {std::nullopt, 999, 60, {0, 60}},
        {5, 2, 60, {5, 5}},
        {90, std::nullopt, 60, {60, 60}},
        {nan, nan, 8, {0, 8}},
        {1, 2, nan, {0, 0}},
        {1, 2, INFINITY, {0, 0}},
        {0.0012, 1.0007, 3, {1.0 / 600, 1.0}},  // on the 1/600 s grid
    };
    for (const Case& c : cases) {
        VideoOptions o;
        o.trimStart = c.start;
        o.trimEnd = c.end;
        const TimeRange r = range(o, c.duration);
        EXPECT_DOUBLE_EQ(r.start, c.expected.start);
        EXPECT_DOUBLE_EQ(r.end, c.expected.end);
    }
}

TEST(PlatformRange, GifFrameCount) {
    // The count is the length times the rate, here 3 x 12.
    EXPECT_EQ(gifFrameCount({0, 3}, 12), 36);
    EXPECT_EQ(gifFrameCount({0, 10}, 12), 120);
    // The rate is held between 1 and 30, so 100 gives 30 frames for one second and 0, on the next
    // line, gives 1.
    EXPECT_EQ(gifFrameCount({0, 1}, 100), 30);
    EXPECT_EQ(gifFrameCount({0, 1}, 0), 1);
    // 0.01 s x 12 is 0.12 of a frame, yet a GIF has at least one, even for the empty range below.
    EXPECT_EQ(gifFrameCount({2, 2.01}, 12), 1);
    EXPECT_EQ(gifFrameCount({5, 5}, 12), 1);
    // 120 x 12 would be 1440 frames, but the count stops at 600.
    EXPECT_EQ(gifFrameCount({0, 120}, 12), 600);
}

TEST(PlatformRange, GifDelaysAddUpToTheFrameTimes) {
    // GIF delays are whole hundredths of a second, so each frame ends at its exact time rounded
    // down. At 12 per second the ends are 8, 16 and 25 hundredths, which gives 80, 80 and 90 ms.
    // At 7 they are 14, 28, 42 and 57, so the fourth delay is 150.
    const struct {
        qint64 fps;
        std::vector<int> first;
    } cases[] = {
        {12, {80, 80, 90, 80, 80, 90, 80, 80, 90, 80, 80, 90}},
        {7, {140, 140, 140, 150, 140, 140, 150}},
        {10, {100, 100, 100}},
        {20, {50, 50, 50}},
        {25, {40, 40, 40}},
        {50, {30, 30, 40, 30}},  // limited to 30 per second
        {0, {1000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(gifDelays(static_cast<int>(c.first.size()), c.fps), c.first);
        // A whole second of frames lasts one second.
        const qint64 rate = std::clamp<qint64>(c.fps, 1, 30);
        // Frame number `rate` ends at 100 x rate / rate, exactly 100 hundredths. The rounding
        // therefore never builds up from one second to the next.
        const std::vector<int> second = gifDelays(static_cast<int>(rate), c.fps);
        EXPECT_EQ(std::accumulate(second.begin(), second.end(), 0), 1000);
    }
    EXPECT_TRUE(gifDelays(0, 12).empty());
}

TEST_F(PlatformMedia, Readable) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"64x48"_s, 0.2);
    const QString sound = test::makeSound(box, u"sound.wav"_s);
    const QString mkv = test::makeClip(box, u"clip.mkv"_s, u"64x48"_s, 0.2);
    const QString cover = test::makeSoundWithCover(box, u"cover.m4a"_s, 0.3);
    // The second argument asks for a picture track: the same sound file is readable without it and
    // not with it.
    EXPECT_TRUE(readable(clip, true));
    EXPECT_TRUE(readable(sound, false));
    EXPECT_FALSE(readable(sound, true));
    EXPECT_TRUE(readable(cover, false));
    EXPECT_FALSE(readable(cover, true)) << "a cover picture is not a video track";
    EXPECT_FALSE(readable(mkv, true)) << "left to the ffmpeg program";
    // Empty, senseless and missing files answer false, like a file of the wrong kind.
    EXPECT_FALSE(readable(box.write(u"empty.mp4"_s, {}), false));
    EXPECT_FALSE(readable(box.write(u"text.mov"_s, "not a film at all, just words"), false));
    EXPECT_FALSE(readable(box.path(u"missing.mp4"_s), false));
    EXPECT_TRUE(openableAudio(sound));
    EXPECT_TRUE(openableAudio(cover));
    // The name says WAV but the content is one repeated byte, so the extension alone isn't enough.
    EXPECT_FALSE(openableAudio(box.write(u"noise.wav"_s, QByteArray(4000, '\x5a'))));
}

// Every input the media fuzzer keeps, crashes it once found included, is probed without harm.
TEST(PlatformProbe, FuzzCorpusIsProbedSafely) {
    const QDir corpus(QStringLiteral(PLUMO_FUZZ_CORPUS "/media_probe"));
    const QStringList files = corpus.entryList(QDir::Files);
    // A wrong folder would give an empty list, and the loop would then pass without probing
    // anything.
    ASSERT_FALSE(files.isEmpty());
    // The answers are dropped in this loop: what counts is that each call returns, as a crash
    // would end the test program.
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = corpus.filePath(name);
        (void)readable(path, true);
        (void)readable(path, false);
        (void)openableAudio(path);
    }
    // libavformat 5.1 crashed here when the probe analysed one context twice.
    EXPECT_FALSE(readable(corpus.filePath(u"crash-analysed-twice"_s), true));
}

TEST_F(PlatformMedia, PosterTimeIsNeverEarly) {
    const QString shortClip = countingClip(box, u"short.mp4"_s, 0.5);
    const QString film = countingClip(box, u"film.mp4"_s, 3);
    struct Case {
        const char* name;
        QString source;
        std::optional<double> start;
        int frame;
    };
    // Frames are 0.1 s apart. With no start given, the 0.5 s clip is read at its half and the 3 s
    // clip at 1 s. A time between two frames takes the later one: 1.23 s lies between frames 12
    // and 13 and gives 13.
    const std::vector<Case> cases{
        {"half of a short clip", shortClip, std::nullopt, 3},  // 0.25 s, shown from 0.3 s
        {"one second into a longer one", film, std::nullopt, 10},
        {"the trim start", film, 2.0, 20},
        {"between two frames, the later", film, 1.23, 13},
        {"a negative start is the first frame", film, -4.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoOptions o = format(VideoFormat::poster);
        o.trimStart = c.start;
        const QString out = box.path(QString::fromLatin1(c.name).replace(u' ', u'_') + u".jpg"_s);
        EXPECT_SUCCEEDS(poster(c.source, o, out));
        const vips::VImage image = load(out);
        EXPECT_EQ(image.width(), 64);
        EXPECT_EQ(image.height(), 48);
        EXPECT_NEAR(frameShown(image), c.frame, 0.5);
    }
    VideoOptions late = format(VideoFormat::poster);
    late.trimStart = 12;  // not limited to the duration: there is no picture there
    const Outcome o = poster(film, late, box.path(u"late.jpg"_s));
    // Has to stop the test if it fails, since the next line reads an error that a success doesn't
    // have.
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.error().kind(), ConvertError::Case::media);
}

TEST_F(PlatformMedia, PosterSizeAndRotation) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"320x240"_s, 0.3, false);
    struct Case {
        std::optional<qint64> maxHeight;
        int width, height;
    };
    // A limit of 120 halves 320 x 240 to 160 x 120. A limit above the clip's height changes
    // nothing: pictures are not enlarged.
    for (const Case& c :
         std::vector<Case>{{std::nullopt, 320, 240}, {120, 160, 120}, {1000, 320, 240}}) {
        VideoOptions o = format(VideoFormat::poster);
        o.maxHeight = c.maxHeight;
        const QString out = box.path(u"p%1.jpg"_s.arg(c.maxHeight.value_or(0)));
        EXPECT_SUCCEEDS(poster(clip, o, out));
        const vips::VImage image = load(out);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        // A type of 0 is how libvips says that the image has no such field.
        EXPECT_EQ(image.get_typeof("exif-data"), 0u) << "no metadata is written";
    }

    const QString turned = turnedClip(box, u"turned.mp4"_s);
    if (turned.isEmpty()) PLUMO_SKIP_MISSING("exiftool is needed to mark a clip as turned");
    VideoOptions o = format(VideoFormat::poster);
    // The limit applies to the picture as shown, 48 x 64, and so gives 24 x 32. Applied to the
    // stored 64 x 48 it would give another size.
    o.maxHeight = 32;
    const QString out = box.path(u"turned.jpg"_s);
    EXPECT_SUCCEEDS(poster(turned, o, out));
    const vips::VImage image = load(out);
    EXPECT_EQ(image.width(), 24);
    EXPECT_EQ(image.height(), 32);
    // The stored top half comes out on the right once turned clockwise.
    EXPECT_GT(image.extract_area(14, 0, 10, 32).avg(), 200);
    // The white edge lies at column 12 of 24. Columns 10 to 13 are left out of both measures
    // because scaling and JPEG blur it.
    EXPECT_LT(image.extract_area(0, 0, 10, 32).avg(), 40);
}

TEST_F(PlatformMedia, GifFramesDelayLoopAndWidth) {
    const QString film = countingClip(box, u"film.mp4"_s, 3);
    struct Case {
        const char* name;
        qint64 fps, width;
        std::optional<double> start, end;
        int frames, outWidth, firstFrame;
    };
    // The frame count is the kept time x the rate: 2 s x 7 = 14, and 100 per second is held to 30.
    // The first frame follows from the start: 0.5 s is frame 5 of a 10 per second source. A width
    // of 480 leaves the 64 pixel clip at 64.
    const std::vector<Case> cases{
        {"3 s at 12", 12, 480, std::nullopt, std::nullopt, 36, 64, 0},
        {"too fast", 100, 32, 1.0, 2.0, 30, 32, 10},
        {"a hundredth of a second", 12, 64, 1.5, 1.51, 1, 64, 15},
        {"2 s at 7", 7, 480, 0.5, 2.5, 14, 64, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoOptions o = format(VideoFormat::gif);
        o.gifFps = c.fps;
        o.gifWidth = c.width;
        o.trimStart = c.start;
        o.trimEnd = c.end;
        o.maxHeight = 10;  // plays no part
        const QString out = box.path(QString::fromLatin1(c.name).replace(u' ', u'_') + u".gif"_s);
        EXPECT_SUCCEEDS(gif(film, o, out));
        const vips::VImage image = load(out, true);
        const int pages = image.get_int("n-pages");
        // A loop count of 0 means that the GIF repeats without end.
        EXPECT_EQ(image.get_int("loop"), 0);
        EXPECT_EQ(image.width(), c.outWidth);
        EXPECT_EQ(image.height() / pages, c.outWidth * 3 / 4);
        const std::vector<int> delays = image.get_array_int("delay");
        // The loop below reads one delay per page, so a mismatch must stop the test here.
        ASSERT_EQ(static_cast<int>(delays.size()), pages);
        // As written in the file: the frames start on their times, to the hundredth below. The
        // GIF writer of libvips 8.16 and later stores equal neighbours (a 10 fps source shown at
        // 12) as one frame with their delays added: every page still ends on a frame's time.
        EXPECT_LE(pages, c.frames);
        const qint64 rate = std::min<qint64>(c.fps, 30);
        QList<int> ends;
        // The order of the divisions matters: dividing before the last x 10 rounds down to a
        // hundredth. At 12 per second frame 2 ends at 200 / 12 = 16 hundredths, 160 ms, where 2000
        // / 12 would give 166.
        for (int i = 0; i < c.frames; ++i) ends << (i + 1) * 100 / rate * 10;
        int sum = 0;
        for (int j = 0; j < pages; ++j) {
            sum += delays[static_cast<size_t>(j)];
            EXPECT_TRUE(ends.contains(sum)) << "page " << j << " ends at " << sum << " ms";
        }
        // Whatever pages were joined, the whole must keep its length: 36 frames at 12 per second
        // end at 3000 ms.
        EXPECT_EQ(sum, ends.last());
        const int page = image.height() / pages;
        // One colour band is enough for a grey picture, and it keeps a possible alpha band out of
        // the average.
        EXPECT_NEAR(frameShown(image.extract_area(0, 0, image.width(), page).extract_band(0)),
                    c.firstFrame, 0.5);
    }
    // The frames follow the requested times: the 13th is at 1 s, frame 10 of the source, and
    // the 14th (1.083 s) is the next one not before it, frame 11.
    VideoOptions o = format(VideoFormat::gif);
    const QString out = box.path(u"order.gif"_s);
    EXPECT_SUCCEEDS(gif(film, o, out));
    const vips::VImage image = load(out, true);
    const int page = image.height() / image.get_int("n-pages");
    const std::vector<int> delays = image.get_array_int("delay");
    // The page on screen `ms` after the start.
    const auto shownAt = [&](int ms) {
        // Adds up delays until the end of a page lies past the asked time. Looking up by time is
        // needed because joined pages shift the page numbers. A time after the end gives the last
        // page.
        int end = 0;
        for (size_t j = 0; j < delays.size(); ++j) {
            end += delays[j];
            if (ms < end) return static_cast<int>(j);
        }
        return static_cast<int>(delays.size()) - 1;
    };
    // The twelfth frame ends at exactly 1000 ms. The strict comparison in shownAt gives that
    // instant to the thirteenth.
    EXPECT_NEAR(
        frameShown(
            image.extract_area(0, page * shownAt(1000), image.width(), page).extract_band(0)),
        10, 0.5);
    // The fourteenth frame starts at 1300 / 12 = 108 hundredths, so 1080 ms is the first instant
    // at which it shows.
    EXPECT_NEAR(
        frameShown(
            image.extract_area(0, page * shownAt(1080), image.width(), page).extract_band(0)),
        11, 0.5);
}

namespace {

// How a GIF file carries its colours: whether it has a global colour table, and how many of its
// frames bring a table of their own.
struct GifTables {
    bool global = false;
    int frames = 0;
    int local = 0;
};

GifTables gifTables(const QByteArray& gif) {
    GifTables found;
    // Reading past the end gives 0, which also ends a chain of blocks, so a file cut short stops
    // the walk.
    const auto byte = [&](qsizetype i) {
        return i < gif.size() ? static_cast<uint8_t>(gif[i]) : 0;
    };
    // GIF data comes in blocks that each begin with their length, and a length of 0 closes the
    // chain. For 3, a, b, c, 0 the index moves 4 to the zero, and the result is the byte after it.
    const auto skipBlocks = [&](qsizetype i) {
        while (i < gif.size() && byte(i) != 0) i += byte(i) + 1;
        return i + 1;
    };
    // Anything without a GIF signature keeps the defaults, and the test then fails on the missing
    // global table.
    if (!gif.startsWith("GIF89a") && !gif.startsWith("GIF87a")) return found;
    // Byte 10 follows the signature (6 bytes), the width and the height (2 each). Its top bit
    // announces the global table and its low three bits give the table's size.
    const uint8_t screen = byte(10);
    found.global = screen & 0x80;
    // The header takes 13 bytes. Low bits n mean 2^(n+1) colours of 3 bytes: n = 7 gives 3 << 8 =
    // 768 bytes, so the first block starts at 781.
    qsizetype i = 13 + (found.global ? 3 << ((screen & 7) + 1) : 0);
    while (i < gif.size()) {
        if (byte(i) == 0x21) {
            // An extension has its marker and a label byte before its blocks.
            i = skipBlocks(i + 2);
        } else if (byte(i) == 0x2c) {
            // An image descriptor is 10 bytes long, and the last one holds the flags, with the
            // same layout for a table of the frame's own.
            const uint8_t packed = byte(i + 9);
            ++found.frames;
            i += 10;
            if (packed & 0x80) {
                ++found.local;
                i += 3 << ((packed & 7) + 1);
            }
            // One byte, the code size of the compressed data, stands between the tables and the
            // blocks.
            i = skipBlocks(i + 1);
        } else {
            break;  // the trailer, or something no GIF holds
        }
    }
    return found;
}

}  // namespace

// One palette for the whole clip, made from frames spread over it: a clip that turns from red to
// blue keeps both colours, and no frame carries a table of its own.
TEST_F(PlatformMedia, GifHasOnePaletteForTheWholeClip) {
    // One second of each colour, 2 s in all, makes 24 frames at the default 12 per second.
    const QString clip = test::makeMedia(
        box, u"red-then-blue.mp4"_s,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=red:s=64x48:r=25:d=1"_s, u"-f"_s, u"lavfi"_s,
         u"-i"_s, u"color=c=blue:s=64x48:r=25:d=1"_s, u"-filter_complex"_s,
         u"[0][1]concat=n=2:v=1"_s, u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s});
    const QString out = box.path(u"red-then-blue.gif"_s);
    EXPECT_SUCCEEDS(gif(clip, format(VideoFormat::gif), out));
    const GifTables tables = gifTables(test::contents(out));
    EXPECT_TRUE(tables.global);
    // 24 frames, or as few as 2 where libvips (8.16 and later) stores equal neighbours once.
    EXPECT_LE(tables.frames, 24);
    EXPECT_GE(tables.frames, 2);
    EXPECT_EQ(tables.local, 0);
    const vips::VImage image = load(out, true);
    const int pages = image.get_int("n-pages");
    const int page = image.height() / pages;
    // The mean of one band over page p, with band 0 for red and 2 for blue. The checks use the
    // first and the last page because those exist however many pages were joined.
    const auto colour = [&](int p, int band) {
        return image.extract_area(0, page * p, image.width(), page).extract_band(band).avg();
    };
    EXPECT_GT(colour(0, 0), 200);  // red
    EXPECT_LT(colour(0, 2), 60);
    EXPECT_LT(colour(pages - 1, 0), 60);  // blue
    EXPECT_GT(colour(pages - 1, 2), 200);
}

TEST_F(PlatformMedia, GifIsTurnedUpright) {
    const QString turned = turnedClip(box, u"turned.mp4"_s);
    if (turned.isEmpty()) PLUMO_SKIP_MISSING("exiftool is needed to mark a clip as turned");
    VideoOptions o = format(VideoFormat::gif);
    // The width is that of the upright picture: 48 x 64 becomes 24 x 32. Taken from the stored 64
    // x 48 it would give a height of 18.
    o.gifWidth = 24;
    const QString out = box.path(u"turned.gif"_s);
    EXPECT_SUCCEEDS(gif(turned, o, out));
    const vips::VImage image = load(out, true);
    EXPECT_EQ(image.width(), 24);
    // One page when every frame is the same (libvips 8.16 and later store it once).
    EXPECT_EQ(image.height() / image.get_int("n-pages"), 32);
    const vips::VImage first = image.extract_area(0, 0, 24, 32).extract_band(0);
    EXPECT_GT(first.extract_area(14, 0, 10, 32).avg(), 200);
    EXPECT_LT(first.extract_area(0, 0, 10, 32).avg(), 40);
}

TEST_F(PlatformMedia, TranscodeSizeCodecRateAndIndex) {
    const QString clip = test::makeClip(box, u"clip.mov"_s, u"640x360"_s, 2.0);
    struct Case {
        VideoCodec codec;
        VideoQuality quality;
        std::optional<qint64> maxHeight;
        QString extension;
        int width, height;
        QString name, tag;
    };
    // For a height of 240 the exact width is 640 x 240 / 360 = 426.67. It becomes 426 because
    // yuv420p shares colour between pairs of columns and needs an even size. A limit of 2000
    // doesn't enlarge the clip.
    const std::vector<Case> cases{
        {VideoCodec::h264, VideoQuality::high, std::nullopt, u"mp4"_s, 640, 360, u"h264"_s,
         u"avc1"_s},
        {VideoCodec::hevc, VideoQuality::high, 240, u"mov"_s, 426, 240, u"hevc"_s, u"hvc1"_s},
        {VideoCodec::h264, VideoQuality::medium, 2000, u"mov"_s, 640, 360, u"h264"_s, u"avc1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString() + " " + c.extension.toStdString());
        VideoOptions o(c.extension == u"mp4"_s ? VideoFormat::mp4 : VideoFormat::mov, c.codec,
                       c.quality, c.maxHeight);
        const QString out =
            box.path(u"out-%1-%2.%3"_s.arg(rawValue(c.codec)).arg(c.width).arg(c.extension));
        EXPECT_SUCCEEDS(transcode(clip, o, out));
        const QJsonObject probed = test::probe(out);
        const QJsonObject v = test::stream(probed, u"video"_s);
        EXPECT_EQ(v.value(u"codec_name"_s).toString(), c.name);
        EXPECT_EQ(v.value(u"codec_tag_string"_s).toString(), c.tag);
        EXPECT_EQ(v.value(u"width"_s).toInt(), c.width);
        EXPECT_EQ(v.value(u"height"_s).toInt(), c.height);
        EXPECT_EQ(v.value(u"pix_fmt"_s).toString(), u"yuv420p"_s);
        // The expected rate comes from the options themselves, for the size written and not that
        // of the source, so a smaller output is held to a smaller rate.
        const double asked = static_cast<double>(o.bitrate(QSizeF(c.width, c.height), 25));
        // The margin is wide because an encoder only approaches its target rate, and two seconds
        // leave it little time to settle.
        EXPECT_NEAR(number(v, u"bit_rate"_s) / asked, 1.0, 0.35) << "asked " << asked;
        EXPECT_NEAR(number(probed.value(u"format"_s).toObject(), u"duration"_s), 2.0, 0.1);
        // With the index first, a player can start before it has the whole file.
        EXPECT_TRUE(indexAtFront(out));
        const QJsonObject a = test::stream(probed, u"audio"_s);
        EXPECT_EQ(a.value(u"codec_name"_s).toString(), u"aac"_s);
    }
}

TEST_F(PlatformMedia, TranscodeKeepsRotationAsDisplayProperty) {
    const QString turned = turnedClip(box, u"turned.mp4"_s);
    if (turned.isEmpty()) PLUMO_SKIP_MISSING("exiftool is needed to mark a clip as turned");
    VideoOptions o;
    o.maxHeight = 32;  // applies to the displayed height, 64
    const QString out = box.path(u"out.mp4"_s);
    EXPECT_SUCCEEDS(transcode(turned, o, out));
    const QJsonObject v = test::stream(test::probe(out), u"video"_s);
    // Shown, the clip is 48 x 64, and the limit makes it 24 x 32. The frames are written unturned,
    // so they are stored as 32 x 24.
    EXPECT_EQ(v.value(u"width"_s).toInt(), 32);
    EXPECT_EQ(v.value(u"height"_s).toInt(), 24);
    const QJsonArray sideData = v.value(u"side_data_list"_s).toArray();
    ASSERT_FALSE(sideData.isEmpty());
    // ffprobe counts angles counterclockwise, so a quarter turn clockwise reads as -90.
    EXPECT_EQ(sideData.first().toObject().value(u"rotation"_s).toInt(), -90);
}

TEST_F(PlatformMedia, TranscodeSoundRule) {
    struct Case {
        const char* name;
        int rate, channels;
        int outRate, outChannels, outBitRate;
    };
    // The sound of a video comes out at 44100 or 48000 Hz with at most two channels: 22050 is
    // raised, 96000 lowered, and six channels are mixed down to two. The bit rate follows the
    // channels, 96000 for mono and 160000 for stereo.
    const std::vector<Case> cases{
        {"mono 22050", 22050, 1, 44100, 1, 96000},
        {"5.1 at 48000", 48000, 6, 48000, 2, 160000},
        {"stereo 96000", 96000, 2, 48000, 2, 160000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sound is noise stored as PCM: a plain tone could be coded in fewer bits than the
        // rate being checked.
        const QString src = test::makeMedia(
            box, QString::fromLatin1(c.name).replace(u' ', u'_') + u".mov"_s,
            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=64x48:rate=25:duration=1"_s, u"-f"_s,
             u"lavfi"_s, u"-i"_s,
             u"anoisesrc=sample_rate=%1:duration=1:amplitude=0.3"_s.arg(c.rate), u"-ac"_s,
             QString::number(c.channels), u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
             u"-c:a"_s, u"pcm_s16le"_s});
        const QString out = box.path(QString::fromLatin1(c.name).replace(u' ', u'_') + u".mp4"_s);
        EXPECT_SUCCEEDS(transcode(src, VideoOptions{}, out));
        const QJsonObject a = test::stream(test::probe(out), u"audio"_s);
        EXPECT_EQ(a.value(u"codec_name"_s).toString(), u"aac"_s);
        EXPECT_EQ(number(a, u"sample_rate"_s), c.outRate);
        EXPECT_EQ(a.value(u"channels"_s).toInt(), c.outChannels);
        EXPECT_NEAR(number(a, u"bit_rate"_s) / c.outBitRate, 1.0, 0.15);
        EXPECT_NEAR(number(a, u"duration"_s), 1.0, 0.05);
    }
}

TEST_F(PlatformMedia, TranscodeTrimAndSound) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"160x120"_s, 3.0);
    const QString silent = test::makeClip(box, u"silent.mp4"_s, u"160x120"_s, 1.0, false);

    VideoOptions trimmed;
    trimmed.trimStart = 0.8;
    trimmed.trimEnd = 2.0;
    const QString cut = box.path(u"cut.mp4"_s);
    EXPECT_SUCCEEDS(transcode(clip, trimmed, cut));
    const QJsonObject probed = test::probe(cut);
    // Both tracks must have the kept length, 2.0 - 0.8 = 1.2 s. If just one were cut, sound and
    // picture would drift apart.
    EXPECT_NEAR(number(test::stream(probed, u"video"_s), u"duration"_s), 1.2, 0.05);
    EXPECT_NEAR(number(test::stream(probed, u"audio"_s), u"duration"_s), 1.2, 0.05);
    // The times are moved back by the trim start. Otherwise the track would begin at 0.8 s.
    EXPECT_NEAR(number(test::stream(probed, u"video"_s), u"start_time"_s), 0.0, 0.05);

    VideoOptions noSound;
    noSound.keepAudio = false;
    const QString mute = box.path(u"mute.mp4"_s);
    EXPECT_SUCCEEDS(transcode(clip, noSound, mute));
    EXPECT_TRUE(test::stream(test::probe(mute), u"audio"_s).isEmpty());

    const QString still = box.path(u"still.mp4"_s);
    // A source without sound is no error, even though the options ask to keep it.
    EXPECT_SUCCEEDS(transcode(silent, VideoOptions{}, still));
    EXPECT_TRUE(test::stream(test::probe(still), u"audio"_s).isEmpty());
    EXPECT_FALSE(test::stream(test::probe(still), u"video"_s).isEmpty());

    VideoOptions empty;
    empty.trimStart = 5;  // beyond the end: nothing to keep
    // The clip lasts 3 s, so a start at 5 leaves an empty range. That is reported as a failure,
    // not written as an empty file.
    EXPECT_FALSE(transcode(clip, empty, box.path(u"empty.mp4"_s)).ok());
}

TEST_F(PlatformMedia, DamagedVideoIsNeverASuccess) {
    const QString clip = test::makeClip(box, u"clip.mp4"_s, u"320x240"_s, 2.0);
    // The damage goes into a copy, because the clip must still be whole when it is cut in half
    // below.
    QFile::copy(clip, box.path(u"damaged.mp4"_s));
    test::damageMiddle(box.path(u"damaged.mp4"_s), 20000);
    QFile whole(clip);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString truncated = box.write(u"truncated.mp4"_s, whole.readAll().left(whole.size() / 2));
    for (const QString& source : {box.path(u"damaged.mp4"_s), truncated}) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_FALSE(transcode(source, VideoOptions{}, box.path(u"out.mp4"_s)).ok());
        EXPECT_FALSE(gif(source, format(VideoFormat::gif), box.path(u"out.gif"_s)).ok());
    }
    // A sound file is sound in itself but has no picture track to convert, and this error says so.
    EXPECT_FAILS_WITH(transcode(test::makeSound(box, u"sound.m4a"_s, 44100, 2, u"aac"_s),
                                VideoOptions{}, box.path(u"x.mp4"_s)),
                      ConvertError::unreadableMedia());
}

TEST_F(PlatformMedia, SoundFormats) {
    // Noise, so that AAC has to spend the bit rate it is given.
    const auto noise = [&](const QString& name, int rate, int channels, const QString& codec) {
        return test::makeMedia(box, name,
                               {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"anoisesrc=sample_rate=%1:duration=0.5:amplitude=0.5"_s.arg(rate),
                                u"-ac"_s, QString::number(channels), u"-c:a"_s, codec});
    };
    // 24 bits at 96000 Hz lies above what AAC is given here, so this source shows which formats
    // keep the full quality.
    const QString deep = noise(u"deep.wav"_s, 96000, 2, u"pcm_s24le"_s);
    const QString plain = noise(u"plain.wav"_s, 22050, 1, u"pcm_s16le"_s);
    const QString six = noise(u"six.wav"_s, 48000, 6, u"pcm_s16le"_s);
    const QString mp3 = noise(u"song.mp3"_s, 44100, 2, u"libmp3lame"_s);
    struct Case {
        QString source;
        AudioFormat format;
        qint64 bitrate;
        QString codec;
        int rate, channels, bits;  // bits: 0 when not said
        int bitRate;               // 0 when not checked
    };
    // The lossless formats keep the rate, channels and depth of the source. AAC lowers 96000 Hz to
    // 48000 but leaves 22050 as it is, unlike the sound of a video. The asked rate, in thousands
    // of bits per second, is held to what suits the source: 192 becomes 96 for mono at 22050 Hz,
    // and 32 becomes 64 for six channels.
    const std::vector<Case> cases{
        {deep, AudioFormat::flac, 192, u"flac"_s, 96000, 2, 24, 0},
        {deep, AudioFormat::alac, 192, u"alac"_s, 96000, 2, 24, 0},
        {deep, AudioFormat::wav, 192, u"pcm_s24le"_s, 96000, 2, 24, 0},
        {deep, AudioFormat::aiff, 192, u"pcm_s24be"_s, 96000, 2, 24, 0},
        {deep, AudioFormat::aac, 192, u"aac"_s, 48000, 2, 0, 192000},
        {plain, AudioFormat::flac, 192, u"flac"_s, 22050, 1, 16, 0},
        {plain, AudioFormat::alac, 192, u"alac"_s, 22050, 1, 16, 0},
        {plain, AudioFormat::aac, 192, u"aac"_s, 22050, 1, 0, 96000},
        {six, AudioFormat::aac, 256, u"aac"_s, 48000, 6, 0, 256000},
        {six, AudioFormat::aac, 32, u"aac"_s, 48000, 6, 0, 64000},
        {six, AudioFormat::wav, 192, u"pcm_s16le"_s, 48000, 6, 16, 0},
        {mp3, AudioFormat::flac, 192, u"flac"_s, 44100, 2, 16, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QFileInfo(c.source).fileName().toStdString() + " to " +
                     rawValue(c.format).toStdString());
        // Numbered because several cases share an extension and would otherwise overwrite each
        // other's output.
        const QString out = box.path(u"out%1.%2"_s.arg(++n).arg(fileExtension(c.format)));
        EXPECT_SUCCEEDS(transcodeAudio(c.source, AudioOptions{c.format, c.bitrate}, out));
        const QJsonObject a = test::stream(test::probe(out), u"audio"_s);
        EXPECT_EQ(a.value(u"codec_name"_s).toString(), c.codec);
        EXPECT_EQ(number(a, u"sample_rate"_s), c.rate);
        EXPECT_EQ(a.value(u"channels"_s).toInt(), c.channels);
        if (c.bits) {
            // PCM states its depth per sample, the lossless codecs as raw sample bits.
            EXPECT_EQ(
                std::max(number(a, u"bits_per_raw_sample"_s), number(a, u"bits_per_sample"_s)),
                c.bits);
        }
        if (c.bitRate) {
            EXPECT_NEAR(number(a, u"bit_rate"_s) / c.bitRate, 1.0, 0.1);
        }
        EXPECT_NEAR(number(a, u"duration"_s), 0.5, 0.06);
    }
    // The source is one that converted above, so the error comes from the format: Opus and MP3 are
    // not written by this function.
    for (AudioFormat f : {AudioFormat::opus, AudioFormat::mp3})
        EXPECT_FAILS_WITH(
            transcodeAudio(plain, AudioOptions{f, 192}, box.path(u"x."_s + fileExtension(f))),
            ConvertError::noFFmpeg());
}

TEST_F(PlatformMedia, SoundWithCoverAndDamagedSound) {
    const QString cover = test::makeSoundWithCover(box, u"cover.m4a"_s, 0.5);
    const QString out = box.path(u"cover.flac"_s);
    // The cover is a picture stream beside the sound, and it must not keep the sound from being
    // converted.
    EXPECT_SUCCEEDS(transcodeAudio(cover, AudioOptions{AudioFormat::flac, 192}, out));
    const QJsonObject probed = test::probe(out);
    EXPECT_EQ(test::stream(probed, u"audio"_s).value(u"codec_name"_s).toString(), u"flac"_s);

    const QString flac = test::makeSound(box, u"long.flac"_s, 44100, 2, u"flac"_s, 3.0);
    test::damageMiddle(flac, 30000);
    // The damage lies in the middle, so the file starts normally. Stopping there and keeping the
    // first part would look like a success.
    EXPECT_FALSE(
        transcodeAudio(flac, AudioOptions{AudioFormat::wav, 192}, box.path(u"long.wav"_s)).ok());
}
