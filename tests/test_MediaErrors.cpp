/*
 * Feeds sample ffmpeg output and an exit code to MediaErrors::fromProgram and compares the
 * ConvertError that comes back. The text is tried first: a known phrase decides the cause, other
 * text gives an unknown error that carries the exit code, and blank output gives a general ffmpeg
 * failure. The last test passes errors through forSound, which rewords the unknown one for audio
 * and returns the others shown unchanged.
 */
#include "media/MediaErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace plumo;

// Lines the `ffmpeg` program writes, as met on damaged, refused and failing conversions.
TEST(MediaErrorsFromProgram, KnownTextsBecomeTheirCause) {
    struct Case {
        const char* said;
        ConvertError error;
    };
    // The telling words come after a path, a bracketed component name with an address, or nothing
    // at all, so matching cannot rely on how a line begins. Some rows hold two lines yet expect a
    // single error.
    const std::vector<Case> cases{
        {"/films/clip.mp4: Invalid data found when processing input\n", MediaErrors::damaged()},
        {"[vp9 @ 0x5641a2b3c4d0] Invalid compressed header size\n"
         "Error marking filters as finished\n",
         MediaErrors::damaged()},
        {"[h264 @ 0x55d9a0660ec0] error while decoding MB 11 10, bytestream 734\n",
         MediaErrors::damaged()},
        {"[aac @ 0x558724de4880] channel element 2.15 is not allocated\n", MediaErrors::damaged()},
        {"/films/clip.mkv: corrupt decoded frame in stream 0\n", MediaErrors::damaged()},
        {"[matroska,webm @ 0x55f4aa2ac7c0] File ended prematurely\n"
         "Cannot determine format of input stream 0:0 after EOF\n",
         MediaErrors::endOfFile()},
        {"/films/clip.mp4: End of file\n", MediaErrors::endOfFile()},
        {"Decoder (codec none) not found for input stream #0:0\n", MediaErrors::unsupported()},
        {"Unknown encoder 'libsvtav1'\n", MediaErrors::noEncoder()},
        {"Output file #0 does not contain any stream\n", MediaErrors::noStream()},
        {"Stream map '0:v' matches no streams.\n", MediaErrors::noStream()},
        {"/media/out.mp4: Permission denied\n", ConvertError::fromErrno(EACCES)},
        {"/tmp/plumo-X/out.mp4: No such file or directory\n", ConvertError::fromErrno(ENOENT)},
        // The disk explains the lines that follow it.
        {"av_interleaved_write_frame(): No space left on device\n"
         "Error writing trailer of out.mp4: Invalid data found when processing input\n",
         ConvertError::fromErrno(ENOSPC)},
        // A refused input explains the "Invalid argument" after it.
        {"[hls @ 0x55ba21fec880] Format not on whitelist 'mov,matroska'\n"
         "clip.mp4: Invalid argument\n",
         ConvertError::unreadableMedia()},
        {"[concat @ 0x5569ec4aa7c0] Unsafe file name '/tmp/other.mp4'\n"
         "clip.mkv: Operation not permitted\n",
         ConvertError::unreadableMedia()},
    };
    for (const Case& c : cases) {
        // Adds the sample text to a failure report, since all rows share one assertion.
        SCOPED_TRACE(c.said);
        // The exit code is 1 for each row, so only the text can tell the causes apart.
        EXPECT_EQ(MediaErrors::fromProgram(QString::fromUtf8(c.said), 1), c.error);
    }
}

TEST(MediaErrorsFromProgram, TheRestIsUnknownWithItsCode) {
    EXPECT_EQ(MediaErrors::fromProgram(u"Conversion failed!\n"_s, 1), MediaErrors::unknown(1));
    // "Invalid argument" alone names no cause, so code 234 is kept. In the table above, the same
    // words after a refused input give unreadableMedia().
    EXPECT_EQ(MediaErrors::fromProgram(u"clip.mp4: Invalid argument\n"_s, 234),
              MediaErrors::unknown(234));
    EXPECT_EQ(MediaErrors::unknown(1).description(),
              u"La vidéo n’a pas pu être lue. Code d’erreur : 1."_s);
    // Nothing written at all.
    for (const QString& said : {QString(), u"\n\n  \n"_s})
        EXPECT_EQ(MediaErrors::fromProgram(said, 1), ConvertError::media(u"ffmpeg a échoué"_s));
}

TEST(MediaErrorsForSound, OnlyTheUnknownSentenceChanges) {
    // The code stays in the sentence with its minus sign; only the subject changes from video to
    // sound.
    EXPECT_EQ(MediaErrors::forSound(MediaErrors::unknown(-1094995529)).description(),
              u"Le son n’a pas pu être lu. Code d’erreur : -1094995529."_s);
    for (const ConvertError& kept :
         {MediaErrors::damaged(), ConvertError::fromErrno(ENOSPC), ConvertError::noFFmpeg()})
        EXPECT_EQ(MediaErrors::forSound(kept), kept);
}
