#include "Appearance.h"
#include "DropZone.h"
#include "Greeting.h"
#include "Panel.h"
#include "ConflictQuestion.h"

#include "Contrast.h"
#include "HomeView.h"
#include "MessageBanner.h"
#include "QueueListModel.h"
#include "QueuePanel.h"
#include "RootView.h"
#include "SegmentedPicker.h"
#include "SettingsPanel.h"

#include "AppBackdrop.h"

#include "support/ImageFixtures.h"
#include "support/PatternMarks.h"
#include "support/WidgetTesting.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

using namespace plumo;

namespace {

MessageBanner* bannerOf(RootView& view) { return view.findChild<MessageBanner*>(); }

QListView* sidebarOf(RootView& view) {
    for (QListView* list : view.findChildren<QListView*>())
        if (list->accessibleName() == QStringLiteral("Écrans")) return list;
    return nullptr;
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
    // As the accessibility bus selects a row: a selection, the current row left as it was.
    for (const int row : {2, 0, 1}) {
        sidebar->selectionModel()->select(sidebar->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(m.model->screen(), allScreens.at(row));
        EXPECT_EQ(sidebar->currentIndex().row(), row);
    }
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

TEST(RootView, TabGoesDownTheScreenAndEveryStopHasAName) {
    test::ModelBox m(false, false);
    RootView view(*m.model);
    view.resize(1000, 820);
    view.show();
    m.model->add(QStringList{m.file(QStringLiteral("photo.jpg"))});
    m.model->setMessage(Tools::noWebP());
    QApplication::processEvents();
    QStringList names;
    int lastY = -1;
    bool inDetail = false;
    QWidget* start = sidebarOf(view);
    ASSERT_NE(start, nullptr);
    QWidget* w = start;
    do {
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            view.isAncestorOf(w)) {
            QString name = w->accessibleName();
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty()) name = b->text();
            EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className();
            names << name;
            // The sidebar first, then the detail column from top to bottom (a row's stops may
            // differ by a pixel or two).
            const QPoint at = w->mapTo(&view, QPoint(0, 0));
            const bool detail = at.x() >= 180;
            EXPECT_TRUE(detail || !inDetail) << name.toStdString();
            if (detail && !inDetail) lastY = -1;
            inDetail = inDetail || detail;
            EXPECT_GE(at.y(), lastY - 4) << name.toStdString();
            lastY = at.y();
        }
        w = w->nextInFocusChain();
    } while (w != start && names.size() < 200);
    const auto at = [&names](const QString& n) { return names.indexOf(n); };
    EXPECT_LT(at(QStringLiteral("Ajouter des fichiers…")), at(QStringLiteral("Préréglage")));
    EXPECT_LT(at(QStringLiteral("Préréglage")), at(QStringLiteral("Images")));
    EXPECT_LT(at(QStringLiteral("Images")), at(QStringLiteral("AVIF")));
    EXPECT_LT(at(QStringLiteral("AVIF")), at(QStringLiteral("Qualité")));
    EXPECT_LT(at(QStringLiteral("Qualité")),
              at(QStringLiteral("Infos de la photo (EXIF, IPTC, XMP)")));
    EXPECT_LT(at(QStringLiteral("Choisir un dossier…")), at(QStringLiteral("Fichiers")));
    EXPECT_LT(at(QStringLiteral("Fichiers")), at(QStringLiteral("Convertir")));
    EXPECT_GE(at(QStringLiteral("Ajouter des fichiers…")), 0);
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
        ASSERT_FALSE(test::keepSnapshot(view, QStringLiteral("empty") + look).isNull());

        m.model->add(QStringList{
            m.file(QStringLiteral("vacances-à-la-plage-avec-un-nom-très-long-2026.jpg")),
            m.file(QStringLiteral("fail-portrait.png")), m.file(QStringLiteral("concert.mov")),
            m.file(QStringLiteral("chanson.flac"))});
        m.model->setKind(MediaKind::image);
        ASSERT_FALSE(test::keepSnapshot(view, QStringLiteral("queue-waiting") + look).isNull());
        m.model->start();
        ASSERT_TRUE(m.model->running());
        gate.released = 1;
        ASSERT_TRUE(test::waitFor([&] { return m.model->done() == 1; }));
        view.home()->ensureWidgetVisible(view.home()->queuePanel());
        ASSERT_FALSE(test::keepSnapshot(view, QStringLiteral("queue-running") + look).isNull());
        gate.released = 100;
        ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
        EXPECT_TRUE(view.home()->summary()->isVisible());
        ASSERT_FALSE(test::keepSnapshot(view, QStringLiteral("batch-failed") + look).isNull());

        // The photo info of a camera's photo, as its row's button opens it.
        const QString camera = test::cameraPhoto(m.box.path(QStringLiteral("appareil.jpg")));
        m.model->add(QStringList{camera});
        QueuePanel* queue = view.home()->queuePanel();
        queue->showInfo(queue->rows()->index(queue->rows()->rowCount() - 1));
        ASSERT_NE(queue->infoPopover(), nullptr);
        ASSERT_FALSE(test::keepSnapshot(*queue->infoPopover(), QStringLiteral("photo-info") + look)
                         .isNull());
        queue->infoPopover()->close();

        view.home()->verticalScrollBar()->setValue(0);
        for (const MediaKind kind : {MediaKind::image, MediaKind::video, MediaKind::audio}) {
            m.model->setKind(kind);
            ASSERT_FALSE(
                test::keepSnapshot(view, QStringLiteral("settings-") + rawValue(kind) + look)
                    .isNull());
        }
        ConversionSettings gif = m.model->settings();
        gif.video.format = VideoFormat::gif;
        m.model->setSettings(gif);
        m.model->setKind(MediaKind::video);
        ASSERT_FALSE(test::keepSnapshot(view, QStringLiteral("settings-gif") + look).isNull());
        test::ModelBox bare(false, false);
        RootView without(*bare.model);
        without.resize(1000, 820);
        without.show();
        bare.model->setMessage(Tools::noFFmpeg());
        bare.model->setKind(MediaKind::video);
        test::keepSnapshot(without, QStringLiteral("without-tools-video") + look);
        bare.model->setKind(MediaKind::image);
        test::keepSnapshot(without, QStringLiteral("without-tools-image") + look);
    }
    vey::Appearance::apply(false);
}

namespace {

// Each of `screens` on a view of the model, light and dark, at the default snapshot's size and a
// large screen's: `check` gets the view's picture, the screen's backdrop (translucency on) and
// where the backdrop is in the picture. The light look is put back after.
void onEveryBackdrop(
    Model& model, std::span<const Screen> screens,
    const std::function<void(const QImage&, vey::AppBackdrop&, QPoint origin)>& check) {
    for (const bool dark : {false, true}) {
        vey::Appearance::apply(dark);
        for (const QSize size : {QSize(1000, 820), QSize(1920, 1200)}) {
            RootView view(model);
            view.setPalette(vey::Appearance::palette(dark));
            view.resize(size);
            view.show();
            for (const Screen screen : screens) {
                SCOPED_TRACE(rawValue(screen).toStdString() + " " + std::to_string(size.width()) +
                             "x" + std::to_string(size.height()) + (dark ? " dark" : " light"));
                model.setScreen(screen);
                QApplication::processEvents();
                auto* page = view.findChild<vey::AppBackdrop*>(QStringLiteral("screen-") +
                                                               rawValue(screen));
                ASSERT_NE(page, nullptr);
                ASSERT_TRUE(page->isVisible());
                page->setReduceTransparency(false);
                check(view.grab().toImage(), *page, page->mapTo(&view, QPoint(0, 0)));
            }
        }
    }
    vey::Appearance::apply(false);
}

}  // namespace

// Every screen's backdrop, at the default snapshot's size and a large screen's, light and dark:
// the pattern shows in each quarter of the screen area. (Smaller, the presets' panels cover a
// whole quarter; test_AppTexture checks the backdrop alone there.)
TEST(RootView, ThePatternCoversEveryScreenAtEverySize) {
    test::ModelBox m;
    onEveryBackdrop(
        *m.model, allScreens, [](const QImage& image, vey::AppBackdrop& page, QPoint origin) {
            const std::array<int, 4> marks = test::patternMarks(image, origin, page.size());
            for (int q = 0; q < 4; ++q) EXPECT_GT(marks[size_t(q)], 0) << "quarter " << q;
        });
}

namespace {

// The visible widgets of the view that stick out of it on the left or the right (vertical
// overflow is the screens' scrolling).
QStringList outsideSideways(QWidget& view) {
    QStringList outside;
    for (QWidget* w : view.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&view) || w->isWindow()) continue;
        const QRect r(w->mapTo(&view, QPoint(0, 0)), w->size());
        if (r.left() < 0 || r.right() > view.width())
            outside << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                           w->accessibleName();
    }
    return outside;
}

}  // namespace

// At the default and a large size: the content column grows to its reading width and centres
// beyond it, nothing sticks out sideways, and a long history fills the screen down to its
// padding while a short one ends with its rows.
TEST(RootView, TheLayoutFollowsTheWindow) {
    test::ModelBox m;
    HistoryList history;
    for (int i = 0; i < 120; ++i) {
        HistoryEntry entry(m.file(QStringLiteral("p%1.jpg").arg(i)), m.file(QStringLiteral("p%1.webp").arg(i)),
                           OutputFormat::webp, 1000);
        entry.bytesOut = 400;
        history.push_back(entry);
    }
    m.model->setHistory(history);
    for (const QSize size : {QSize(1000, 820), QSize(1920, 1200)}) {
        RootView view(*m.model);
        view.resize(size);
        view.show();
        for (const Screen screen : allScreens) {
            m.model->setScreen(screen);
            QApplication::processEvents();
            EXPECT_TRUE(outsideSideways(view).isEmpty())
                << rawValue(screen).toStdString() << " " << size.width() << ": "
                << outsideSideways(view).join(QStringLiteral(", ")).toStdString();
        }
        // The conversion screen's column: 960 at most, as much room on either side.
        m.model->setScreen(Screen::convertir);
        QApplication::processEvents();
        QWidget* column = view.home()->dropZone()->parentWidget();
        const QRect c(column->mapTo(view.home()->viewport(), QPoint(0, 0)), column->size());
        const int viewport = view.home()->viewport()->width();
        EXPECT_LE(c.width(), HomeView::maxWidth);
        if (viewport > HomeView::maxWidth + 56) {
            EXPECT_EQ(c.width(), HomeView::maxWidth);
            EXPECT_LE(std::abs(c.left() - (viewport - c.right() - 1)), 2) << size.width();
        }
        // The long history's list reaches the bottom of the window, less the padding.
        m.model->setScreen(Screen::historique);
        QApplication::processEvents();
        auto* list = view.findChild<QListView*>(QStringLiteral("historyList"));
        ASSERT_NE(list, nullptr);
        const QRect l(list->mapTo(&view, QPoint(0, 0)), list->size());
        EXPECT_GE(l.bottom(), view.height() - 40) << size.width();
        EXPECT_LE(l.bottom(), view.height());
    }
    // A short history: the panel ends under its last row.
    m.model->setHistory(HistoryList(history.begin(), history.begin() + 2));
    RootView view(*m.model);
    view.resize(1000, 820);
    view.show();
    m.model->setScreen(Screen::historique);
    QApplication::processEvents();
    auto* list = view.findChild<QListView*>(QStringLiteral("historyList"));
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->height(), list->sizeHintForRow(0) + list->sizeHintForRow(1) + 2 * list->frameWidth());
    EXPECT_LT(list->mapTo(&view, QPoint(0, list->height())).y(), 400);
}

// The pattern never runs through text: no mark's shape touches the text of a label or of the
// greeting that sits on a screen's ground (outside the panels and the drop zone).
TEST(RootView, NoTextOnTheGroundCrossesAPatternMark) {
    test::ModelBox m;
    m.model->add(QStringList{m.file(QStringLiteral("photo.jpg"))});
    HistoryList failed{HistoryEntry(m.file(QStringLiteral("x.jpg")), std::nullopt, OutputFormat::webp, 10)};
    failed.front().error = QStringLiteral("Le fichier est illisible.");
    m.model->setLastBatch(failed);
    const std::array screens{Screen::convertir, Screen::historique, Screen::prereglages};
    onEveryBackdrop(
        *m.model, screens, [](const QImage& image, vey::AppBackdrop& page, QPoint origin) {
            const QList<QPoint> marks = test::markCentres(image, origin, page.size());
            ASSERT_FALSE(marks.isEmpty());
            int texts = 0;
            for (QWidget* w : page.findChildren<QWidget*>()) {
                const bool text =
                    qobject_cast<Greeting*>(w) ||
                    (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->text().isEmpty());
                if (!text || !w->isVisible()) continue;
                bool held = false;
                for (QWidget* a = w->parentWidget(); a && a != &page; a = a->parentWidget())
                    held = held || qobject_cast<Panel*>(a) || qobject_cast<DropZone*>(a);
                if (held) continue;
                const QRect box =
                    vey::AppBackdrop::textBox(*w).translated(w->mapTo(&page, QPoint(0, 0)));
                if (!page.rect().intersects(box)) continue;
                ++texts;
                for (const QPoint& c : marks)
                    EXPECT_FALSE(box.intersects(QRect(c - QPoint(7, 7), QSize(15, 15))))
                        << w->metaObject()->className() << " «" << w->accessibleName().toStdString()
                        << "» at " << c.x() << "," << c.y();
            }
            EXPECT_GT(texts, 0);
        });
}

namespace {

// The ink and ground of a button's text as its palette says after its style sheet was applied:
// a checked segment takes the highlight's.
std::pair<QColor, QColor> buttonColours(QAbstractButton& b) {
    b.ensurePolished();
    const QPalette p = b.palette();
    if (b.isCheckable() && b.isChecked() && qobject_cast<QToolButton*>(&b))
        return {p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)};
    if (auto* tool = qobject_cast<QToolButton*>(&b); tool && tool->autoRaise())
        return {p.color(QPalette::ButtonText), p.color(QPalette::Window)};
    return {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
}

}  // namespace

// Every enabled button's text reads at 4.5 : 1 at least, on every screen and in the conflict
// question, light and dark; so do the secondary and link colours on the screens and panels.
TEST(RootView, EveryButtonTextReadsInBothLooks) {
    test::ModelBox m;
    m.model->add(QStringList{m.file(QStringLiteral("photo.jpg"))});
    for (const bool dark : {false, true}) {
        vey::Appearance::apply(dark);
        const QPalette p = vey::Appearance::palette(dark);
        for (const QPalette::ColorRole ground : {QPalette::Base, QPalette::AlternateBase, QPalette::Window}) {
            EXPECT_GE(vey::Contrast::ratio(p.color(QPalette::PlaceholderText), p.color(ground)), 4.5)
                << dark << " " << int(ground);
            EXPECT_GE(vey::Contrast::ratio(p.color(QPalette::Link), p.color(ground)), 4.5);
            EXPECT_GE(vey::Contrast::ratio(p.color(QPalette::Text), p.color(ground)), 4.5);
        }
        RootView view(*m.model);
        view.setPalette(p);
        view.resize(1000, 820);
        view.show();
        for (const Screen screen : allScreens) {
            m.model->setScreen(screen);
            QApplication::processEvents();
            for (QAbstractButton* b : view.findChildren<QAbstractButton*>()) {
                if (!b->isVisible() || !b->isEnabled() || b->text().isEmpty()) continue;
                const auto [ink, ground] = buttonColours(*b);
                EXPECT_GE(vey::Contrast::ratio(ink, ground), 4.5)
                    << (dark ? "dark " : "light ") << b->text().toStdString() << " "
                    << ink.name().toStdString() << " on " << ground.name().toStdString();
            }
        }
        ConflictQuestion question(*m.model, &view);
        question.setPalette(p);
        question.show();
        for (QAbstractButton* b : question.findChildren<QAbstractButton*>()) {
            const auto [ink, ground] = buttonColours(*b);
            EXPECT_GE(vey::Contrast::ratio(ink, ground), 4.5)
                << (dark ? "dark " : "light ") << b->text().toStdString() << " "
                << ink.name().toStdString() << " on " << ground.name().toStdString();
        }
        // "Remplacer" stays a red.
        const QColor red = question.replaceButton()->palette().color(QPalette::ButtonText);
        EXPECT_GT(red.red(), red.green() + 60) << red.name().toStdString();
    }
    vey::Appearance::apply(false);
}
