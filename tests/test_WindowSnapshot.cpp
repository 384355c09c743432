/*
 * Renders windows to PNG files and judges them by size, pixels and side effects. Most tests run
 * the program itself with --snapshot in a temporary home and read its exit code and error output.
 * One calls writeWindowSnapshot() directly and waits for its callback in an event loop. The last
 * one plants user data between two snapshots, to show that it is neither drawn nor touched.
 */
#include "WindowSnapshot.h"

#include "support/PlumoProcess.h"
#include "support/TempHome.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the mean HSL lightness, from 0 for black to 1 for white. QRect's bottom() and right() are
// the last row and column inside it, hence the <= in both loops: a 200 by 200 area sums 40,000
// pixels. The area must not be empty and must lie within the image.
double lightness(const QImage& image, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            sum += QColor(image.pixel(x, y)).lightnessF();
    }
    return sum / (area.width() * area.height());
}

}  // namespace

TEST(WindowSnapshot, TheRootViewLightAndDarkAt1000By820) {
    plumo::test::TempHome home;
    plumo::test::Sandbox box;
    const QString light = box.path(u"clair.png"_s);
    const QString dark = box.path(u"sombre.png"_s);
    QByteArray err;
    ASSERT_EQ(plumo::test::runPlumo({u"--snapshot"_s, light}, nullptr, &err), 0)
        << err.toStdString();
    ASSERT_EQ(plumo::test::runPlumo({u"--dark"_s, u"--snapshot"_s, dark}, nullptr, &err), 0)
        << err.toStdString();
    const QImage lightImage(light);
    const QImage darkImage(dark);
    ASSERT_EQ(lightImage.size(), QSize(1000, 820));
    ASSERT_EQ(darkImage.size(), QSize(1000, 820));
    // The accent band across the top of the screen area, in both looks.
    EXPECT_EQ(QColor(lightImage.pixel(600, 3)), QColor::fromRgb(194, 16, 63));
    EXPECT_EQ(QColor(darkImage.pixel(600, 3)), QColor::fromRgb(194, 16, 63));
    // Covers columns 400 to 599 and rows 300 to 499. Averaging a block lets some text or a line
    // fall inside it without tipping the result, which a single pixel would not allow.
    const QRect screen(400, 300, 200, 200);
    EXPECT_GT(lightness(lightImage, screen), 0.8);
    EXPECT_LT(lightness(darkImage, screen), 0.3);
}

TEST(WindowSnapshot, AFileThatCannotBeWrittenFailsWithAReason) {
    plumo::test::TempHome home;
    plumo::test::Sandbox box;
    QByteArray err;
    // Neither "absent" nor "dossier" exists in the sandbox, so the image cannot be saved. The
    // program has to report that through exit code 1 and a message in French.
    EXPECT_EQ(plumo::test::runPlumo({u"--snapshot"_s, box.path(u"absent/dossier/x.png"_s)}, nullptr,
                                    &err),
              1);
    EXPECT_TRUE(QString::fromUtf8(err).contains(u"n’a pas pu être écrit"_s)) << err.toStdString();
}

TEST(WindowSnapshot, WritesTheViewAsLaidOutAtTheGivenSize) {
    plumo::test::Sandbox box;
    auto* view = new QLabel(u"Bonjour"_s);
    view->setAutoFillBackground(true);
    const QString path = box.path(u"vue.png"_s);
    // Starts with a text so that the empty value expected at the end proves that the callback ran
    // and reported no error.
    std::optional<QString> error = u"pas encore"_s;
    QEventLoop loop;
    // The callback has to arrive while the loop runs: a quit() before exec() has no effect, and
    // the test would then wait for ever.
    vey::writeWindowSnapshot(
        view, QSize(320, 200), true, path,
        [&](const std::optional<QString>& e) {
            error = e;
            loop.quit();
        },
        std::chrono::milliseconds(0));
    loop.exec();
    EXPECT_EQ(error, std::nullopt);
    const QImage image(path);
    EXPECT_EQ(image.size(), QSize(320, 200));
    EXPECT_LT(QColor(image.pixel(2, 2)).lightnessF(), 0.3);  // the dark look
}

// --size for large windows; and a snapshot reads, writes and watches nothing of the user's: a
// watched folder there gets no lock, no position, and its banner does not show.
TEST(WindowSnapshot, AtTheSizeAskedWithoutTouchingTheStores) {
    plumo::test::TempHome home;
    plumo::test::Sandbox box;
    // The window as it is drawn when the user has nothing: what the user has must not change it.
    const QString bare = box.path(u"vierge.png"_s);
    QByteArray err;
    // The reference image is taken first, while the home is still empty. The user's files are
    // planted only after it.
    ASSERT_EQ(
        plumo::test::runPlumo({u"--snapshot"_s, bare, u"--size"_s, u"1920x1200"_s}, nullptr, &err),
        0)
        << err.toStdString();
    const QString watched = home.folder(u"Images/Surveillé"_s);
    const QString support = home.folder(u".local/share/Plumo"_s);
    const QByteArray list = "[{\"id\":\"8C1A5A2E-3E0B-4C5A-9D0F-1B2C3D4E5F60\",\"path\":\"" +
                            watched.toUtf8() + "\",\"presetID\":\"web-webp\"}]";
    home.file(u".local/share/Plumo/watched.json"_s, list);
    // Not valid JSON on purpose. A run that loaded it might set it aside or rewrite it, and the
    // checks on the folder and its contents below would show that.
    home.file(u".local/share/Plumo/history.json"_s, "pas du JSON");
    const QString path = box.path(u"grand.png"_s);
    ASSERT_EQ(plumo::test::runPlumo({u"--snapshot"_s, path, u"--size"_s, u"1920x1200"_s}, nullptr,
                                    &err),
              0)
        << err.toStdString();
    EXPECT_EQ(QImage(path).size(), QSize(1920, 1200));
    // Compares every pixel, so a banner or a history row anywhere in the window makes the images
    // differ.
    EXPECT_EQ(QImage(path), QImage(bare)) << "the user's history or watched folder was drawn";
    // Hidden files are listed too, so a lock or position file with a leading dot would be noticed.
    // entryList sorts by name, which fixes the order expected here.
    EXPECT_EQ(QDir(support).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"history.json"_s, u"watched.json"_s}));
    EXPECT_EQ(plumo::test::contents(support + u"/history.json"_s), QByteArray("pas du JSON"));
    EXPECT_EQ(plumo::test::contents(support + u"/watched.json"_s), list);
    EXPECT_FALSE(QFileInfo::exists(home.path() + u"/.config/Plumo/Plumo.conf"_s));
    EXPECT_TRUE(QDir(watched).isEmpty());
}
