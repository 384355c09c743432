#pragma once

#include "AppHooks.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAction;

namespace plumo {

class Model;
class ShortcutsWindow;

// The main window: the root view under the menus "Fichier" and "Aide".
class MainWindow : public QMainWindow {
public:
    MainWindow(Model& model, AppHooks& hooks, QWidget* parent = nullptr);

    // An action of the menus by its name ("add-files", "shortcuts", "about", "check-updates",
    // "whats-new", "report-problem", "preferences", "quit"), for org.freedesktop.Application's ActivateAction.
    QAction* action(const QString& name) const;

    // How links leave the application and how it says no; tests replace them.
    std::function<bool(const QUrl&)> openLink;
    std::function<void()> beep;

    void bringToFront();
    void showShortcuts();
    void showAbout();
    void checkForUpdates();
    // The update answer on screen (this window's or the update layer's), if any.
    QWidget* updateDialog() const;
    void reportProblem();
    // The settings window (Ctrl+,), one at a time.
    void showSettings();
    // Inside the available part of its screen, as large as fits (never below its minimum).
    void fitToScreen();

protected:
    // The window opens again where and as large as it was left.
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addAction(QMenu* menu, const QString& name, const QString& title);

    Model& model_;
    AppHooks& hooks_;
    QPointer<ShortcutsWindow> shortcuts_;
    QPointer<QWidget> settings_;
    QPointer<QWidget> about_;
};

}  // namespace plumo
