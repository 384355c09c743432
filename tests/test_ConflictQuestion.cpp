/*
 * Checks the question shown when a batch would write over files that already exist. Each test puts
 * photos and their would-be outputs in a model, builds the question on that model, and calls
 * start() or clicks the convert button, after which the model holds conflicts and the question is
 * visible. The tests then press a button or Escape and look at the model: cancelling leaves the
 * photos waiting, while the other three answers let the batch run to its end. Labels are compared
 * as exact French text, so the tests need a French default locale.
 */
#include "ConflictQuestion.h"
#include "QueuePanel.h"

#include "support/WidgetTesting.h"

#include "base/Language.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// A queue of photos whose WebP outputs already exist.
struct Taken {
    // Writes each photo with a neighbour of the same base name. With a count of 3 the names are
    // photo, photo1 and photo2, so the first is always photo.jpg, the name the one-file title
    // expects.
    explicit Taken(int count) {
        QStringList photos;
        for (int i = 0; i < count; ++i) {
            const QString name =
                i == 0 ? QStringLiteral("photo") : QStringLiteral("photo%1").arg(i);
            photos << m.file(name + QStringLiteral(".jpg"));
            m.file(name + QStringLiteral(".webp"));
        }
        m.model->add(photos);
    }
    test::ModelBox m;
};

}  // namespace

TEST(ConflictQuestion, TitlesForOneNameAndForMany) {
    EXPECT_EQ(conflictTitle({QStringLiteral("/a/photo.webp")}),
              QStringLiteral("« photo.webp » existe déjà"));
    EXPECT_EQ(conflictTitle({QStringLiteral("/a/1.webp"), QStringLiteral("/a/2.webp"),
                             QStringLiteral("/a/3.webp")}),
              QStringLiteral("3 fichiers existent déjà"));
    {
        // A default QLocale copies the current default, so this must be taken before install()
        // changes it. The guard puts it back at the end of this block, even if a check throws,
        // because the loop below expects French again.
        const QLocale before;
        Language::install(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([&before] { Language::install(before); });
        EXPECT_EQ(conflictTitle({QStringLiteral("/a/photo.webp")}),
                  QStringLiteral("“photo.webp” already exists"));
        EXPECT_EQ(conflictTitle({QStringLiteral("/a/1.webp"), QStringLiteral("/a/2.webp")}),
                  QStringLiteral("2 files already exist"));
    }
    // One and three conflicts cover both forms of the title: a single file is named, several are
    // only counted.
    for (const int count : {1, 3}) {
        Taken t(count);
        QWidget window;
        ConflictQuestion question(*t.m.model, &window);
        window.show();
        t.m.model->start();
        ASSERT_EQ(t.m.model->conflicts().size(), count);
        EXPECT_TRUE(question.isVisible());
        EXPECT_EQ(question.titleLabel()->text(), count == 1
                                                     ? QStringLiteral("« photo.webp » existe déjà")
                                                     : QStringLiteral("3 fichiers existent déjà"));
        const QList<QPushButton*> buttons = question.findChildren<QPushButton*>();
        QStringList texts;
        for (QPushButton* b : buttons) texts << b->text();
        // Compares the whole list, so an extra button, a missing one or a changed order fails as
        // well as a wrong label.
        EXPECT_EQ(texts,
                  (QStringList{QStringLiteral("Garder les deux"), QStringLiteral("Remplacer"),
                               QStringLiteral("Passer ces fichiers"), QStringLiteral("Annuler")}));
        question.cancelButton()->click();
    }
}

TEST(ConflictQuestion, CancelConvertsNothingAndLeavesConvertir) {
    Taken t(1);
    QWidget window;
    ConflictQuestion question(*t.m.model, &window);
    // The question and the queue panel share one model and don't know of each other here: the
    // click on one shows the other.
    QueuePanel queue(*t.m.model, Qt::red, &window);
    window.show();
    queue.convertButton()->click();
    ASSERT_TRUE(question.isVisible());
    question.cancelButton()->click();
    EXPECT_FALSE(question.isVisible());
    EXPECT_TRUE(t.m.model->conflicts().isEmpty());
    EXPECT_FALSE(t.m.model->running());
    // The photo must go back to waiting rather than failed, so that the button checked next can
    // start it again.
    EXPECT_TRUE(t.m.model->queue().front().state.is(QueueItem::State::Case::waiting));
    EXPECT_TRUE(queue.convertButton()->isEnabled());
}

TEST(ConflictQuestion, EscapeCancelsToo) {
    Taken t(2);
    QWidget window;
    ConflictQuestion question(*t.m.model, &window);
    window.show();
    t.m.model->start();
    ASSERT_TRUE(question.isVisible());
    QTest::keyClick(&question, Qt::Key_Escape);
    EXPECT_FALSE(question.isVisible());
    EXPECT_TRUE(t.m.model->conflicts().isEmpty());
    // Both photos are still pending, which is what lets the second start() raise the same
    // conflicts.
    EXPECT_EQ(t.m.model->pending().size(), 2);
    // Asked again, it shows again.
    t.m.model->start();
    EXPECT_TRUE(question.isVisible());
}

TEST(ConflictQuestion, EachAnswerRunsTheBatchWithIt) {
    // Pairs a button, held as a pointer to its accessor, with the output expected from it. The
    // same loop body can then press any of the three.
    struct Case {
        QPushButton* (ConflictQuestion::*button)() const;
        QString output;  // what the first photo ends as
    };
    for (const Case& c : {Case{&ConflictQuestion::keepBothButton, QStringLiteral("photo 2.webp")},
                          Case{&ConflictQuestion::replaceButton, QStringLiteral("photo.webp")},
                          Case{&ConflictQuestion::skipButton, QString()}}) {
        test::GatedConverter gate;
        gate.released = 100;
        test::ModelBox m(true, true, &gate);
        m.model->add(QStringList{m.file(QStringLiteral("photo.jpg"))});
        // The output is written after the photo was added, so the conflict has to be found from
        // the disk later than add().
        m.file(QStringLiteral("photo.webp"));
        QWidget window;
        ConflictQuestion question(*m.model, &window);
        window.show();
        m.model->start();
        (question.*c.button)()->click();
        EXPECT_FALSE(question.isVisible());
        // A skipped photo also counts in done(), although its state is a failure carrying
        // skipText(). One condition therefore ends the wait for all three answers.
        ASSERT_TRUE(test::waitFor([&] { return !m.model->running() && m.model->done() == 1; }));
        const QueueItem& item = m.model->queue().front();
        if (c.output.isEmpty()) {
            EXPECT_EQ(item.state, QueueItem::State::failed(skipText()));
        } else {
            ASSERT_TRUE(item.state.is(QueueItem::State::Case::done));
            // The slash makes the whole file name count: "photo 2.webp" can't pass for
            // "photo.webp", nor can a longer name with the same ending.
            EXPECT_TRUE(item.state.output().endsWith(QStringLiteral("/") + c.output))
                << item.state.output().toStdString();
        }
    }
}
