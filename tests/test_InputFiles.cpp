/*
 * Checks how the command line's inputs become a list of files to convert. pathsFromList and
 * readList deal with lists of paths; gatherInputs takes files and folders, walks the folders when
 * asked, and returns the files found along with a refusal line for each input it cannot use. The
 * tests build small trees in a sandbox and compare the paths, the order and the subfolder kept for
 * each file.
 */
#include "InputFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::cli;

namespace {

// Writes each file as its path below root, then " @" and its subfolder, as in "shoot/day
// 2/clip.mov @day 2". A file with no subfolder ends in a bare "@". The root must come without its
// final slash, which is added here.
QStringList pathsOf(const Inputs& inputs, const QString& root) {
    QStringList list;
    for (const InputFile& f : inputs.files)
        list << QString(f.path).remove(root + u"/"_s) + u" @"_s + f.subFolder;
    return list;
}

}  // namespace

TEST(InputFiles, ListsSplitByLinesOrNulBytes) {
    // Samples holding NUL bytes give their length, since a plain C string would stop at the first
    // one. With NUL as separator a newline belongs to the name; by lines, a carriage return is
    // dropped and empty lines are skipped.
    const struct {
        QByteArray list;
        bool nul;
        QStringList paths;
    } cases[] = {
        {"a.jpg\nb c.png\n", false, {u"a.jpg"_s, u"b c.png"_s}},
        {"a.jpg\r\n\r\nb.png", false, {u"a.jpg"_s, u"b.png"_s}},
        {QByteArray("a\nb.jpg\0c.png\0", 14), true, {u"a\nb.jpg"_s, u"c.png"_s}},
        {QByteArray("\0\0", 2), true, {}},
        {"", false, {}},
        {"\xc3\xa9t\xc3\xa9.jpg\n", false, {u"été.jpg"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathsFromList(c.list, c.nul), c.paths) << c.list.toStdString();
}

TEST(InputFiles, AMissingListSaysSoInFrench) {
    test::Sandbox box;
    QString error;
    EXPECT_FALSE(readList(box.path(u"none.txt"_s), &error));
    EXPECT_EQ(error,
              u"La liste « %1 » ne s’ouvre pas : Le fichier ou le dossier n’existe pas."_s.arg(
                  box.path(u"none.txt"_s)));
    const QString list = box.write(u"list.txt"_s, "x.jpg\n");
    EXPECT_EQ(readList(list, &error), QByteArray("x.jpg\n"));
}

TEST(InputFiles, FoldersNeedRecursiveAndKeepTheirStructure) {
    test::Sandbox box;
    for (const char* name : {"shoot/b.jpg", "shoot/a.png", "shoot/notes.txt", "shoot/.hidden.jpg",
                             "shoot/.cache/c.jpg", "shoot/day 2/clip.mov", "shoot/day 2/z/song.mp3",
                             "shoot/day 1/x.heic", "loose.jpg"}) {
        QDir().mkpath(QFileInfo(box.path(QString::fromUtf8(name))).absolutePath());
        // Each file holds just "x", so its kind can come only from its name.
        box.write(QString::fromUtf8(name), "x");
    }
    // An empty name gives the sandbox folder with a final slash, hence the chopped(1) below.
    const QString root = box.path(QString());
    const QString shoot = box.path(u"shoot"_s);

    // The folder is given with a final slash, but the refusal names it without one. Refusing it
    // does not stop loose.jpg from being taken.
    Inputs without = gatherInputs({shoot + u"/"_s, box.path(u"loose.jpg"_s)}, false, {});
    EXPECT_EQ(pathsOf(without, root.chopped(1)), QStringList{u"loose.jpg @"_s});
    ASSERT_EQ(without.refusals.size(), 1u);
    EXPECT_EQ(without.refusals[0].line,
              u"%1 est un dossier : ajoute -r pour convertir ce qu’il contient."_s.arg(shoot));

    // Name order inside each folder, hidden files and folders left out, other files ignored.
    const Inputs with = gatherInputs({shoot, box.path(u"loose.jpg"_s)}, true, {});
    EXPECT_TRUE(with.refusals.empty());
    EXPECT_EQ(pathsOf(with, root.chopped(1)),
              (QStringList{u"shoot/a.png @"_s, u"shoot/b.jpg @"_s, u"shoot/day 1/x.heic @day 1"_s,
                           u"shoot/day 2/clip.mov @day 2"_s, u"shoot/day 2/z/song.mp3 @day 2/z"_s,
                           u"loose.jpg @"_s}));

    // --only keeps the kinds asked, from folders and from the list alike.
    const Inputs sounds = gatherInputs({shoot, box.path(u"loose.jpg"_s), box.path(u"gone.wav"_s)},
                                       true, {MediaKind::audio});
    EXPECT_EQ(pathsOf(sounds, root.chopped(1)), QStringList{u"shoot/day 2/z/song.mp3 @day 2/z"_s});
    ASSERT_EQ(sounds.refusals.size(), 1u);  // a missing sound is still said
    EXPECT_EQ(sounds.refusals[0].line, u"gone.wav : Le fichier ou le dossier n’existe pas."_s);
}

TEST(InputFiles, TheOutputFolderInsideAGivenFolderIsNotWalked) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"shoot/converted"_s));
    box.write(u"shoot/a.jpg"_s, "x");
    box.write(u"shoot/converted/a.webp"_s, "x");
    // The last argument lists folders to leave out of the walk, so that earlier results are not
    // converted again.
    const Inputs inputs =
        gatherInputs({box.path(u"shoot"_s)}, true, {}, {box.path(u"shoot/converted"_s)});
    ASSERT_EQ(inputs.files.size(), 1u);
    EXPECT_EQ(inputs.files[0].path, box.path(u"shoot/a.jpg"_s));
    // Without the exclusion both files are found, which shows that it made the difference above.
    EXPECT_EQ(gatherInputs({box.path(u"shoot"_s)}, true, {}).files.size(), 2u);
}

TEST(InputFiles, LinkedFoldersAreNotWalkedIntoALoop) {
    test::Sandbox box;
    QDir().mkpath(box.path(u"tree/sub"_s));
    box.write(u"tree/sub/a.jpg"_s, "x");
    // The link points back at its own ancestor: following it would find a.jpg again as
    // tree/sub/loop/sub/a.jpg, and so on without end.
    ASSERT_TRUE(QFile::link(box.path(u"tree"_s), box.path(u"tree/sub/loop"_s)));
    const Inputs inputs = gatherInputs({box.path(u"tree"_s)}, true, {});
    ASSERT_EQ(inputs.files.size(), 1u);
    EXPECT_EQ(inputs.files[0].subFolder, u"sub"_s);
}
