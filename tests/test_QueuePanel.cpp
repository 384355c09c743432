#include "QueueListModel.h"
#include "QueuePanel.h"

#include "support/WidgetTesting.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

using Case = QueueItem::State::Case;

int countIn(const Model& model, Case c) {
    int n = 0;
    for (const QueueItem& item : model.queue()) n += item.state.is(c) ? 1 : 0;
    return n;
}

}  // namespace

TEST(QueuePanel, TheTitleCountsTheFilesAndConvertirWantsAWaitingOne) {
    test::ModelBox m;
    QueuePanel panel(*m.model, Qt::red);
    panel.show();
    EXPECT_EQ(panel.title(), QStringLiteral("Fichiers (0)"));
    EXPECT_FALSE(panel.convertButton()->isEnabled());
    m.model->add(QStringList{m.file(QStringLiteral("a.jpg")), m.file(QStringLiteral("b.mov"))});
    EXPECT_EQ(panel.title(), QStringLiteral("Fichiers (2)"));
    EXPECT_EQ(panel.rows()->rowCount(), 2);
    EXPECT_TRUE(panel.convertButton()->isEnabled());
    EXPECT_TRUE(panel.clearButton()->isVisible());
    EXPECT_FALSE(panel.progress()->isVisible());
    EXPECT_FALSE(panel.stopButton()->isVisible());
    // The list is as tall as its rows: the screen scrolls, not the list.
    EXPECT_GE(panel.list()->sizeHint().height(), 2 * 18);
    panel.clearButton()->click();
    EXPECT_EQ(panel.title(), QStringLiteral("Fichiers (0)"));
    EXPECT_FALSE(panel.convertButton()->isEnabled());
}

TEST(QueuePanel, WhileABatchRunsItShowsProgressAndArreterStopsIt) {
    test::GatedConverter gate;
    test::ModelBox m(true, true, &gate);
    QueuePanel panel(*m.model, Qt::red);
    panel.show();
    QStringList clips;
    for (int i = 0; i < 5; ++i) clips << m.file(QStringLiteral("clip%1.mov").arg(i));
    m.model->add(clips);
    panel.convertButton()->click();
    ASSERT_TRUE(m.model->running());
    EXPECT_EQ(countIn(*m.model, Case::working), 5);
    EXPECT_TRUE(panel.progress()->isVisible());
    EXPECT_TRUE(panel.stopButton()->isVisible());
    EXPECT_FALSE(panel.clearButton()->isVisible());
    EXPECT_FALSE(panel.convertButton()->isEnabled());
    EXPECT_TRUE(test::waitFor([&] { return panel.count()->text() == QStringLiteral("0 / 5"); }));
    gate.released = 1;
    // The count catches up within a tenth of a second.
    ASSERT_TRUE(test::waitFor([&] { return panel.count()->text() == QStringLiteral("1 / 5"); }));
    EXPECT_EQ(panel.progress()->value(), 1);
    EXPECT_EQ(panel.progress()->maximum(), 5);
    // "Vider la liste" is gone while the batch runs.
    panel.stopButton()->click();
    EXPECT_FALSE(panel.stopButton()->isEnabled());
    gate.released = 100;
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    EXPECT_FALSE(panel.stopButton()->isVisible());
    EXPECT_TRUE(panel.clearButton()->isVisible());
    // What was not converted waits for the next batch.
    EXPECT_GE(countIn(*m.model, Case::done), 1);
    EXPECT_GE(countIn(*m.model, Case::waiting), 1);
    EXPECT_EQ(countIn(*m.model, Case::working), 0);
    EXPECT_TRUE(panel.convertButton()->isEnabled());
}

TEST(QueuePanel, TheBarMeasuresThisBatchNotFilesConvertedBefore) {
    test::GatedConverter gate;
    gate.released = 100;
    test::ModelBox m(true, true, &gate);
    QueuePanel panel(*m.model, Qt::red);
    m.model->add(QStringList{m.file(QStringLiteral("a.jpg")), m.file(QStringLiteral("b.jpg"))});
    m.model->start();
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    gate.released = 0;
    gate.started = 0;
    m.model->add(QStringList{m.file(QStringLiteral("c.jpg"))});
    m.model->start();
    ASSERT_TRUE(m.model->running());
    EXPECT_TRUE(test::waitFor([&] { return panel.count()->text() == QStringLiteral("0 / 1"); }));
    gate.released = 100;
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
}

TEST(QueuePanel, CtrlReturnConverts) {
    test::GatedConverter gate;
    gate.released = 100;
    test::ModelBox m(true, true, &gate);
    QWidget window;
    auto* panel = new QueuePanel(*m.model, Qt::red, &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    m.model->add(QStringList{m.file(QStringLiteral("a.jpg"))});
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(m.model->running() || m.model->done() == 1);
    ASSERT_TRUE(test::waitFor([&] { return !m.model->running(); }));
    EXPECT_EQ(m.model->done(), 1);
    EXPECT_FALSE(panel->convertButton()->isEnabled());
}

TEST(QueuePanel, ReturnOnAPhotoOpensItsInfoAndEscapeClosesIt) {
    test::ModelBox m;
    QWidget window;
    auto* panel = new QueuePanel(*m.model, Qt::red, &window);
    window.show();
    m.model->add(
        QStringList{m.file(QStringLiteral("son.flac")), m.file(QStringLiteral("photo.jpg"))});
    QListView* list = panel->list();
    list->setFocus();
    list->setCurrentIndex(panel->rows()->index(0));
    Q_EMIT list->activated(panel->rows()->index(0));
    EXPECT_EQ(panel->infoPopover(), nullptr);
    list->setCurrentIndex(panel->rows()->index(1));
    Q_EMIT list->activated(panel->rows()->index(1));
    QWidget* popover = panel->infoPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_TRUE(test::waitFor([&] { return panel->infoPopover() == nullptr; }, 2000));
}
