/*
 * Checks where the external programs cwebp and ffmpeg are looked for, and which help goes with the
 * message for a missing one. The search functions take the existence test as a parameter, so most
 * cases run against an invented set of files, and a test that records each question and answers no
 * reveals the whole search order. The default test is tried on real files in a sandbox.
 */
#include "base/Tools.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace Tools = plumo::Tools;
using namespace Qt::StringLiterals;

namespace {

// The set is captured by value, so the returned test stays valid after the list of paths is gone.
Tools::ExistsTest only(std::initializer_list<const char*> paths) {
    QSet<QString> set;
    for (const char* p : paths) set.insert(QString::fromLatin1(p));
    return [set](const QString& p) { return set.contains(p); };
}

}  // namespace

TEST(Tools, CwebpTakesTheFirstCandidateThatPasses) {
    EXPECT_EQ(Tools::cwebp(only({"/opt/homebrew/bin/cwebp", "/usr/local/bin/cwebp"})),
              QStringLiteral("/opt/homebrew/bin/cwebp"));
    EXPECT_EQ(Tools::cwebp(only({"/usr/local/bin/cwebp", "/usr/bin/cwebp"})),
              QStringLiteral("/usr/local/bin/cwebp"));
    EXPECT_EQ(Tools::cwebp(only({"/usr/bin/cwebp"})), QStringLiteral("/usr/bin/cwebp"));
    // A cwebp outside the fixed candidates is not found, even in a usual system folder.
    EXPECT_EQ(Tools::cwebp(only({"/bin/cwebp"})), std::nullopt);
}

TEST(Tools, CwebpNeverLooksAtPath) {
    QStringList asked;
    // Answering no each time forces the search through to its last candidate.
    Tools::cwebp([&](const QString& p) { asked << p; return false; });
    EXPECT_EQ(asked, Tools::cwebpCandidates());
    EXPECT_EQ(asked.last(), QStringLiteral("/usr/bin/cwebp"));
}

TEST(Tools, FfmpegSearchesPathThenTheExtraFolders) {
    // PATH comes before the extra folders, so /usr/bin wins in the second case although
    // /usr/local/bin has the tool too. A trailing slash is kept, which gives "/usr/bin//ffmpeg".
    // Without a PATH only the extra folders are tried, and /usr/bin is not among them.
    const struct {
        std::optional<QString> path;
        Tools::ExistsTest exists;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("/usr/bin:/bin"), only({"/usr/local/bin/ffmpeg"}), QStringLiteral("/usr/local/bin/ffmpeg")},
        {QStringLiteral("/usr/bin:/bin"), only({"/usr/local/bin/ffmpeg", "/usr/bin/ffmpeg"}), QStringLiteral("/usr/bin/ffmpeg")},
        {QStringLiteral("/usr/bin/"), only({"/usr/bin//ffmpeg"}), QStringLiteral("/usr/bin//ffmpeg")},
        {std::nullopt, only({"/usr/bin/ffmpeg"}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Tools::ffmpeg(c.path, c.exists), c.expected);
}

TEST(Tools, FfmpegCandidateOrderDropsEmptyPieces) {
    QStringList asked;
    // The empty pieces are dropped, leaving /a and /usr/local/bin. The latter is also an extra
    // folder and is asked twice: duplicates are not removed.
    Tools::ffmpeg(QStringLiteral("::/a::/usr/local/bin:"), [&](const QString& p) { asked << p; return false; });
    EXPECT_EQ(asked, (QStringList{u"/a/ffmpeg"_s, u"/usr/local/bin/ffmpeg"_s,
                                  u"/opt/homebrew/bin/ffmpeg"_s, u"/usr/local/bin/ffmpeg"_s}));
    asked.clear();
    Tools::ffmpeg(std::nullopt, [&](const QString& p) { asked << p; return false; });
    EXPECT_EQ(asked, (QStringList{u"/opt/homebrew/bin/ffmpeg"_s, u"/usr/local/bin/ffmpeg"_s}));
}

TEST(Tools, DefaultTestWantsAnExecutableRegularFile) {
    plumo::test::Sandbox box;
    const QString plain = box.write(QStringLiteral("plain"), "x");
    const QString exe = box.write(QStringLiteral("exe"), "#!/bin/sh\n");
    // The execute bit is what sets this file apart from the plain one; a folder can carry that bit
    // too, hence the check for a regular file.
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(Tools::isExecutableFile(plain));
    EXPECT_TRUE(Tools::isExecutableFile(exe));
    EXPECT_FALSE(Tools::isExecutableFile(box.path(QString())));  // a folder
    EXPECT_FALSE(Tools::isExecutableFile(box.path(QStringLiteral("missing"))));
}

TEST(Tools, MissingToolTextsAndHelp) {
    EXPECT_TRUE(Tools::noWebP().contains(QStringLiteral("« sudo apt install webp »")));
    EXPECT_TRUE(Tools::noFFmpeg().startsWith(QStringLiteral("Pour WebM, AV1, Opus, MP3, MKV et AVI, Plumo a besoin d’un outil")));
    // The missing-tool text is recognised behind a prefix naming the file.
    EXPECT_EQ(Tools::help(QStringLiteral("« x » : ") + Tools::noFFmpeg()), Tools::ffmpegHelp());
    EXPECT_EQ(Tools::help(Tools::noWebP()), Tools::webpHelp());
    EXPECT_EQ(Tools::help(QStringLiteral("Seuls les images, les vidéos et les sons sont pris.")), std::nullopt);
    EXPECT_EQ(Tools::help(std::nullopt), std::nullopt);
    // The first 40 characters of the text are not enough to bring up the help.
    EXPECT_EQ(Tools::help(Tools::noWebP().left(40)), std::nullopt);
}

// The Part's words, with the Debian command in place of Homebrew's: written out here, not taken
// from the code's constant, so that a changed word fails.
TEST(Tools, MissingToolTextsWordForWord) {
    EXPECT_EQ(
        Tools::noWebP(),
        u"Pour enregistrer en WebP, Plumo a besoin d’un outil gratuit à installer une fois "
        u"(dans le Terminal : « sudo apt install webp »), puis reviens dans Plumo. Les autres "
        u"formats marchent sans."_s);
    EXPECT_EQ(Tools::noFFmpeg(),
              u"Pour WebM, AV1, Opus, MP3, MKV et AVI, Plumo a besoin d’un outil gratuit à "
              u"installer une fois (dans le Terminal : « sudo apt install ffmpeg »), puis reviens "
              u"dans Plumo. Le reste marche sans."_s);
}
