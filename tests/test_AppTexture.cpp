#include "AppBackdrop.h"
#include "AppIdentity.h"
#include "AppTexture.h"

#include <QImage>
#include <QPainter>

#include "support/PatternMarks.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vey;

namespace {

QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

int differentPixels(const QImage& image, QRgb from) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) != from;
    }
    return count;
}

}  // namespace

TEST(AppIdentity, PlumoIsRedWithTheMorphTexture) {
    const AppIdentity plumo = AppIdentity::plumo();
    EXPECT_EQ(plumo.name, QStringLiteral("Plumo"));
    EXPECT_EQ(plumo.accent, QColor::fromRgb(194, 16, 63));
    EXPECT_EQ(plumo.accent.alpha(), 255);
    EXPECT_EQ(textureName(plumo.texture), QStringLiteral("morph"));
}

TEST(AppTexture, MorphGridFrom24Every44TurningIntoCircles) {
    const std::vector<MorphShape> shapes = morphShapes(QSizeF(300, 100));
    // Columns 24, 68, …, 288 and rows 24, 68 (112 is outside).
    ASSERT_EQ(shapes.size(), 14u);
    std::vector<qreal> xs;
    for (std::size_t i = 0; i < 7; ++i) xs.push_back(shapes[i].centre.x());
    EXPECT_EQ(xs, (std::vector<qreal>{24, 68, 112, 156, 200, 244, 288}));
    EXPECT_EQ(shapes[7].centre, QPointF(24, 68));
    EXPECT_DOUBLE_EQ(shapes[0].radius, 7 * 24 / 300.0);
    EXPECT_DOUBLE_EQ(shapes[6].radius, 7 * 288 / 300.0);  // nearly a circle
    EXPECT_TRUE(morphShapes(QSizeF(24, 24)).empty());
    EXPECT_EQ(morphShapes(QSizeF(25, 25)).size(), 1u);
    // The path's outline spans exactly the 14-point squares.
    EXPECT_EQ(morphPath(QSizeF(300, 100)).boundingRect(), QRectF(17, 17, 278, 58));
}

TEST(AppTexture, ContinuousCornersFromSquareToCircle) {
    const QRectF box(0, 0, 14, 14);
    const auto shape = [&box](qreal radius) {
        QPainterPath path;
        addContinuousRoundedRect(path, box, radius);
        return path;
    };
    EXPECT_EQ(shape(0).boundingRect(), box);
    EXPECT_TRUE(shape(0).contains(QPointF(0.2, 0.2)));
    // A continuous corner leaves the edge 1.53 r before the vertex: the edge's middle stays.
    const QPainterPath soft = shape(3);
    EXPECT_NEAR(soft.boundingRect().width(), 14, 1e-9);
    EXPECT_TRUE(soft.contains(QPointF(7, 0.05)));
    EXPECT_FALSE(soft.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(soft.contains(QPointF(3, 3)));
    // At half the side it is a circle.
    const QPainterPath round = shape(7);
    EXPECT_FALSE(round.contains(QPointF(1.5, 1.5)));
    EXPECT_TRUE(round.contains(QPointF(7, 0.2)));
    EXPECT_TRUE(round.contains(QPointF(2.5, 2.5)));
}

TEST(AppTexture, StrokesInTheAccentAtAThirdAndNothingWhenTransparencyIsReduced) {
    AppTexture texture(AppIdentity::plumo());
    texture.resize(100, 60);
    texture.setReduceTransparency(false);
    const QImage drawn = render(texture);
    EXPECT_GT(differentPixels(drawn, qRgba(0, 0, 0, 0)), 50);
    // Between the shapes nothing is drawn; on a stroke the accent shows, translucent.
    EXPECT_EQ(drawn.pixel(46, 24), qRgba(0, 0, 0, 0));
    int strongest = 0;
    for (int y = 15; y < 33; ++y) strongest = std::max(strongest, qAlpha(drawn.pixel(17, y)));
    EXPECT_GT(strongest, 20);
    EXPECT_LE(strongest, 0.32 * 255 + 1);

    texture.setReduceTransparency(true);
    EXPECT_EQ(differentPixels(render(texture), qRgba(0, 0, 0, 0)), 0);
}

TEST(AppBackdrop, BackgroundTextureAndTheAccentBandOnTop) {
    AppBackdrop backdrop(AppIdentity::plumo(), QPalette::Base);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Base, Qt::white);
    backdrop.setPalette(palette);
    backdrop.resize(300, 200);
    backdrop.setReduceTransparency(false);
    QImage image = render(backdrop);
    const QRgb accent = QColor::fromRgb(194, 16, 63).rgb();
    for (int y = 0; y < AppBackdrop::bandHeight; ++y) EXPECT_EQ(image.pixel(150, y), accent) << y;
    EXPECT_NE(image.pixel(150, AppBackdrop::bandHeight), accent);
    EXPECT_EQ(image.pixel(46, 150), qRgb(255, 255, 255));
    EXPECT_GT(differentPixels(image.copy(0, 100, 300, 100), qRgb(255, 255, 255)), 50);

    // Reduced transparency: the plain background and the band only.
    backdrop.setReduceTransparency(true);
    image = render(backdrop);
    EXPECT_EQ(
        differentPixels(image.copy(0, AppBackdrop::bandHeight, 300, 192), qRgb(255, 255, 255)), 0);
    EXPECT_EQ(image.pixel(0, 0), accent);

    // The band stays above a screen that paints all of itself.
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(Qt::green));
    backdrop.setContent(content);
    image = render(backdrop);
    EXPECT_EQ(image.pixel(150, 0), accent);
    EXPECT_EQ(image.pixel(150, AppBackdrop::bandHeight - 1), accent);
    EXPECT_EQ(image.pixel(150, 100), QColor(Qt::green).rgb());
}

// The pattern follows the backdrop's size, light and dark: its marks reach every quarter.
TEST(AppBackdrop, ThePatternCoversEverySize) {
    for (const QSize size : {QSize(300, 200), QSize(1000, 820), QSize(1920, 1200)}) {
        for (const QColor ground : {QColor(Qt::white), QColor(0x1e, 0x1e, 0x1e)}) {
            // Made at Qt's default size first, then resized, as a window does.
            AppBackdrop backdrop(AppIdentity::plumo(), QPalette::Base);
            QPalette palette = backdrop.palette();
            palette.setColor(QPalette::Base, ground);
            backdrop.setPalette(palette);
            backdrop.setReduceTransparency(false);
            backdrop.show();
            backdrop.resize(size);
            const QImage image = render(backdrop);
            const std::array<int, 4> marks = plumo::test::patternMarks(image, {}, size);
            for (int q = 0; q < 4; ++q)
                EXPECT_GT(marks[size_t(q)], 0) << size.width() << "x" << size.height() << " "
                                               << ground.name().toStdString() << " quarter " << q;
        }
    }
}

// The pattern is drawn once per size and then copied: after reduced transparency was turned on
// and off and the window grew, it is what a new backdrop draws, and a part drawn alone is that
// part of the whole.
TEST(AppBackdrop, ThePatternDrawnAgainIsTheSameAsANewOne) {
    const auto made = [](QSize size) {
        auto backdrop = std::make_unique<AppBackdrop>(AppIdentity::plumo(), QPalette::Base);
        QPalette palette = backdrop->palette();
        palette.setColor(QPalette::Base, Qt::white);
        backdrop->setPalette(palette);
        backdrop->setReduceTransparency(false);
        backdrop->resize(size);
        return backdrop;
    };
    const QSize size(500, 400);
    const QImage fresh = render(*made(size));
    auto backdrop = made(QSize(200, 150));
    backdrop->setReduceTransparency(true);
    render(*backdrop);
    backdrop->setReduceTransparency(false);
    render(*backdrop);
    backdrop->resize(size);
    EXPECT_EQ(render(*backdrop), fresh);
    const QRect part(130, 90, 70, 50);
    QImage alone(part.size(), QImage::Format_ARGB32);
    alone.fill(Qt::transparent);
    backdrop->render(&alone, QPoint(), QRegion(part));
    EXPECT_EQ(alone, fresh.copy(part));
}
