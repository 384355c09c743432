/*
 * Builds the main window and its menus, and opens the secondary windows from them. Menu entries
 * carry object names, so action() can find and trigger the same entries for requests that come
 * from outside. Settings, shortcuts and the about box are held by QPointer, so showing one again
 * raises the open window. What the update layer provides is reached through hooks_, tested at the
 * moment of use because a hook may be empty. The model and the hooks are held by reference and
 * must outlive the window.
 */
#include "MainWindow.h"

#include "AppText.h"

#include "AboutBox.h"
#include "AppInfo.h"
#include "Model.h"
#include "ProblemReport.h"
#include "RootView.h"
#include "SchemeHandler.h"
#include "SettingsView.h"
#include "ShortcutsWindow.h"

#include "AppVersion.h"
#include "update/InstallOrigin.h"
#include "update/UpdateDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <QSettings>

namespace plumo {

namespace {
const QString geometryKey = QStringLiteral("mainWindowGeometry");
}

MainWindow::MainWindow(Model& model, AppHooks& hooks, QWidget* parent)
    : QMainWindow(parent),
      openLink([](const QUrl& url) {
          // xdg-open starts even when nothing opens the link: ask the desktop entries first.
          return SchemeHandler::exists(url.scheme()) && QDesktopServices::openUrl(url);
      }),
      beep([] { QApplication::beep(); }),
      model_(model),
      hooks_(hooks) {
    setWindowTitle(AppInfo::name());
    setCentralWidget(new RootView(model_));
    resize(1000, 720);
    // With nothing saved yet the array is empty, restoreGeometry refuses it and the size set above
    // stays. fitToScreen() must come after, as it corrects whatever was restored.
    restoreGeometry(QSettings().value(geometryKey).toByteArray());
    fitToScreen();

    QMenu* file = menuBar()->addMenu(AppText::tr("&Fichier"));
    QAction* add = addAction(file, QStringLiteral("add-files"), Shortcuts::addFiles().title);
    add->setShortcut(keySequence(Shortcuts::addFiles()));
    connect(add, &QAction::triggered, this, [this] { model_.addWithPanel(); });
    // The settings window, where Linux desktops expect it.
    QAction* preferences = addAction(file, QStringLiteral("preferences"), AppText::tr("Préférences…"));
    preferences->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, &MainWindow::showSettings);
    file->addSeparator();
    QAction* quit = addAction(file, QStringLiteral("quit"), AppText::tr("&Quitter"));
    quit->setShortcut(QKeySequence::Quit);
    // Quitting by closing the windows sends this one through closeEvent(), which saves its
    // geometry; ending the event loop directly would skip that.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    QMenu* help = menuBar()->addMenu(AppText::tr("&Aide"));
    QAction* cheat = addAction(help, QStringLiteral("shortcuts"), Shortcuts::cheatSheet().title);
    cheat->setShortcut(keySequence(Shortcuts::cheatSheet()));
    connect(cheat, &QAction::triggered, this, &MainWindow::showShortcuts);
    QAction* news = addAction(help, QStringLiteral("whats-new"), AppText::tr("Quoi de neuf…"));
    connect(news, &QAction::triggered, this, [this] {
        if (hooks_.showWhatsNew) hooks_.showWhatsNew();
    });
    QAction* report =
        addAction(help, QStringLiteral("report-problem"), AppText::tr("Signaler un problème…"));
    connect(report, &QAction::triggered, this, &MainWindow::reportProblem);
    help->addSeparator();
    QAction* about = addAction(help, QStringLiteral("about"), AppText::tr("À propos de Plumo"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
    QAction* updates = addAction(help, QStringLiteral("check-updates"),
                                 AppText::tr("Rechercher les mises à jour…"));
    connect(updates, &QAction::triggered, this, &MainWindow::checkForUpdates);
    // A line of text rather than a command: it stays disabled, and is shown only while the
    // updateNote hook returns a text.
    QAction* note = help->addAction(QString());
    note->setEnabled(false);
    note->setVisible(false);
    // The entries the update layer fills in are read each time the menu opens.
    connect(help, &QMenu::aboutToShow, this, [this, news, note] {
        news->setEnabled(static_cast<bool>(hooks_.showWhatsNew));
        const std::optional<QString> text = hooks_.updateNote ? hooks_.updateNote() : std::nullopt;
        note->setText(text.value_or(QString()));
        note->setVisible(text.has_value());
    });
}

void MainWindow::fitToScreen() {
    // A size saved on a larger screen, or at a smaller scale (QT_SCALE_FACTOR=2 halves the
    // logical screen), is brought back inside the screen it opens on.
    const QScreen* on = QGuiApplication::screenAt(geometry().center());
    if (!on) on = screen();
    if (!on) return;
    const QRect available = on->availableGeometry();
    if (available.isEmpty()) return;
    // The order matters: bounding to the screen first and expanding to the minimum after lets the
    // minimum win on a very small screen. With 1280x700 available, a 1000x720 window becomes
    // 1000x700, if its minimum allows.
    const QSize size = this->size().boundedTo(available.size()).expandedTo(minimumSizeHint());
    if (size != this->size()) resize(size);
    const QRect frame(pos(), size);
    // QRect::right() is left + width - 1, hence the + 1. On a screen area from 0 to 1279, a window
    // 1000 wide may start at 280 at most, so one at 600 moves to 280. The inner max keeps the
    // upper limit from falling below the lower one, which std::clamp does not allow; a window
    // wider than the screen then starts at its left edge.
    const int x = std::clamp(frame.left(), available.left(),
                             std::max(available.left(), available.right() - size.width() + 1));
    const int y = std::clamp(frame.top(), available.top(),
                             std::max(available.top(), available.bottom() - size.height() + 1));
    if (QPoint(x, y) != pos()) move(x, y);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QSettings().setValue(geometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

QAction* MainWindow::addAction(QMenu* menu, const QString& name, const QString& title) {
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    return action;
}

QAction* MainWindow::action(const QString& name) const {
    // findChild takes a null name as a match for any action, and an empty one would match nameless
    // entries such as the update note.
    if (name.isEmpty()) return nullptr;
    return findChild<QAction*>(name);
}

void MainWindow::showSettings() {
    // WA_DeleteOnClose destroys the window when it is closed and the QPointer turns null, so the
    // next call builds a new one from the current model.
    if (!settings_) {
        settings_ = new QWidget(this, Qt::Window);
        settings_->setWindowTitle(AppText::tr("Préférences"));
        settings_->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(settings_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView(model_));
        // Its width is the view's; its height, that of its wrapped notes at that width, again
        // each time a folder comes or goes: a window manager's minimum size would cut them.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

void MainWindow::bringToFront() {
    // A minimised window already counts as visible, so show() alone would not bring it back.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::showShortcuts() {
    if (shortcuts_ == nullptr) {
        // The actions are gathered when the window is built: one added while it is open appears
        // only after it is closed and opened again.
        shortcuts_ = new ShortcutsWindow(findChildren<QAction*>(), this);
        shortcuts_->setAttribute(Qt::WA_DeleteOnClose);
    }
    shortcuts_->show();
    shortcuts_->raise();
    shortcuts_->activateWindow();
}

void MainWindow::showAbout() {
    if (about_) {
        about_->raise();
        about_->activateWindow();
        return;
    }
    about_ = AboutBox::open(this);
}

// Shows the dialog already open if there is one, else lets the update layer answer through its
// hook, else explains in a box of its own how this copy was installed.
void MainWindow::checkForUpdates() {
    bringToFront();
    // One answer at a time: asking again (the menu, plumo://update) shows the one already open.
    if (QWidget* open = updateDialog()) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (hooks_.checkForUpdates) {
        hooks_.checkForUpdates();
        return;
    }
    auto* box = new QMessageBox(
        QMessageBox::Information, AppText::tr("Mises à jour"),
        vey::installOriginText(AppInfo::name(), QCoreApplication::applicationFilePath(),
                               QStringLiteral("plumo")),
        QMessageBox::Ok, this);
    // The shared name is how updateDialog() recognises this box, so a second request raises it
    // instead of stacking another.
    box->setObjectName(vey::updateDialogName());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QWidget* MainWindow::updateDialog() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Dialogs are searched across the application since the update layer's need not be
        // children of this window. The visibility test skips one that is closed but not yet
        // deleted.
        if (widget->objectName() == vey::updateDialogName() && widget->isVisible()) return widget;
    }
    return nullptr;
}

void MainWindow::reportProblem() {
    // The alert sound is the only sign that the link could not be opened.
    if (!openLink(reportProblemURL(vey::AppVersion::text(), runningOSVersion()))) beep();
}

}  // namespace plumo
