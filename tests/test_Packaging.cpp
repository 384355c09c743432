// The files that put Plumo on the desktop: the entry, the AppStream page, the install rules.
#include "AppInfo.h"

#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// PLUMO_SOURCE_DIR has to be set by whoever runs the tests. Without it the path begins with "/",
// so "packaging/x" would be looked for at the root of the disk.
QString source(const QString& relative) {
    return qEnvironmentVariable("PLUMO_SOURCE_DIR") + u"/"_s + relative;
}

QString desktopFile() { return source(u"packaging/"_s + AppInfo::bundleID() + u".desktop"_s); }

// The entry's keys as written (QSettings would split the lists at ';').
QHash<QString, QString> entryKeys(const QString& path) {
    QHash<QString, QString> keys;
    const QList<QByteArray> lines = test::contents(path).split('\n');
    // False until the first group header, so whatever stands above it is ignored.
    bool inEntry = false;
    for (const QByteArray& line : lines) {
        // A group header turns reading on or off. Just the exact bytes "[Desktop Entry]" turn it
        // on, so an Exec or Icon key in a later group, such as an action's, can't overwrite the
        // entry's own.
        if (line.startsWith('[')) inEntry = line == "[Desktop Entry]";
        const qsizetype equals = line.indexOf('=');
        // This drops lines without '=' (index -1) and lines with nothing before it (index 0). The
        // cut is at the first '=', so a value may hold others. Blanks are kept as written, and a
        // repeated key keeps its last value.
        if (inEntry && equals > 0)
            keys.insert(QString::fromUtf8(line.left(equals)),
                        QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
}

}  // namespace

TEST(Packaging, TheDesktopEntryOpensFilesAndPlumoLinks) {
    const QHash<QString, QString> keys = entryKeys(desktopFile());
    // %U stands for a list of URLs, so one start can receive several files or a link.
    EXPECT_EQ(keys.value(u"Exec"_s), u"plumo %U"_s);
    EXPECT_EQ(keys.value(u"Icon"_s), AppInfo::bundleID());
    // Such lists usually end with ';': "a;b;" must give two types, not a third empty one.
    const QStringList types = keys.value(u"MimeType"_s).split(u';', Qt::SkipEmptyParts);
    EXPECT_TRUE(types.contains(u"x-scheme-handler/plumo"_s));
    // Every common format Plumo reads is offered by "Ouvrir avec".
    const QMimeDatabase mime;
    for (const char* ext :
         {"jpg", "png",  "tiff", "gif", "webp", "heic", "avif", "mp4", "mov", "m4v",
          "mkv", "webm", "avi",  "m4a", "wav",  "aiff", "flac", "mp3", "ogg", "opus"}) {
        // No file x.jpg exists: with MatchExtension the database answers from the name and opens
        // nothing.
        const QMimeType type =
            mime.mimeTypeForFile(u"x."_s + QLatin1String(ext), QMimeDatabase::MatchExtension);
        // The entry may spell a type by a name that the database holds as an alias, so either
        // spelling counts as covered.
        bool covered = types.contains(type.name());
        for (const QString& alias : type.aliases()) covered = covered || types.contains(alias);
        EXPECT_TRUE(covered) << ext << " (" << type.name().toStdString() << ")";
    }
}

TEST(Packaging, TheDesktopToolsAcceptTheFiles) {
    // The two checks go together: if either tool is missing, neither runs.
    if (test::which(u"desktop-file-validate"_s).isEmpty() ||
        test::which(u"appstreamcli"_s).isEmpty()) {
        PLUMO_SKIP_MISSING("desktop-file-utils or appstream is not installed");
    }
    QByteArray out;
    EXPECT_EQ(test::run(u"desktop-file-validate"_s, {desktopFile()}, &out), 0) << out.toStdString();
    // With --no-net the links in the page are not fetched, so the result doesn't depend on a
    // connection.
    EXPECT_EQ(test::run(u"appstreamcli"_s,
                        {u"validate"_s, u"--no-net"_s,
                         source(u"packaging/"_s + AppInfo::bundleID() + u".metainfo.xml"_s)},
                        &out),
              0)
        << out.toStdString();
}

TEST(Packaging, TheAppStreamPageIsEnglishWithFrenchTranslations) {
    const QByteArray page =
        test::contents(source(u"packaging/"_s + AppInfo::bundleID() + u".metainfo.xml"_s));
    EXPECT_TRUE(
        page.contains("<summary>Convert photos, videos and sounds on your computer</summary>"));
    EXPECT_TRUE(page.contains(
        "<summary xml:lang=\"fr\">Convertit photos, vidéos et sons sur ton ordinateur</summary>"));
    // Every paragraph and item of the description, and the release notes, have a French twin.
    for (const char* tag : {"p", "li"}) {
        // The tag is left open so that both forms can be built from it. "<p>" doesn't match inside
        // "<p xml:lang=...", so the two counts have no element in common.
        const QByteArray open = QByteArray("<") + tag;
        const qsizetype english = page.count(open + ">");
        // Without this, a page with no such tag would pass the next line as 0 == 0. That line
        // compares counts, not which text translates which.
        EXPECT_GT(english, 0) << tag;
        EXPECT_EQ(page.count(open + " xml:lang=\"fr\">"), english) << tag;
    }
}

TEST(Packaging, TheReadmeInEachLanguageGivesTheSameSetUpAndLinksToTheOther) {
    const QByteArray english = test::contents(source(u"README.md"_s));
    const QByteArray french = test::contents(source(u"README.fr.md"_s));
    EXPECT_TRUE(english.contains("](README.fr.md)"));
    EXPECT_TRUE(french.contains("](README.md)"));
    EXPECT_TRUE(english.contains("On a fresh Debian 13 or 12"));
    EXPECT_TRUE(french.contains("Sur une Debian 13 ou 12 neuve"));
    for (const QByteArray& readme : {english, french}) {
        // The line break and four spaces tie the command to its own line in an indented code
        // block. The blank at the end means that an argument has to follow.
        EXPECT_TRUE(readme.contains("\n    bash scripts/dev.sh run "));
        EXPECT_TRUE(readme.contains("\n    bash scripts/dev.sh test "));
    }
}

TEST(Packaging, InstallPutsEverythingWhereTheDesktopLooks) {
    // As the .deb stages it (prefix /usr under DESTDIR), and as `cmake --install --prefix DIR`
    // does for a prefix chosen at install time, not at configure time.
    test::Sandbox box;
    struct Case {
        const char* name;
        QString root;    // DESTDIR, or empty
        QString prefix;  // as the installed files name it
    };
    const Case cases[] = {{"staged /usr", box.path(u"root"_s), u"/usr"_s},
                          {"own prefix", QString(), box.path(u"opt/plumo"_s)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // cmake reads DESTDIR from the environment and puts it in front of the prefix. The files
        // then land in root/usr, while the texts inside them must still say /usr.
        if (!c.root.isEmpty()) qputenv("DESTDIR", c.root.toUtf8());
        QByteArray out;
        QByteArray err;
        // The build folder must already be built, since installing copies its results. Passing
        // --prefix here replaces the prefix chosen at configure time.
        const int status = test::run(
            u"cmake"_s,
            {u"--install"_s, qEnvironmentVariable("PLUMO_BUILD_DIR"), u"--prefix"_s, c.prefix},
            &out, &err);
        // Cleared before the ASSERT, which leaves the test on failure and would let the variable
        // reach later tests. The second case also needs it gone.
        qunsetenv("DESTDIR");
        ASSERT_EQ(status, 0) << err.toStdString();
        const QString top = c.root + c.prefix;
        const QString id = AppInfo::bundleID();
        for (const QString& file :
             {u"/bin/plumo"_s, u"/bin/plumo-cli"_s, u"/share/applications/"_s + id + u".desktop"_s,
              u"/share/metainfo/"_s + id + u".metainfo.xml"_s,
              u"/share/icons/hicolor/scalable/apps/"_s + id + u".svg"_s,
              u"/share/icons/hicolor/48x48/apps/"_s + id + u".png"_s,
              u"/share/icons/hicolor/256x256/apps/"_s + id + u".png"_s,
              u"/share/kio/servicemenus/plumo-convert.desktop"_s,
              u"/share/nemo/actions/plumo.nemo_action"_s,
              u"/lib/systemd/user/plumo-watch.service"_s}) {
            EXPECT_TRUE(QFileInfo(top + file).isFile()) << file.toStdString();
        }
        EXPECT_TRUE(QFileInfo(top + u"/bin/plumo"_s).isExecutable());
        // The window's man page: English where man looks by default, French where it looks
        // under a French locale.
        const QByteArray english = test::contents(top + u"/share/man/man1/plumo.1"_s);
        const QByteArray french = test::contents(top + u"/share/man/fr/man1/plumo.1"_s);
        EXPECT_TRUE(english.contains("\n.SH NAME\nplumo \\- photo, video and sound converter"))
            << english.toStdString();
        EXPECT_TRUE(french.contains("\n.SH NOM\nplumo \\- convertisseur de photos"))
            << french.toStdString();
        // The service menu must be executable, or Dolphin ignores it.
        EXPECT_TRUE(
            QFileInfo(top + u"/share/kio/servicemenus/plumo-convert.desktop"_s).isExecutable());
        // The user unit starts the plumo-cli installed beside it.
        const QString unit =
            QString::fromUtf8(test::contents(top + u"/lib/systemd/user/plumo-watch.service"_s));
        // Compared with c.prefix, not top: the staging folder must not appear in the unit, because
        // it doesn't exist on the user's machine.
        EXPECT_TRUE(unit.contains(u"\nExecStart="_s + c.prefix + u"/bin/plumo-cli watch\n"_s))
            << unit.toStdString();
        // The workers' program, which the installed programs find in their prefix's libexec
        // folder: a photo converted by the installed plumo-cli is converted there (its loader
        // says so).
        const QString worker = top + u"/libexec/plumo/plumo-worker"_s;
        EXPECT_TRUE(QFileInfo(worker).isExecutable());
        const QString photo = box.path(u"p.png"_s);
        ASSERT_EQ(test::run(u"vips"_s, {u"black"_s, photo, u"16"_s, u"16"_s}), 0);
        // Each case has its own log folder, so the second can't pass on the logs of the first.
        // "staged /usr" becomes "ld-staged-/usr", two levels deep, which mkpath creates.
        const QString logs = box.path(u"ld-"_s + QString::fromLatin1(c.name).replace(u' ', u'-'));
        // A folder of its own keeps the converted photo out of the list of log files read below.
        const QString converted = logs + u"/converted"_s;
        QDir().mkpath(converted);
        // Taken away for this run so that the installed plumo-cli has to find its worker through
        // its own prefix, and put back afterwards for the tests that follow.
        const QByteArray workerSetting = qgetenv("PLUMO_WORKER");
        qunsetenv("PLUMO_WORKER");
        // The loader of each process started from here on reports the libraries it loads.
        // LD_DEBUG_OUTPUT gets the process number added, so plumo-cli and the worker it starts
        // write separate logs.
        qputenv("LD_DEBUG", "files");
        qputenv("LD_DEBUG_OUTPUT", QFile::encodeName(logs + u"/log"_s));
        const int ran = test::run(top + u"/bin/plumo-cli"_s,
                                  {u"convert"_s, u"-f"_s, u"jpeg"_s, u"-o"_s, converted, photo});
        qunsetenv("LD_DEBUG");
        qunsetenv("LD_DEBUG_OUTPUT");
        qputenv("PLUMO_WORKER", workerSetting);
        EXPECT_EQ(ran, 0);
        // The loader names the program that needs a library. This text therefore appears when the
        // installed worker itself was started, which the exit status alone would not prove.
        const QByteArray neededBy =
            "needed by " + QFile::encodeName(QFileInfo(worker).canonicalFilePath());
        bool ranThere = false;
        for (const QString& log : QDir(logs).entryList(QDir::Files))
            ranThere = ranThere || test::contents(logs + u"/"_s + log).contains(neededBy);
        EXPECT_TRUE(ranThere) << "the installed plumo-cli did not run the installed plumo-worker";
    }
}
