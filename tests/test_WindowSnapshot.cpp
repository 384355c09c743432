#include "WindowSnapshot.h"

#include "support/PlumoProcess.h"
#include "support/TempHome.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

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
    const QRect screen(400, 300, 200, 200);
    EXPECT_GT(lightness(lightImage, screen), 0.8);
    EXPECT_LT(lightness(darkImage, screen), 0.3);
}

TEST(WindowSnapshot, AFileThatCannotBeWrittenFailsWithAReason) {
    plumo::test::TempHome home;
    plumo::test::Sandbox box;
    QByteArray err;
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
    std::optional<QString> error = u"pas encore"_s;
    QEventLoop loop;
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
