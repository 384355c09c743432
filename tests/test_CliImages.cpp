// plumo-cli on images, as a script would use it.

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::test;

namespace {

QString cli() { return QString::fromLocal8Bit(qgetenv("PLUMO_CLI")); }

}  // namespace

TEST(CliImages, ConvertWritesBesideTheSourceOrIntoOutput) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"my photo.jpg"_s));
    QByteArray out, err;
    ASSERT_EQ(run(cli(), {u"convert"_s, u"--format"_s, u"png"_s, u"--resize"_s, u"fit:100x"_s, src},
                  &out, &err),
              0)
        << err.toStdString();
    const QString beside = box.path(u"my photo.png"_s);
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), beside);
    EXPECT_EQ(load(beside).width(), 100);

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
    EXPECT_TRUE(text.startsWith(u"Image\n  Largeur : 200\n  Hauteur : 150\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"\nGPS\n"_s));
    EXPECT_TRUE(text.contains(u"  Make : Canon\n"_s));

    ASSERT_EQ(run(cli(), {u"info"_s, src, u"--json"_s}, &out, &err), 0) << err.toStdString();
    const QJsonArray sections = QJsonDocument::fromJson(out).array();
    ASSERT_GE(sections.size(), 5);
    const QJsonObject image = sections.at(0).toObject();
    EXPECT_EQ(image.value(u"name"_s).toString(), u"Image"_s);
    const QJsonObject first = image.value(u"rows"_s).toArray().at(0).toObject();
    EXPECT_EQ(first.value(u"key"_s).toString(), u"Largeur"_s);
    EXPECT_EQ(first.value(u"value"_s).toString(), u"200"_s);
}

TEST(CliImages, InfoOnWhatIsNotAnImageFails) {
    Sandbox box;
    QByteArray out, err;
    EXPECT_EQ(run(cli(), {u"info"_s, box.write(u"x.jpg"_s, "words")}, &out, &err), 1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"Ce fichier ne s’ouvre pas comme une image."_s))
        << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(run(cli(), {u"info"_s}, &out, &err), 2);
}

TEST(CliImages, InfoJsonHasStableEnglishKeysBesideTheLabels) {
    Sandbox box;
    const QString src = cameraPhoto(box.path(u"info.jpg"_s));
    QByteArray out, err;
    ASSERT_EQ(run(cli(), {u"info"_s, u"--json"_s, src}, &out, &err), 0) << err.toStdString();
    const QJsonArray sections = QJsonDocument::fromJson(out).array();
    QStringList ids;
    for (const QJsonValue& section : sections) ids << section.toObject().value(u"id"_s).toString();
    EXPECT_EQ(ids.mid(0, 1), QStringList{u"image"_s});
    EXPECT_TRUE(ids.contains(u"gps"_s) && ids.contains(u"exif"_s)) << ids.join(u' ').toStdString();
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
    EXPECT_TRUE(out.startsWith("Utilisation : plumo-cli info"));
    EXPECT_EQ(run(cli(), {u"info"_s, u"-x"_s, src}, &out, &err), 2);
    EXPECT_TRUE(err.startsWith("Option inconnue : -x\n")) << err.toStdString();
}
