// plumo-cli on images, as a script would use it.

#include "base/ConvertError.h"
#include "base/SourceMark.h"
#include "support/ImageFixtures.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::test;

namespace {

// Runs the plumo-cli executable named by the PLUMO_CLI environment variable and checks what a
// caller can observe: exit code, stdout, stderr and the files left on disk. Each test builds its
// own Sandbox, puts sample files in it, then passes argument lists to the command through run().
// The same out and err buffers serve successive runs, so each check reads the latest run's output.
// The exit codes pinned here are 0 for success, 1 when a file could not be handled and 2 for a
// wrong command line.
QString cli() { return QString::fromLocal8Bit(qgetenv("PLUMO_CLI")); }

}  // namespace

TEST(CliImages, ConvertWritesBesideTheSourceOrIntoOutput) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"my photo.jpg"_s));
    QByteArray out, err;
    // The space in the source name must survive as part of a single argument. The photo is 200
    // pixels wide, so fit:100x, which gives no height, has to bring the result to 100.
    ASSERT_EQ(run(cli(), {u"convert"_s, u"--format"_s, u"png"_s, u"--resize"_s, u"fit:100x"_s, src},
                  &out, &err),
              0)
        << err.toStdString();
    const QString beside = box.path(u"my photo.png"_s);
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), beside);
    EXPECT_EQ(load(beside).width(), 100);

    // From here the result goes to another folder. No resize is asked for, so the width must still
    // be 200, while strip has to remove the GPS tags.
    QDir().mkpath(box.path(u"out"_s));
    ASSERT_EQ(run(cli(),
                  {u"convert"_s, u"--format"_s, u"webp"_s, u"--metadata"_s, u"strip"_s,
                   u"--output"_s, box.path(u"out"_s), src},
                  &out, &err),
              0)
        << err.toStdString();
    const QString webp = box.path(u"out/my photo.webp"_s);
    EXPECT_EQ(load(webp).width(), 200);
    EXPECT_FALSE(tags(webp).contains(u"GPS:GPSLatitude"_s));
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(CliImages, ConvertFailuresSayWhyInFrench) {
    Sandbox box;
    const QString src = save(gradient(20, 20), box.path(u"a.png"_s));
    // Converting a.png to JPEG would naturally produce a.jpg, so this file occupies that name in
    // advance. The result must become "a 2.jpg" and these bytes must stay as they are.
    const QString existing = box.write(u"a.jpg"_s, "keep me");
    QByteArray out, err;
    // A name already taken is never replaced: the batch keeps both by default.
    EXPECT_EQ(run(cli(), {u"convert"_s, u"--format"_s, u"jpeg"_s, src}, &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), box.path(u"a 2.jpg"_s));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");

    const QString broken = box.write(u"broken.png"_s, "not a picture at all");
    // The .png suffix promises an image but the content is plain text, so the refusal has to come
    // from reading the file, with exit code 1 and the reason on stderr.
    EXPECT_EQ(run(cli(), {u"convert"_s, u"--format"_s, u"tiff"_s, broken}, &out, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"Ce fichier ne s’ouvre pas comme une image."_s))
        << err.toStdString();
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(CliImages, InfoPrintsSectionsAsTextOrJSON) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"info.jpg"_s));
    QByteArray out, err;
    ASSERT_EQ(run(cli(), {u"info"_s, src}, &out, &err), 0) << err.toStdString();
    const QString text = QString::fromUtf8(out);
    // startsWith fixes the order as well as the labels: the Image section comes first, with width
    // then height. Each row is indented by two spaces, while a section title stands alone on its
    // line.
    EXPECT_TRUE(text.startsWith(u"Image\n  Largeur : 200\n  Hauteur : 150\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"\nGPS\n"_s));
    EXPECT_TRUE(text.contains(u"  Make : Canon\n"_s));

    // The option follows the file here, whereas other tests put it before; both orders must be
    // accepted.
    ASSERT_EQ(run(cli(), {u"info"_s, src, u"--json"_s}, &out, &err), 0) << err.toStdString();
    const QJsonArray sections = QJsonDocument::fromJson(out).array();
    // Output that is not valid JSON parses to an empty array, so it stops the test here, before
    // the sections are looked at.
    ASSERT_GE(sections.size(), 5);
    const QJsonObject image = sections.at(0).toObject();
    EXPECT_EQ(image.value(u"name"_s).toString(), u"Image"_s);
    const QJsonObject first = image.value(u"rows"_s).toArray().at(0).toObject();
    EXPECT_EQ(first.value(u"key"_s).toString(), u"Largeur"_s);
    EXPECT_EQ(first.value(u"value"_s).toString(), u"200"_s);
}

TEST(CliImages, InfoSaysWhenPlumoWroteTheFile) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"info.jpg"_s));
    QByteArray out, err;
    // The original was not written by Plumo: no such section.
    ASSERT_EQ(run(cli(), {u"info"_s, src}, &out, &err), 0) << err.toStdString();
    EXPECT_FALSE(out.contains("\nPlumo\n"));
    ASSERT_EQ(run(cli(), {u"convert"_s, u"-f"_s, u"png"_s, src}, &out, &err), 0)
        << err.toStdString();
    const QString png = box.path(u"info.png"_s);
    const auto mark = SourceMark::read(png);
    // Must be an ASSERT, since the mark is dereferenced below. The expected rows are built from
    // the mark read back from the PNG, so the test does not hard-code its values.
    ASSERT_TRUE(mark);
    ASSERT_EQ(run(cli(), {u"info"_s, png}, &out, &err), 0) << err.toStdString();
    // endsWith also requires the Plumo section to be the last one. Passing both values to a single
    // arg() call keeps a percent sign in the first from being taken as a placeholder.
    EXPECT_TRUE(QString::fromUtf8(out).endsWith(
        u"\nPlumo\n  Écrit par : Plumo\n  Original : %1\n  Réglages : %2\n"_s.arg(mark->source,
                                                                                  mark->settings)))
        << out.constData();
    ASSERT_EQ(run(cli(), {u"info"_s, u"--json"_s, png}, &out, &err), 0) << err.toStdString();
    const QJsonArray sections = QJsonDocument::fromJson(out).array();
    const QJsonObject plumo = sections.last().toObject();
    EXPECT_EQ(plumo.value(u"id"_s).toString(), u"plumo"_s);
    QStringList rows;
    for (const QJsonValue& row : plumo.value(u"rows"_s).toArray())
        rows << row[u"id"_s].toString() + u"="_s + row[u"value"_s].toString();
    EXPECT_EQ(rows, (QStringList{u"written_by=Plumo"_s, u"source="_s + mark->source,
                                 u"settings="_s + mark->settings}));
    EXPECT_FALSE(out.contains(src.toUtf8()));  // hashes, never the path
}

TEST(CliImages, InfoOnWhatIsNotAnImageFails) {
    Sandbox box;
    QByteArray out, err;
    EXPECT_EQ(run(cli(), {u"info"_s, box.write(u"x.jpg"_s, "words")}, &out, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"Ce fichier ne s’ouvre pas comme une image."_s))
        << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    // No file at all is a mistake in the command line, hence 2 and not the 1 given for a file that
    // cannot be read.
    EXPECT_EQ(run(cli(), {u"info"_s}, &out, &err), 2);
}

TEST(CliImages, WhatIsNotARegularFileIsRefusedInConvertAndInfo) {
    Sandbox box;
    const QString fifo = makeFifo(box, u"x.jpg"_s);
    const QString zero = makeEndlessLink(box, u"a.png"_s);
    const QString sentence = ConvertError::notRegularFile().description();
    QByteArray out, err;
    for (const QString& file : {fifo, zero}) {
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
        // command that simply opened the file would hang instead of returning 1.
        EXPECT_EQ(run(cli(), {u"info"_s, file}, &out, &err), 1);
        EXPECT_EQ(QString::fromUtf8(err).trimmed(), file + u" : "_s + sentence);
    }
    // Nine photos and a FIFO: the nine are converted and the batch returns.
    QStringList files;
    for (int i = 0; i < 9; ++i) files << save(gradient(24, 16), box.path(u"p%1.png"_s.arg(i)));
    // Placed between p3 and p4 so that photos come both before and after it: stopping at the first
    // failure would print four paths instead of nine.
    files.insert(4, fifo);
    EXPECT_EQ(run(cli(), QStringList{u"convert"_s, u"--format"_s, u"jpeg"_s} + files, &out, &err),
              1);
    EXPECT_EQ(QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts).size(), 9);
    // convert names the failing file without its folder, while info above repeats the path it was
    // given.
    EXPECT_EQ(QString::fromUtf8(err).trimmed(), u"x.jpg : "_s + sentence);
    EXPECT_TRUE(box.leftovers().isEmpty());
}

TEST(CliImages, AnUnreadableFileSaysItIsNotAllowed) {
    Sandbox box;
    const QString src = save(gradient(24, 16), box.path(u"locked.png"_s));
    ASSERT_TRUE(QFile::setPermissions(src, QFileDevice::Permissions()));
    // Root reads anything: the command then runs as nobody.
    QStringList wrapper;
    if (::geteuid() == 0) {
        if (which(u"setpriv"_s).isEmpty()) PLUMO_SKIP_MISSING("setpriv is needed to drop root");
        // These are setpriv's options followed by the program to start, so appending the command's
        // own arguments completes the line. Clearing the supplementary groups keeps root's groups
        // from still granting access.
        wrapper = {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, cli()};
        // The sandbox is private; the folders above it are open to all already.
        const QString root = QFileInfo(box.path(u"x"_s)).absolutePath();
        // Reaching a file requires the execute bit on its folder. Without it the same EACCES would
        // come from the folder, and the test would pass without ever trying the locked file.
        QFile::setPermissions(root, QFileInfo(root).permissions() | QFile::ExeOther);
        // Qt uses one hex digit per class of user, so 0x7777 gives read, write and execute to
        // everyone. The convert run below names this folder as its output while running under the
        // other account.
        QFile::setPermissions(box.tmp(), QFileDevice::Permissions(0x7777));
    }
    const auto plumo = [&](const QStringList& args, QByteArray* out, QByteArray* err) {
        return wrapper.isEmpty() ? run(cli(), args, out, err)
                                 : run(which(u"setpriv"_s), wrapper + args, out, err);
    };
    const QString sentence = ConvertError::fromErrno(EACCES).description();
    QByteArray out, err;
    EXPECT_EQ(plumo({u"info"_s, src}, &out, &err), 1);
    EXPECT_EQ(QString::fromUtf8(err).trimmed(), src + u" : "_s + sentence);
    EXPECT_EQ(
        plumo({u"convert"_s, u"--format"_s, u"jpeg"_s, u"--output"_s, box.tmp(), src}, &out, &err),
        1);
    EXPECT_EQ(QString::fromUtf8(err).trimmed(), u"locked.png : "_s + sentence);
}

TEST(CliImages, ANameThatIsNotUTF8IsSaidUnreadable) {
    Sandbox box;
    // The byte E9 announces a three-byte sequence in UTF-8, but a dot follows, so the name is
    // invalid. It is kept as a QByteArray because a QString could not carry that byte unchanged.
    const QByteArray name = QFile::encodeName(box.path(QString())) + "caf\xe9.png";
    const QString made = save(gradient(24, 16), box.path(u"made.png"_s));
    // The image is first saved under an ordinary name, then renamed with the system call, which
    // takes the raw bytes.
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), name.constData()), 0);
    const QString sentence =
        u"Le nom de ce fichier n’est pas lisible (il n’est pas écrit en UTF-8) : renomme-le pour "
        u"que Plumo puisse l’ouvrir."_s;
    // The shell hands the name's own bytes over, as a terminal would.
    QByteArray out, err;
    for (const char* command : {"convert --format jpeg", "info"}) {
        EXPECT_EQ(
            run(u"/bin/sh"_s,
                {u"-c"_s, u"cd \"$1\" && exec \"$0\" %1 caf*.png"_s.arg(QLatin1String(command)),
                 cli(), box.path(QString())},
                &out, &err),
            1)
            << command;
        // The invalid byte is shown as U+FFFD, the replacement character, so the message itself
        // remains valid UTF-8.
        EXPECT_EQ(QString::fromUtf8(err).trimmed(), u"caf\uFFFD.png : "_s + sentence) << command;
    }
    ::unlink(name.constData());  // out of Qt's reach too
}

TEST(CliImages, InfoJsonHasStableEnglishKeysBesideTheLabels) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"info.jpg"_s));
    QByteArray out, err;
    ASSERT_EQ(run(cli(), {u"info"_s, u"--json"_s, src}, &out, &err), 0) << err.toStdString();
    const QJsonArray sections = QJsonDocument::fromJson(out).array();
    QStringList ids;
    for (const QJsonValue& section : sections) ids << section.toObject().value(u"id"_s).toString();
    // mid(0, 1) yields an empty list when there are no sections, so the comparison fails normally
    // where at(0) would be out of range.
    EXPECT_EQ(ids.mid(0, 1), QStringList{u"image"_s});
    EXPECT_TRUE(ids.contains(u"gps"_s) && ids.contains(u"exif"_s)) << ids.join(u' ').toStdString();
    // Maps each row's stable id to its French label, so the checks do not depend on row order. A
    // missing id gives an empty string and fails the comparison.
    std::map<QString, QString> image;
    for (const QJsonValue& row : sections.at(0).toObject().value(u"rows"_s).toArray())
        image[row.toObject().value(u"id"_s).toString()] = row.toObject().value(u"key"_s).toString();
    EXPECT_EQ(image[u"width"_s], u"Largeur"_s);
    EXPECT_EQ(image[u"height"_s], u"Hauteur"_s);
    EXPECT_EQ(image[u"alpha"_s], u"Transparence"_s);
    // The metadata families keep exiv2's names, which are stable already.
    for (const QJsonValue& row : sections.at(1).toObject().value(u"rows"_s).toArray())
        EXPECT_EQ(row.toObject().value(u"id"_s), row.toObject().value(u"key"_s));
    // Options of info: help, and an unknown one refused.
    EXPECT_EQ(run(cli(), {u"info"_s, u"--help"_s}, &out, &err), 0);
    // Requested help is a success and goes to stdout; the unknown option below is reported on
    // stderr with code 2, even though a valid file accompanies it.
    EXPECT_TRUE(out.startsWith("Utilisation : plumo-cli info"));
    EXPECT_EQ(run(cli(), {u"info"_s, u"-x"_s, src}, &out, &err), 2);
    EXPECT_TRUE(err.startsWith("Option inconnue : -x\n")) << err.toStdString();
}
