#include "MainWindow.h"
#include "SettingsView.h"

#include "Model.h"
#include "ShortcutsWindow.h"
#include "update/UpdateDialogs.h"

#include "support/ScriptedPanels.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    test::Sandbox box;
    QSettings defaults{box.path(u"defaults.ini"_s), QSettings::IniFormat};
    test::ScriptedPanels panels;
    Model model{box.path(u"support"_s), &defaults, [this] {
                    Model::Environment environment;
                    environment.findTools = [] { return Tools::Paths{std::nullopt, std::nullopt}; };
                    environment.panels = &panels;
                    return environment;
                }()};
    AppHooks hooks;
    MainWindow window{model, hooks};

    QMenu* menu(const QString& title) {
        for (QAction* action : window.menuBar()->actions()) {
            if (action->text().remove(u'&') == title) return action->menu();
        }
        return nullptr;
    }
    QStringList titles(QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible()) list << action->text().remove(u'&');
        }
        return list;
    }
};

}  // namespace

TEST_F(MainWindowTest, MenusAndTheirShortcuts) {
    EXPECT_EQ(window.windowTitle(), u"Plumo"_s);
    ASSERT_NE(menu(u"Fichier"_s), nullptr);
    ASSERT_NE(menu(u"Aide"_s), nullptr);
    EXPECT_EQ(titles(menu(u"Fichier"_s)),
              (QStringList{u"Ajouter des fichiers…"_s, u"Préférences…"_s, u"Quitter"_s}));
    Q_EMIT menu(u"Aide"_s)->aboutToShow();
    EXPECT_EQ(titles(menu(u"Aide"_s)),
              (QStringList{u"Raccourcis"_s, u"Quoi de neuf…"_s, u"Signaler un problème…"_s,
                           u"À propos de Plumo"_s, u"Rechercher les mises à jour…"_s}));
    EXPECT_EQ(window.action(u"add-files"_s)->shortcut(), QKeySequence(u"Ctrl+O"_s));
    EXPECT_EQ(window.action(u"shortcuts"_s)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Slash));
    EXPECT_EQ(keySequence(Shortcuts::convert()), QKeySequence(Qt::CTRL | Qt::Key_Return));
    EXPECT_EQ(window.action(u"nothing"_s), nullptr);
    EXPECT_GE(window.minimumSizeHint().width(), 860);
}

TEST_F(MainWindowTest, PreferencesOpenOneSettingsWindow) {
    QAction* preferences = window.action(u"preferences"_s);
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->trigger();
    preferences->trigger();
    const QList<SettingsView*> views = window.findChildren<SettingsView*>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.front()->window()->windowTitle(), u"Préférences"_s);
    EXPECT_TRUE(views.front()->window()->isVisible());
}

TEST_F(MainWindowTest, AddFilesAsksForImagesVideosAndSounds) {
    const QString photo = box.write(u"a.jpg"_s, "x");
    panels.openAnswers.push_back(QStringList{photo});
    window.action(u"add-files"_s)->trigger();
    ASSERT_EQ(panels.opened.size(), 1u);
    EXPECT_EQ(panels.opened[0].prompt, u"Ajouter"_s);
    EXPECT_TRUE(panels.opened[0].multiple);
    ASSERT_EQ(model.queue().size(), 1u);
    EXPECT_EQ(model.queue()[0].url, photo);
}

TEST_F(MainWindowTest, TheUpdateLayerFillsItsEntries) {
    QMenu* help = menu(u"Aide"_s);
    Q_EMIT help->aboutToShow();
    EXPECT_FALSE(window.action(u"whats-new"_s)->isEnabled());

    int checks = 0;
    int news = 0;
    hooks.checkForUpdates = [&] { ++checks; };
    hooks.showWhatsNew = [&] { ++news; };
    hooks.updateNote = [] {
        return std::optional<QString>(u"Mise à jour installée à la fermeture"_s);
    };
    Q_EMIT help->aboutToShow();
    EXPECT_TRUE(window.action(u"whats-new"_s)->isEnabled());
    EXPECT_TRUE(titles(help).contains(u"Mise à jour installée à la fermeture"_s));
    window.action(u"check-updates"_s)->trigger();
    window.action(u"whats-new"_s)->trigger();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(news, 1);
}

TEST_F(MainWindowTest, AProblemReportThatNothingOpensBeeps) {
    QList<QUrl> opened;
    int beeps = 0;
    bool opens = false;
    window.openLink = [&](const QUrl& url) {
        opened << url;
        return opens;
    };
    window.beep = [&] { ++beeps; };
    window.action(u"report-problem"_s)->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), u"morrin"_s);
    EXPECT_TRUE(QUrlQuery(opened[0])
                    .queryItemValue(u"body"_s, QUrl::FullyDecoded)
                    .contains(u" · Linux "_s));
    EXPECT_EQ(beeps, 1);
    opens = true;
    window.action(u"report-problem"_s)->trigger();
    EXPECT_EQ(beeps, 1);
}

TEST_F(MainWindowTest, TheShortcutsWindowListsTheCatalogue) {
    window.action(u"shortcuts"_s)->trigger();
    auto* sheet = window.findChild<QWidget*>(u"shortcuts"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), u"Raccourcis"_s);
    QStringList texts;
    for (const QLabel* label : sheet->findChildren<QLabel*>()) texts << label->text();
    for (const Shortcut& shortcut : Shortcuts::all()) {
        EXPECT_TRUE(texts.contains(shortcut.label())) << shortcut.label().toStdString();
    }
    // Every menu command with keys is there too, with its title; and the keys of the lists.
    int withKeys = 0;
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->shortcut().isEmpty()) continue;
        ++withKeys;
        EXPECT_TRUE(texts.contains(action->text().remove(u'&')) ||
                    texts.contains(action->text().remove(u'&') + u" (écran « Convertir »)"_s))
            << action->text().toStdString();
    }
    // Ctrl+O, Ctrl+, and Ctrl+/ (the platform's quit keys, when it has some, are counted above).
    EXPECT_GE(withKeys, 3);
    EXPECT_TRUE(texts.contains(u"Ctrl+,"_s));
    EXPECT_TRUE(texts.contains(u"Échap"_s));
    EXPECT_EQ(texts.count(u"Ctrl+O"_s), 1);
    // Asked again, the same window comes forward.
    window.action(u"shortcuts"_s)->trigger();
    EXPECT_EQ(window.findChildren<QWidget*>(u"shortcuts"_s).size(), 1);
}

TEST_F(MainWindowTest, AboutNamesTheLicenceAndTheLibrariesAndOpensOnce) {
    window.action(u"about"_s)->trigger();
    window.action(u"about"_s)->trigger();
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>(u"about"_s);
    ASSERT_EQ(boxes.size(), 1);
    const QString text = boxes.front()->informativeText();
    EXPECT_TRUE(text.contains(u"version 3 ou ultérieure"_s)) << text.toStdString();
    for (const QString& library : {u"Qt"_s, u"libvips"_s, u"FFmpeg"_s, u"libwebp"_s, u"exiv2"_s,
                                   u"libsodium"_s, u"QtKeychain"_s})
        EXPECT_TRUE(text.contains(u">"_s + library + u"</a> — "_s)) << library.toStdString();
    boxes.front()->close();
}

// plumo://update asked twice (or the menu and the link): one answer on screen, the event loop
// never held by it.
TEST_F(MainWindowTest, OneUpdateAnswerAtATime) {
    window.show();
    for (int i = 0; i < 3; ++i) window.action(u"check-updates"_s)->trigger();
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += widget->objectName() == vey::updateDialogName() && widget->isVisible();
    EXPECT_EQ(shown, 1);
    ASSERT_NE(window.updateDialog(), nullptr);
    window.updateDialog()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.updateDialog(), nullptr);
    // With the update layer's own check, a dialog of its open still stands for the answer.
    int checks = 0;
    hooks.checkForUpdates = [&] {
        ++checks;
        auto* answer = new QMessageBox(&window);
        answer->setObjectName(vey::updateDialogName());
        answer->setAttribute(Qt::WA_DeleteOnClose);
        answer->open();
    };
    window.action(u"check-updates"_s)->trigger();
    window.action(u"check-updates"_s)->trigger();
    EXPECT_EQ(checks, 1);
    window.updateDialog()->close();
}

// A geometry saved on a larger screen (or at scale 1 before QT_SCALE_FACTOR=2) opens inside the
// screen it lands on.
TEST_F(MainWindowTest, ARestoredGeometryIsBroughtInsideTheScreen) {
    const QRect available = window.screen()->availableGeometry();
    QWidget big;
    big.setGeometry(available.left() + 300, available.top() + 200, available.width() + 480,
                    available.height() + 300);
    QSettings().setValue(u"mainWindowGeometry"_s, big.saveGeometry());
    MainWindow restored{model, hooks};
    const QRect at = restored.geometry();
    EXPECT_LE(at.height(), std::max(available.height(), restored.minimumSizeHint().height()));
    EXPECT_LE(at.width(), std::max(available.width(), restored.minimumSizeHint().width()));
    EXPECT_GE(at.left(), available.left());
    EXPECT_GE(at.top(), available.top());
    if (at.width() <= available.width()) {
        EXPECT_LE(at.right(), available.right());
    }
    if (at.height() <= available.height()) {
        EXPECT_LE(at.bottom(), available.bottom());
    }
    QSettings().remove(u"mainWindowGeometry"_s);
}
