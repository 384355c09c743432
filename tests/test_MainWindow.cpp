/*
 * Drives the main window as a user would, through its named actions, and checks the windows,
 * dialogs and model changes that follow. The fixture joins a real Model to scripted file panels,
 * and AppHooks stands for the update layer. Closed dialogs are deleted later by Qt, so tests that
 * look for their absence first flush the deferred deletions. The last part reads the texts of
 * every screen and compares them with the translation file, in child processes started once for
 * each language setting.
 */
#include "MainWindow.h"
#include "SettingsView.h"

#include "Model.h"
#include "ShortcutsWindow.h"
#include "update/UpdateDialogs.h"

#include "base/Language.h"
#include "Screen.h"

#include "support/ScriptedPanels.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Declaration order matters. The model uses the sandbox, the settings and the panels, and the
// window uses the model and the hooks, so each must be built before its user and destroyed after
// it.
class MainWindowTest : public ::testing::Test {
protected:
    test::Sandbox box;
    QSettings defaults{box.path(u"defaults.ini"_s), QSettings::IniFormat};
    test::ScriptedPanels panels;
    // The lambda is called on the spot to build the environment. Both tool paths are empty, so the
    // tests do not depend on what is installed on the machine.
    Model model{box.path(u"support"_s), &defaults, [this] {
                    Model::Environment environment;
                    environment.findTools = [] { return Tools::Paths{std::nullopt, std::nullopt}; };
                    environment.panels = &panels;
                    return environment;
                }()};
    AppHooks hooks;
    MainWindow window{model, hooks};

    // Titles carry a "&" before their mnemonic letter, so it is removed before comparing. A title
    // that is not found gives a null pointer, which callers have to check.
    QMenu* menu(const QString& title) {
        for (QAction* action : window.menuBar()->actions()) {
            if (action->text().remove(u'&') == title) return action->menu();
        }
        return nullptr;
    }
    // Lists what a user would see: separators and hidden actions are left out, so an entry that is
    // present but hidden does not count.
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
    // Sending the signal by hand stands for opening the menu, which is when the Help entries are
    // brought up to date.
    Q_EMIT menu(u"Aide"_s)->aboutToShow();
    EXPECT_EQ(titles(menu(u"Aide"_s)),
              (QStringList{u"Raccourcis"_s, u"Quoi de neuf…"_s, u"Signaler un problème…"_s,
                           u"À propos de Plumo"_s, u"Rechercher les mises à jour…"_s}));
    EXPECT_EQ(window.action(u"add-files"_s)->shortcut(), QKeySequence(u"Ctrl+O"_s));
    EXPECT_EQ(window.action(u"shortcuts"_s)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Slash));
    EXPECT_EQ(keySequence(Shortcuts::convert()), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // An unknown name gives null; it does not create an action.
    EXPECT_EQ(window.action(u"nothing"_s), nullptr);
    EXPECT_GE(window.minimumSizeHint().width(), 860);
}

TEST_F(MainWindowTest, PreferencesOpenOneSettingsWindow) {
    QAction* preferences = window.action(u"preferences"_s);
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Triggered twice on purpose: the second request must reuse the first window, so a single view
    // is found below.
    preferences->trigger();
    preferences->trigger();
    const QList<SettingsView*> views = window.findChildren<SettingsView*>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.front()->window()->windowTitle(), u"Préférences"_s);
    EXPECT_TRUE(views.front()->window()->isVisible());
}

// Alone on a screen with no window manager to size it, the window still follows its content: a
// folder added makes it taller, and no wrapped note in it is cut.
TEST_F(MainWindowTest, ThePreferencesGrowWithTheirFoldersAndNoNoteIsCut) {
    window.action(u"preferences"_s)->trigger();
    QWidget* sheet = window.findChild<SettingsView*>()->window();
    // Layout and show events have to run before any height is read.
    QApplication::processEvents();
    // A wrapped label is cut when it is lower than its text needs at its present width: 30 pixels
    // high where heightForWidth gives 45, for example. Hidden labels are skipped because their
    // size means nothing yet.
    const auto cut = [&] {
        QStringList notes;
        for (const QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisible() && label->wordWrap() &&
                label->height() < label->heightForWidth(label->width()))
                notes << label->text();
        }
        return notes;
    };
    EXPECT_EQ(cut(), QStringList{});
    for (const QString& name : {u"Vacances"_s, u"Travail"_s, u"Famille"_s}) {
        SCOPED_TRACE(name.toStdString());
        // Measured again on each turn, so every added folder must make the window taller, not just
        // the first.
        const int before = sheet->height();
        ASSERT_TRUE(QDir().mkpath(box.path(name)));
        // The answer is queued before the model asks, since the scripted panel has no user to wait
        // for.
        panels.openAnswers.push_back(QStringList{box.path(name)});
        model.addWatchedFolder();
        QApplication::processEvents();
        EXPECT_GT(sheet->height(), before);
        EXPECT_EQ(cut(), QStringList{});
    }
}

TEST_F(MainWindowTest, AddFilesAsksForImagesVideosAndSounds) {
    // One letter is no JPEG, yet the file is queued: adding it does not require its content to
    // decode.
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
    // No hook is set yet, so there is no news to show and the entry is disabled.
    EXPECT_FALSE(window.action(u"whats-new"_s)->isEnabled());

    int checks = 0;
    int news = 0;
    // The hooks are filled in after the window was built. The window must therefore read the
    // shared object when it needs it, not keep a copy from construction.
    hooks.checkForUpdates = [&] { ++checks; };
    hooks.showWhatsNew = [&] { ++news; };
    hooks.updateNote = [] {
        return std::optional<QString>(u"Mise à jour installée à la fermeture"_s);
    };
    Q_EMIT help->aboutToShow();
    EXPECT_TRUE(window.action(u"whats-new"_s)->isEnabled());
    // The note returned by the hook appears as an entry of its own in the Help menu.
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
    // Takes the place of opening a real link. The return value says whether something opened it,
    // and `opens` is captured by reference so the test can change the answer between the two
    // attempts.
    window.openLink = [&](const QUrl& url) {
        opened << url;
        return opens;
    };
    window.beep = [&] { ++beeps; };
    window.action(u"report-problem"_s)->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), u"morrin"_s);
    // The body is percent-encoded inside the link, so it is decoded before looking for readable
    // text.
    EXPECT_TRUE(QUrlQuery(opened[0])
                    .queryItemValue(u"body"_s, QUrl::FullyDecoded)
                    .contains(u" · Linux "_s));
    EXPECT_EQ(beeps, 1);
    opens = true;
    window.action(u"report-problem"_s)->trigger();
    // The second report opens, so the count stays at 1.
    EXPECT_EQ(beeps, 1);
}

TEST_F(MainWindowTest, TheShortcutsWindowListsTheCatalogue) {
    window.action(u"shortcuts"_s)->trigger();
    auto* sheet = window.findChild<QWidget*>(u"shortcuts"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), u"Raccourcis"_s);
    // The labels are gathered once, and the catalogue and the menu commands are then looked up by
    // their exact text.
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
        // Some commands are listed with the screen they belong to, so either form of the title is
        // accepted.
        EXPECT_TRUE(texts.contains(action->text().remove(u'&')) ||
                    texts.contains(action->text().remove(u'&') + u" (écran « Convertir »)"_s))
            << action->text().toStdString();
    }
    // Ctrl+O, Ctrl+, and Ctrl+/ (the platform's quit keys, when it has some, are counted above).
    EXPECT_GE(withKeys, 3);
    EXPECT_TRUE(texts.contains(u"Ctrl+,"_s));
    EXPECT_TRUE(texts.contains(u"Échap"_s));
    // Exactly one label: the shortcut must not be listed a second time.
    EXPECT_EQ(texts.count(u"Ctrl+O"_s), 1);
    // Asked again, the same window comes forward.
    window.action(u"shortcuts"_s)->trigger();
    EXPECT_EQ(window.findChildren<QWidget*>(u"shortcuts"_s).size(), 1);
    // Escape closes it, wherever its focus is; asked again, it opens anew.
    QPointer<QWidget> open = sheet;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to a label, which does not handle it, so Qt passes it up through the parents to
    // the window.
    QApplication::sendEvent(sheet->findChildren<QLabel*>().constLast(), &escape);
    // A widget waiting for deleteLater() is not removed by simply running on; this delivers the
    // pending deletions so the QPointer can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    window.action(u"shortcuts"_s)->trigger();
    auto* again = window.findChild<QWidget*>(u"shortcuts"_s);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
}

TEST_F(MainWindowTest, AboutNamesTheLicenceAndTheLibrariesAndOpensOnce) {
    window.action(u"about"_s)->trigger();
    window.action(u"about"_s)->trigger();
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>(u"about"_s);
    ASSERT_EQ(boxes.size(), 1);
    const QString text = boxes.front()->informativeText();
    EXPECT_TRUE(text.contains(u"version 3 ou ultérieure"_s)) << text.toStdString();
    // Each name must be the text of a link followed by a dash, so a mere mention elsewhere in the
    // text does not satisfy the check.
    for (const QString& library : {u"Qt"_s, u"libvips"_s, u"FFmpeg"_s, u"libwebp"_s, u"exiv2"_s,
                                   u"libsodium"_s, u"QtKeychain"_s})
        EXPECT_TRUE(text.contains(u">"_s + library + u"</a> — "_s)) << library.toStdString();
    boxes.front()->close();
}

// plumo://update asked twice (or the menu and the link): one answer on screen, the event loop
// never held by it.
TEST_F(MainWindowTest, OneUpdateAnswerAtATime) {
    window.show();
    // A dialog run with its own event loop would block here on the first turn, so finishing the
    // loop is itself part of the check.
    for (int i = 0; i < 3; ++i) window.action(u"check-updates"_s)->trigger();
    int shown = 0;
    // Counts the visible top-level windows bearing the shared dialog name, whichever code opened
    // them.
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += widget->objectName() == vey::updateDialogName() && widget->isVisible();
    EXPECT_EQ(shown, 1);
    ASSERT_NE(window.updateDialog(), nullptr);
    window.updateDialog()->close();
    // Closing only schedules the deletion; once it is delivered, updateDialog() must return null
    // and not a dangling pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.updateDialog(), nullptr);
    // With the update layer's own check, a dialog of its open still stands for the answer.
    int checks = 0;
    // The dialog carries the shared object name and is left open, so the second trigger must find
    // it and not call the hook again. That is why `checks` stays at 1.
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
    // On an available area of 1920 by 1080 this gives 2400 by 1380, starting 300 right and 200
    // down, so it overflows on two sides.
    big.setGeometry(available.left() + 300, available.top() + 200, available.width() + 480,
                    available.height() + 300);
    // Written to the application's default settings, not to the fixture's `defaults`, because that
    // is where the window looks for it.
    QSettings().setValue(u"mainWindowGeometry"_s, big.saveGeometry());
    // A second window is needed: the fixture's own was built before this geometry was saved.
    MainWindow restored{model, hooks};
    const QRect at = restored.geometry();
    // The window cannot go below its minimum size, so on a smaller screen that minimum is the
    // limit. For the same reason the right and bottom edges are checked only when the window fits.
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
    // Removed so that windows built by later tests do not start from this geometry.
    QSettings().remove(u"mainWindowGeometry"_s);
}

namespace {

// The texts of the English translation file: the French sources and their English.
struct Translations {
    QStringList sources, english;
};

// A file that cannot be opened gives empty lists, which the caller must reject before relying on
// them.
Translations readTranslations() {
    Translations t;
    QFile file(qEnvironmentVariable("PLUMO_SOURCE_DIR") + u"/translations/plumo_en.ts"_s);
    if (!file.open(QIODevice::ReadOnly)) return t;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"source") {
            t.sources << xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Empty translations are dropped, so the two lists may differ in length and cannot be
            // paired by index.
            if (!text.isEmpty()) t.english << text;
        } else if (xml.name() == u"numerusform") {
            t.english << xml.readElementText();
        }
    }
    return t;
}

// Splits text into lowercase runs of letters. Tags go first so their names do not count as words,
// and digits and punctuation separate: "<b>Été</b> 2024" gives just "été".
QStringList wordsOf(const QString& text) {
    static const QRegularExpression tags(u"<[^>]*>"_s);
    static const QRegularExpression word(u"[\\p{L}]+"_s);
    QStringList words;
    QString plain = text;
    plain.remove(tags);
    for (auto it = word.globalMatch(plain); it.hasNext();) words << it.next().captured().toLower();
    return words;
}

// French words that cannot be English: every word of the French texts with an accent, and the
// unmistakable short ones, less any word the English texts use too ("Convertis" names a folder).
QSet<QString> frenchWords(const Translations& t) {
    // Lowercase letters are enough, as wordsOf has already lowered the case.
    static const QRegularExpression accent(u"[àâäçéèêëîïôöùûüÿœæ]"_s);
    QSet<QString> words = {u"les"_s, u"des"_s, u"une"_s, u"avec"_s, u"dans"_s, u"aucun"_s,
                           u"aucune"_s, u"tes"_s, u"tous"_s, u"toutes"_s, u"fichier"_s,
                           u"fichiers"_s, u"dossier"_s, u"dossiers"_s, u"ajouter"_s, u"annuler"_s,
                           u"fermer"_s, u"quitter"_s, u"aide"_s, u"enregistrer"_s, u"supprimer"_s,
                           u"remplacer"_s, u"garder"_s, u"ignorer"_s, u"ouvrir"_s, u"choisir"_s,
                           u"convertir"_s, u"qualité"_s, u"taille"_s, u"largeur"_s, u"hauteur"_s,
                           u"vidéos"_s, u"secondes"_s};
    for (const QString& source : t.sources) {
        for (const QString& w : wordsOf(source)) {
            if (w.contains(accent)) words.insert(w);
        }
    }
    // Runs after the French words are collected, so a word found in both languages is dropped
    // whichever text it came from.
    for (const QString& english : t.english) {
        for (const QString& w : wordsOf(english)) words.remove(w);
    }
    words.remove(u"convertis"_s);
    return words;
}

// The English texts that differ from every French one, whole, "%1" standing for any value.
QList<QRegularExpression> englishOnly(const Translations& t) {
    const QSet<QString> french(t.sources.begin(), t.sources.end());
    QList<QRegularExpression> texts;
    for (const QString& english : t.english) {
        // A text that is the same in both languages cannot show which one is on screen.
        if (french.contains(english) || english.trimmed().isEmpty()) continue;
        QString pattern = QRegularExpression::escape(english);
        pattern.replace(QRegularExpression(u"%(n|L?\\d)"_s), u".*"_s);
        // Anchored so that the whole text has to match: "Open" must not be found inside a longer
        // sentence.
        texts << QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                    QRegularExpression::DotMatchesEverythingOption);
    }
    return texts;
}

// Every text a person may read on a window's visible widgets, its menus and actions included.
QStringList visibleTexts(QWidget* top) {
    QStringList texts;
    // Each text is stored as "where: text". The language check cuts at the first ": ", so the
    // place names must not contain one.
    const auto add = [&](const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty()) texts << where + u": "_s + text;
    };
    const auto addAction = [&](QAction* action) {
        add(u"action"_s, action->text().remove(u'&'));
        if (action->toolTip() != action->text()) add(u"action tooltip"_s, action->toolTip());
    };
    add(u"title"_s, top->windowTitle());
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on, so the window itself is added.
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        for (QAction* action : w->actions()) addAction(action);
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            add(u"menu"_s, menu->title().remove(u'&'));
            // Some menus fill their entries just before opening, so the signal is sent before they
            // are read. This comes ahead of the visibility check because a closed menu is not
            // visible.
            Q_EMIT menu->aboutToShow();
            for (QAction* action : menu->actions()) addAction(action);
        }
        if (!w->isVisible()) continue;
        const QString name = QString::fromLatin1(w->metaObject()->className());
        add(name + u" tooltip"_s, w->toolTip());
        add(name + u" accessible name"_s, w->accessibleName());
        add(name + u" accessible description"_s, w->accessibleDescription());
        if (auto* label = qobject_cast<QLabel*>(w)) add(name, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(name, button->text().remove(u'&'));
        if (auto* group = qobject_cast<QGroupBox*>(w)) add(name, group->title().remove(u'&'));
        if (auto* line = qobject_cast<QLineEdit*>(w)) add(name + u" placeholder"_s, line->placeholderText());
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // All the choices are read, not just the current one, since opening the list would
            // show them.
            for (int i = 0; i < combo->count(); ++i) add(name + u" item"_s, combo->itemText(i));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, 0);
                add(name + u" item"_s, index.data(Qt::DisplayRole).toString());
                add(name + u" item tooltip"_s, index.data(Qt::ToolTipRole).toString());
                add(name + u" item accessible name"_s, index.data(Qt::AccessibleTextRole).toString());
            }
        }
    }
    for (QAction* action : top->findChildren<QAction*>()) addAction(action);
    return texts;
}

}  // namespace

// Run in a process of its own by the table below, the language chosen from its environment.
TEST_F(MainWindowTest, DISABLED_EveryScreenSpeaksOneLanguage) {
    const bool french = qEnvironmentVariable("PLUMO_EXPECT_FRENCH") == u"1"_s;
    // If the child process picked another language than its parent expects, the rest would be
    // judged by the wrong list.
    ASSERT_EQ(Language::french(), french);
    const Translations translations = readTranslations();
    ASSERT_FALSE(translations.sources.isEmpty());
    const QSet<QString> frenchList = frenchWords(translations);
    const QList<QRegularExpression> englishList = englishOnly(translations);
    // With an empty list no text could ever be found wrong and the test would pass without
    // checking anything.
    ASSERT_FALSE(frenchList.isEmpty());
    ASSERT_FALSE(englishList.isEmpty());

    QStringList texts;
    window.show();
    for (const Screen screen : allScreens) {
        model.setScreen(screen);
        // Lets the new screen be built and shown, since hidden widgets are skipped when texts are
        // read.
        QApplication::processEvents();
        for (const QString& text : visibleTexts(&window)) texts << rawValue(screen) + u" "_s + text;
    }
    window.action(u"preferences"_s)->trigger();
    QApplication::processEvents();
    const QList<SettingsView*> settings = window.findChildren<SettingsView*>();
    ASSERT_EQ(settings.size(), 1);
    for (const QString& text : visibleTexts(settings.front()->window())) texts << u"settings "_s + text;
    ASSERT_FALSE(texts.isEmpty());

    QStringList wrong;
    for (const QString& line : texts) {
        // Cuts at the first ": " only, so a colon within the text survives: "QLabel: Size: 3"
        // gives "Size: 3".
        const QString text = line.section(u": "_s, 1);
        // The two directions differ. In French, a whole text is compared with the known English
        // ones; in English, a single word from the French list is enough.
        if (french) {
            for (const QRegularExpression& english : englishList) {
                if (english.match(text.trimmed()).hasMatch()) wrong << line;
            }
        } else {
            for (const QString& w : wordsOf(text)) {
                if (frenchList.contains(w)) wrong << line + u" («"_s + w + u"»)"_s;
            }
        }
    }
    // The same action can be reached through its widget, its menu and the final search, so repeats
    // are expected.
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(u'\n'));
}

// Starts this same test program again for each row, because the language is chosen from the
// environment a process starts with. The child runs the disabled test above and reports through
// its exit code and output.
TEST(MainWindowLanguage, EveryScreenSpeaksTheChosenLanguage) {
    struct Case {
        QString lang, language;
        bool french;
    };
    const std::vector<Case> cases = {
        {u"en_US.UTF-8"_s, {}, false},
        {u"C.UTF-8"_s, {}, false},
        {u"en_US.UTF-8"_s, u"fr:en"_s, true},
        {u"fr_FR.UTF-8"_s, {}, true},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LANG"_s, c.lang);
        // Set on each row, even when no list is given, so a value inherited from the developer's
        // session cannot decide the result.
        environment.insert(u"LANGUAGE"_s, c.language);
        // These two outrank LANG, so leaving them in would hide the language under test.
        environment.remove(u"LC_ALL"_s);
        environment.remove(u"LC_MESSAGES"_s);
        environment.insert(u"PLUMO_EXPECT_FRENCH"_s, c.french ? u"1"_s : u"0"_s);
        QProcess child;
        child.setProcessEnvironment(environment);
        // Both channels are merged so that a failure message here includes Qt's warnings along
        // with the test report.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_s,
                     u"--gtest_filter=MainWindowTest.DISABLED_EveryScreenSpeaksOneLanguage"_s});
        ASSERT_TRUE(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "LANG=" << qPrintable(c.lang) << " LANGUAGE="
                                       << qPrintable(c.language) << "\n"
                                       << output.constData();
        // A filter that matches no test also exits with 0, so the output must confirm that one
        // test really ran.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    }
}
