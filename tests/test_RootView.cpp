#include "Appearance.h"
#include "HomeView.h"
#include "MessageBanner.h"
#include "QueuePanel.h"
#include "RootView.h"
#include "SegmentedPicker.h"
#include "SettingsPanel.h"

#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

MessageBanner* bannerOf(RootView& view) { return view.findChild<MessageBanner*>(); }

QListView* sidebarOf(RootView& view) {
    for (QListView* list : view.findChildren<QListView*>())
        if (list->accessibleName() == QStringLiteral("Écrans")) return list;
    return nullptr;
}

// Saves what the window looks like when PLUMO_SNAPSHOT_DIR names a folder (for people to look
// at; never compared).
void keepSnapshot(QWidget& view, const QString& name) {
    const QString dir = qEnvironmentVariable("PLUMO_SNAPSHOT_DIR");
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
    }
}

}  // namespace

TEST(RootView, TheSidebarFollowsTheScreenBothWays) {
    test::ModelBox m;
    RootView view(*m.model);
    EXPECT_EQ(view.minimumSize(), QSize(860, 560));
    QListView* sidebar = sidebarOf(view);
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->currentIndex().row(), 0);
    m.model->setScreen(Screen::historique);
    EXPECT_EQ(sidebar->currentIndex().row(), 2);
    sidebar->setCurrentIndex(sidebar->model()->index(1, 0));
    EXPECT_EQ(m.model->screen(), Screen::prereglages);
    // No screen shows the conversion screen.
    m.model->setScreen(std::nullopt);
    EXPECT_TRUE(view.home()->isVisibleTo(&view));
}

TEST(RootView, TheBannerShowsTheMessageAndAClickRemovesIt) {
    test::ModelBox m;
    RootView view(*m.model);
    view.show();
    MessageBanner* banner = bannerOf(view);
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    m.model->setMessage(QStringLiteral("Seuls les images, les vidéos et les sons sont pris."));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(banner->text().contains(QStringLiteral("Comment l’installer")));
    // A new message replaces it; one about a missing tool links to its install page.
    m.model->setMessage(Tools::noFFmpeg());
    EXPECT_TRUE(banner->text().contains(QStringLiteral("Comment l’installer")));
    EXPECT_TRUE(banner->text().contains(Tools::ffmpegHelp().toHtmlEscaped()));
    EXPECT_EQ(banner->accessibleName(), Tools::noFFmpeg());
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(m.model->message(), std::nullopt);
    EXPECT_FALSE(banner->isVisible());
    // The keyboard dismisses it too.
    m.model->setMessage(QStringLiteral("Un message"));
    QTest::keyClick(banner, Qt::Key_Escape);
    EXPECT_EQ(m.model->message(), std::nullopt);
}

// The window in the states people see most, light and dark. With PLUMO_SNAPSHOT_DIR set, the
// pictures are kept there.
TEST(RootView, SnapshotsOfTheConversionScreen) {
    for (const bool dark : {false, true}) {
        vey::Appearance::apply(dark);
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        test::GatedConverter gate;
        test::ModelBox m(true, true, &gate);
        RootView view(*m.model);
        view.resize(1000, 820);
        view.show();
        keepSnapshot(view, QStringLiteral("empty") + look);

        m.model->add(QStringList{
            m.file(QStringLiteral("vacances-à-la-plage-avec-un-nom-très-long-2026.jpg")),
            m.file(QStringLiteral("fail-portrait.png")), m.file(QStringLiteral("concert.mov")),
            m.file(QStringLiteral("chanson.flac"))});
        m.model->setKind(MediaKind::image);
        keepSnapshot(view, QStringLiteral("queue-waiting") + look);
        m.model->start();
        ASSERT_TRUE(m.model->running());
        gate.released = 1;
        ASSERT_TRUE(test::waitFor([&] { return m.model->done() == 1; }));
        view.home()->ensureWidgetVisible(view.home()->queuePanel());
        keepSnapshot(view, QStringLiteral("queue-running") + look);
        gate.released = 100;
        ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
        EXPECT_TRUE(view.home()->summary()->isVisible());
        keepSnapshot(view, QStringLiteral("batch-failed") + look);

        view.home()->verticalScrollBar()->setValue(0);
        for (const MediaKind kind : {MediaKind::image, MediaKind::video, MediaKind::audio}) {
            m.model->setKind(kind);
            keepSnapshot(view, QStringLiteral("settings-") + rawValue(kind) + look);
        }
        ConversionSettings gif = m.model->settings();
        gif.video.format = VideoFormat::gif;
        m.model->setSettings(gif);
        m.model->setKind(MediaKind::video);
        keepSnapshot(view, QStringLiteral("settings-gif") + look);
        test::ModelBox bare(false, false);
        RootView without(*bare.model);
        without.resize(1000, 820);
        without.show();
        bare.model->setMessage(Tools::noFFmpeg());
        bare.model->setKind(MediaKind::video);
        keepSnapshot(without, QStringLiteral("without-tools-video") + look);
        bare.model->setKind(MediaKind::image);
        keepSnapshot(without, QStringLiteral("without-tools-image") + look);
    }
    vey::Appearance::apply(false);
}
