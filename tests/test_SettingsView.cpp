/*
 * Drives a SettingsView over a real model and checks that widgets, model and stored data stay in
 * step. The tests act as a person would, by clicking a button or emitting a picker's chosen
 * signal, then read the result from the model, the defaults or the JSON on disk. The model, the
 * sandbox, the scripted folder panels and the tool paths come from the ModelFixture base. An
 * answer for a folder panel has to be queued before the action that opens the panel, and tool
 * paths are set before make() when the first state matters.
 */
#include "SettingsView.h"

#include "MissingTool.h"
#include "Model.h"
#include "PopupPicker.h"

#include "Appearance.h"

#include "support/ImageFixtures.h"
#include "support/ModelFixture.h"

#include "base/Tools.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

class SettingsViewTest : public test::ModelFixture {
protected:
    // Creates the directory as well as naming it, so that the panel's answer is a folder that
    // exists. mkpath also succeeds when the folder is already there.
    QString folder(const QString& name) {
        const QString path = box.path(name);
        QDir().mkpath(path);
        return path;
    }

    // Reads the store directly instead of asking the model, which proves that a change was really
    // written. A missing file and one that holds no array both give an empty array, so a size of 0
    // says only that no folder is stored.
    QJsonArray watchedOnDisk() {
        QFile file(support + QStringLiteral("/watched.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
};

}  // namespace

TEST_F(SettingsViewTest, TheDestinationFollowsTheOutputFolder) {
    auto model = make();
    SettingsView view(*model);
    EXPECT_EQ(view.destination()->labels(), (QStringList{QStringLiteral("À côté de l’original"),
                                                         QStringLiteral("Dans un dossier…")}));
    // The picker's data is 0 for beside the original and 1 for a chosen folder, the same numbers
    // that the chosen signal carries below.
    EXPECT_EQ(view.destination()->current().toInt(), 0);

    // Cancelling the folder panel leaves "À côté de l’original" selected.
    view.destination()->setCurrentIndex(1);
    // Moving the index does not stand in for a person's choice, so the signal is emitted by hand.
    // No answer has been queued in panels, which plays the part of a cancelled folder panel.
    Q_EMIT view.destination()->chosen(1);
    EXPECT_EQ(model->outputFolder(), std::nullopt);
    EXPECT_EQ(view.destination()->current().toInt(), 0);

    const QString exports = folder(QStringLiteral("Exports"));
    // Queued before the signal, because the panel takes its answer while chosen(1) is being
    // handled.
    panels.openAnswers.push_back(QStringList{exports});
    Q_EMIT view.destination()->chosen(1);
    EXPECT_EQ(model->outputFolder(), exports);
    EXPECT_EQ(view.destination()->labels().at(1), QStringLiteral("Dans « Exports »"));
    EXPECT_EQ(view.destination()->current().toInt(), 1);
    // The last recorded request shows how the panel was opened: with its own button text, and for
    // directories rather than files.
    EXPECT_EQ(panels.opened.back().prompt, QStringLiteral("Choisir"));
    EXPECT_TRUE(panels.opened.back().directories);

    // Going back to 0 must also drop the folder's name from the second label, or the picker would
    // go on offering a folder the model has forgotten.
    Q_EMIT view.destination()->chosen(0);
    EXPECT_EQ(model->outputFolder(), std::nullopt);
    EXPECT_EQ(view.destination()->labels().at(1), QStringLiteral("Dans un dossier…"));
}

TEST_F(SettingsViewTest, KeptDatesAreASettingThatOutputsFollow) {
    const QString photo = test::save(test::gradient(64, 48), box.path(QStringLiteral("old.jpg")));
    // The first entry is the access time, left alone by UTIME_OMIT; the second is the modification
    // time, which the output is expected to carry over.
    const struct timespec old[2] = {{0, UTIME_OMIT}, {946684800, 0}};  // 2000-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), old, 0), 0);
    {
        // The inner block destroys the first view and model before the second model is made, so
        // the value checked at the end can come only from what was stored.
        auto model = make();
        SettingsView view(*model);
        EXPECT_FALSE(view.keepDates()->isChecked());
        view.keepDates()->setChecked(true);
        EXPECT_TRUE(model->keepDates());
        EXPECT_TRUE(defaults->value(QStringLiteral("keepDates")).toBool());
        model->add(QStringList{photo});
        model->start();
        // The conversion runs asynchronously, so the batch is read only once it has finished. The
        // ASSERT lines that follow guard front() on an empty batch and the dereference of a
        // missing output.
        ASSERT_TRUE(finishes(*model));
        ASSERT_EQ(model->lastBatch().size(), 1U);
        ASSERT_TRUE(model->lastBatch().front().output.has_value())
            << model->lastBatch().front().error.value_or(QString()).toStdString();
        EXPECT_EQ(QFileInfo(*model->lastBatch().front().output).lastModified().toSecsSinceEpoch(),
                  946684800);
    }
    // Read back at the next start.
    auto again = make();
    EXPECT_TRUE(again->keepDates());
}

TEST_F(SettingsViewTest, WatchedFoldersAreAddedRepresetAndRemovedWithTheStoreFollowing) {
    auto model = make();
    SettingsView view(*model);
    EXPECT_EQ(view.folderRowCount(), 0);
    const QString inbox = folder(QStringLiteral("Arrivées"));
    panels.openAnswers.push_back(QStringList{inbox});
    view.addFolderButton()->click();
    ASSERT_EQ(model->watched().size(), 1U);
    // Copied by value, so that the id and the first preset remain usable after the model changes
    // or empties its list.
    const WatchedFolder added = model->watched().front();
    // Rows are looked up by the folder's id written without braces; the same form has to be used
    // in each lookup.
    QWidget* row = view.folderRow(added.id.toString(QUuid::WithoutBraces));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("name"))->text(), QStringLiteral("Arrivées"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("name"))->toolTip(), inbox);
    ASSERT_EQ(watchedOnDisk().size(), 1);

    auto* picker = row->findChild<PopupPicker*>(QStringLiteral("preset"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->current().toString(), added.presetID);
    // The picker's data is the preset's id, not its title. One signal has to change both the model
    // and the file on disk.
    Q_EMIT picker->chosen(QStringLiteral("web-jpeg"));
    EXPECT_EQ(model->watched().front().presetID, QStringLiteral("web-jpeg"));
    EXPECT_EQ(watchedOnDisk().at(0).toObject().value(QStringLiteral("presetID")).toString(),
              QStringLiteral("web-jpeg"));

    // The row is looked up again instead of reusing the earlier pointer, so the test does not
    // depend on the widget outliving the preset change.
    row = view.folderRow(added.id.toString(QUuid::WithoutBraces));
    auto* remove = row->findChild<QToolButton*>(QStringLiteral("remove"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Ne plus surveiller"));
    remove->click();
    EXPECT_TRUE(model->watched().empty());
    EXPECT_EQ(watchedOnDisk().size(), 0);
    // The model and the store are checked at once, but the row may leave the view later, so events
    // are run until it has gone. A timeout is reported by the check that follows.
    test::waitUntil([&] { return view.folderRowCount() == 0; });
    EXPECT_EQ(view.folderRowCount(), 0);
}

TEST_F(SettingsViewTest, AFolderWhosePresetIsGoneShowsNoChoiceUntilOneIsPicked) {
    auto model = make();
    model->saveCurrent(QStringLiteral("Éphémère"));
    const QString mine = model->userPresets().front().id;
    panels.openAnswers.push_back(QStringList{folder(QStringLiteral("In"))});
    model->addWatchedFolder();
    // The folder is given the user preset first, then the preset is deleted, and only then is the
    // view built. The picker therefore has to cope with a missing preset from its very first
    // display.
    model->setPreset(mine, model->watched().front());
    model->deletePreset(model->userPresets().front());
    SettingsView view(*model);
    auto* picker = view.folderRow(model->watched().front().id.toString(QUuid::WithoutBraces))
                       ->findChild<PopupPicker*>(QStringLiteral("preset"));
    // An invalid QVariant means that nothing is selected; the picker must not present some other
    // preset as if the folder used it.
    EXPECT_FALSE(picker->current().isValid());
    Q_EMIT picker->chosen(QStringLiteral("avif"));
    EXPECT_EQ(model->watched().front().presetID, QStringLiteral("avif"));
}

TEST_F(SettingsViewTest, TheToolsSectionFollowsWhatIsFound) {
    // Emptied before make(), so the model finds neither tool when it starts.
    tools = {};
    auto model = make();
    SettingsView view(*model);
    // isVisible() is false for a child of a window that was never shown, so the notices can be
    // tested only after show().
    view.show();
    EXPECT_EQ(view.webpState()->text(), QStringLiteral("à installer"));
    EXPECT_EQ(view.ffmpegState()->text(), QStringLiteral("à installer"));
    EXPECT_TRUE(view.webpNotice()->isVisible());
    EXPECT_TRUE(view.ffmpegNotice()->isVisible());
    EXPECT_EQ(view.webpNotice()->message(), Tools::noWebP());
    EXPECT_EQ(view.ffmpegNotice()->message(), Tools::noFFmpeg());

    tools = {QStringLiteral("/usr/bin/cwebp"), QStringLiteral("/usr/bin/ffmpeg")};
    // Stands for the person coming back after installing the tools. The states and notices are
    // expected to be up to date as soon as this call returns.
    model->applicationBecameActive();
    EXPECT_EQ(view.webpState()->text(), QStringLiteral("prêt"));
    EXPECT_EQ(view.ffmpegState()->text(), QStringLiteral("prêts"));
    EXPECT_FALSE(view.webpNotice()->isVisible());
    EXPECT_FALSE(view.ffmpegNotice()->isVisible());
}

// Renders the window's content, light and dark, where a person can look at it
// (PLUMO_SNAPSHOT_DIR); the run checks only its width.
TEST_F(SettingsViewTest, RendersLightAndDark) {
    // With cwebp missing, the picture also includes the notice for a tool to install.
    tools.cwebp.reset();
    auto model = make();
    // Two panels are opened in this test; each answer is queued just before the call that uses it,
    // so the folders cannot be swapped.
    panels.openAnswers.push_back(QStringList{folder(QStringLiteral("Téléchargements"))});
    model->addWatchedFolder();
    panels.openAnswers.push_back(QStringList{folder(QStringLiteral("Exports"))});
    model->chooseOutputFolder();
    for (const bool dark : {false, true}) {
        // Applied before the view is built, so that the widgets are created under the appearance
        // they are drawn in.
        vey::Appearance::apply(dark);
        SettingsView view(*model);
        view.show();
        // Lets the pending show and layout events run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage shot = view.grab().toImage();
        // The grabbed image is measured in device pixels: a width of 560 gives 1120 on a screen
        // with a ratio of 2.
        EXPECT_EQ(shot.width(), 560 * int(shot.devicePixelRatio()));
        const QString dir = qEnvironmentVariable("PLUMO_SNAPSHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + (dark ? QStringLiteral("/settings-dark.png")
                                  : QStringLiteral("/settings-light.png")));
    }
    // The appearance is not tied to a view, so light is put back for the tests that run later in
    // the same process.
    vey::Appearance::apply(false);
}
