/*
 * Drives the presets screen as a user would, by typing and clicking, and then checks the model
 * behind it. The view is built on a model made by the fixture, and presets saved or deleted on
 * either side must show on the other. File dialogs are replaced by panels, which records each
 * request and gives answers queued beforehand. The naming of exported files is tested on its own,
 * without a view.
 */
#include "PresetsView.h"

#include "ExportName.h"
#include "Model.h"

#include "support/ModelFixture.h"
#include "support/WidgetTesting.h"

#include <QApplication>
#include <QTest>

#include "presets/Summary.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

// Finds the buttons of one preset's row by object name. Both helpers give null when the row or the
// button is missing, and the tests use that to check that a button is absent.
class PresetsViewTest : public test::ModelFixture {
protected:
    QPushButton* button(PresetsView& view, const QString& id, const char* name) {
        QWidget* row = view.row(id);
        return row ? row->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    QToolButton* trash(PresetsView& view, const QString& id) {
        QWidget* row = view.row(id);
        return row ? row->findChild<QToolButton*>(QStringLiteral("delete")) : nullptr;
    }
};

}  // namespace

TEST_F(PresetsViewTest, ABlankNameCannotBeSaved) {
    auto model = make();
    PresetsView view(*model);
    view.show();
    EXPECT_FALSE(view.saveButton()->isEnabled());
    test::typeText(view.nameField(), QStringLiteral(" \t  "));
    EXPECT_FALSE(view.saveButton()->isEnabled());
    // Return is a second way to save, so the disabled button is not enough: the key must do
    // nothing on a blank name too.
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    EXPECT_TRUE(model->userPresets().empty());
}

TEST_F(PresetsViewTest, ANameIsSavedTrimmedAndTheFieldEmptied) {
    auto model = make();
    PresetsView view(*model);
    view.show();
    // Spaces before and a tab after: both are cut, while the spaces between the words stay.
    test::typeText(view.nameField(), QStringLiteral("  Été à Noël\t"));
    EXPECT_TRUE(view.saveButton()->isEnabled());
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    ASSERT_EQ(model->userPresets().size(), 1U);
    EXPECT_EQ(model->userPresets().front().name, QStringLiteral("Été à Noël"));
    EXPECT_TRUE(view.nameField()->text().isEmpty());
    // Emptying the field after a save makes the name blank again, which turns the button off.
    EXPECT_FALSE(view.saveButton()->isEnabled());
    // Listed last, with a trash button of its own.
    const QString id = model->userPresets().front().id;
    EXPECT_NE(view.row(id), nullptr);
    EXPECT_NE(trash(view, id), nullptr);
    // The button saves as Return does.
    test::typeText(view.nameField(), QStringLiteral("Deux"));
    view.saveButton()->click();
    EXPECT_EQ(model->userPresets().size(), 2U);
}

TEST(PresetNameTrim, OnlySpacesAndTabsAreTrimmed) {
    EXPECT_EQ(PresetsView::trimmedName(QStringLiteral(" \tA b\t ")), QStringLiteral("A b"));
    // A line break is neither a space nor a tab, so it stays at both ends.
    EXPECT_EQ(PresetsView::trimmedName(QStringLiteral("\nA\n")), QStringLiteral("\nA\n"));
    EXPECT_EQ(PresetsView::trimmedName(QStringLiteral("   ")), QString());
}

TEST_F(PresetsViewTest, BuiltInsCanBeExportedButNotDeleted) {
    auto model = make();
    PresetsView view(*model);
    for (const Preset& preset : Preset::builtIn()) {
        ASSERT_NE(view.row(preset.id), nullptr) << preset.id.toStdString();
        EXPECT_EQ(trash(view, preset.id), nullptr) << preset.id.toStdString();
        EXPECT_NE(button(view, preset.id, "export"), nullptr);
        EXPECT_NE(button(view, preset.id, "use"), nullptr);
    }
    // A user's preset keeps its buttons in the built-ins' column, its trash after them; the
    // export asks for a .veypreset.
    model->saveCurrent(QStringLiteral("Mes photos"));
    const QString mine = model->userPresets().back().id;
    // Positions mean something only once the layout has run, hence the size, the show and the
    // processing of events before anything is measured.
    view.resize(800, 1400);
    view.show();
    QApplication::processEvents();
    // The left edge of a button, in the view's coordinates so that buttons of different rows can
    // be compared, or -1 when there is no such button.
    const auto left = [&](const QString& id, const char* name) {
        QPushButton* b = button(view, id, name);
        return b ? b->mapTo(&view, QPoint(0, 0)).x() : -1;
    };
    EXPECT_EQ(left(mine, "use"), left(QStringLiteral("web-webp"), "use"));
    EXPECT_EQ(left(mine, "export"), left(QStringLiteral("web-webp"), "export"));
    ASSERT_NE(trash(view, mine), nullptr);
    // The answer has to be queued before the click, because the click asks for a path and uses it
    // at once.
    panels.saveAnswers.push_back(box.path(QStringLiteral("web.veypreset")));
    button(view, QStringLiteral("web-webp"), "export")->click();
    ASSERT_EQ(panels.saved.size(), 1U);
    EXPECT_EQ(panels.saved.front().types, std::vector<PanelType>{PanelType::veypreset});
    // The proposed name is made from the preset's name, not from its id "web-webp".
    EXPECT_EQ(panels.saved.front().proposedName, QStringLiteral("Web (WebP 1920).veypreset"));
    // The panel is simulated but the export is not: the file is really written at the path it
    // answered.
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("web.veypreset"))));
}

TEST_F(PresetsViewTest, DeletingAUserPresetRemovesItsRowAtOnce) {
    auto model = make();
    model->saveCurrent(QStringLiteral("Mien"));
    PresetsView view(*model);
    // A copy of the id, needed after the click, when the preset it came from is gone from the
    // model.
    const QString id = model->userPresets().front().id;
    ASSERT_NE(trash(view, id), nullptr);
    EXPECT_EQ(trash(view, id)->toolTip(), QStringLiteral("Supprimer"));
    trash(view, id)->click();
    EXPECT_TRUE(model->userPresets().empty());
    // No events are processed between the click and this check: the row must already be out of
    // reach when the click returns.
    EXPECT_EQ(view.row(id), nullptr);
}

TEST_F(PresetsViewTest, UseSwitchesToTheConversionScreenWithThePresetsKind) {
    auto model = make();
    // Starts from the presets screen, so that the change to the conversion screen can be seen.
    model->setScreen(Screen::prereglages);
    PresetsView view(*model);
    button(view, QStringLiteral("audio-flac"), "use")->click();
    EXPECT_EQ(model->screen(), Screen::convertir);
    EXPECT_EQ(model->kind(), MediaKind::audio);
    EXPECT_EQ(model->presetID(), QStringLiteral("audio-flac"));
    // The summary under the name field follows the current settings.
    EXPECT_EQ(view.currentSummary()->text(), summary(model->currentOptions()));
}

TEST_F(PresetsViewTest, ImportAsksForPresetFiles) {
    auto model = make();
    PresetsView view(*model);
    EXPECT_EQ(view.importButton()->text(), QStringLiteral("Importer un .veypreset…"));
    view.importButton()->click();
    // No answer was queued, so this checks the request only: one panel, which accepts several
    // files at a time.
    ASSERT_EQ(panels.opened.size(), 1U);
    EXPECT_TRUE(panels.opened.front().multiple);
}

TEST(PresetExportName, ANameIsNeverAPath) {
    // Slashes, tabs and line breaks each become a dash, so "../../etc/x" turns into "..-..-etc-x"
    // and has no folder left in it. Dots are kept inside a name, but a name that is only ".." is
    // replaced by a default one. Accents stay.
    const struct {
        const char* name;
        const char* proposed;
    } cases[] = {
        {"Web", "Web.veypreset"},
        {"a/b", "a-b.veypreset"},
        {"../../etc/x", "..-..-etc-x.veypreset"},
        {"tab\there", "tab-here.veypreset"},
        {"line\nbreak", "line-break.veypreset"},
        {"..", "Préréglage.veypreset"},
        {"Été", "Été.veypreset"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exportFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.proposed))
            << c.name;
    }
}

// Renders the screen in the window, light and dark, where a person can look at it
// (PLUMO_SNAPSHOT_DIR); the run checks only that something of the right size was drawn.
TEST_F(PresetsViewTest, RendersInTheWindowLightAndDark) {
    auto model = make();
    // Gives the picture a user's row with a long name beside the built-ins.
    model->saveCurrent(QStringLiteral("Mes photos de vacances"));
    test::snapshotScreen(*model, Screen::prereglages, QStringLiteral("presets"));
}
