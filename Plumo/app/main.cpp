// plumo: the window. Start-up order: the shortcut catalogue (no display needed), the hand-over
// to a running instance, then the application, the model, the updates, a snapshot or the window.
#include "AppHooks.h"
#include "AppInfo.h"
#include "ColorScheme.h"
#include "FileDialogPanels.h"
#include "InstanceBus.h"
#include "InstanceService.h"
#include "MainWindow.h"
#include "Model.h"
#include "OpenURL.h"
#include "RootView.h"
#include "Shortcuts.h"

#include "AppIdentity.h"
#include "Appearance.h"
#include "WindowSnapshot.h"
#include "update/UpdateInstall.h"

#include "base/WorkFolder.h"
#include "batch/Zygote.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

using namespace plumo;

namespace {

struct Arguments {
    bool shortcutsJson = false;
    std::optional<QString> snapshot;
    bool dark = false;
    // --action NAME: a menu command of the running window (the desktop entry's actions).
    std::optional<QString> action;
    QStringList operands;
};

Arguments parse(int argc, char** argv) {
    Arguments parsed;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QStringLiteral("--shortcuts-json")) {
            parsed.shortcutsJson = true;
        } else if (argument == QStringLiteral("--snapshot")) {
            // Without a following argument the switch is ignored.
            if (i + 1 < argc) parsed.snapshot = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == QStringLiteral("--action")) {
            if (i + 1 < argc) parsed.action = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == QStringLiteral("--dark")) {
            parsed.dark = true;
        } else if (!argument.startsWith(QStringLiteral("--"))) {
            parsed.operands.append(argument);
        }
    }
    return parsed;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int snapshot(const QString& path, bool dark) {
    Model& model = Model::shared();
    vey::Appearance::apply(dark);
    vey::writeWindowSnapshot(new RootView(model), QSize(1000, 820), dark, path,
                             [](const std::optional<QString>& error) {
                                 if (error) std::fprintf(stderr, "%s\n", qPrintable(*error));
                                 QCoreApplication::exit(error ? 1 : 0);
                             });
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = parse(argc, argv);

    if (arguments.shortcutsJson) {
        const QByteArray json = Shortcuts::json(Shortcuts::all());
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Started by an update: the program it replaces must be gone before we look for an instance.
    vey::waitForPredecessor();
    const QStringList uris =
        InstanceBus::urisFromArguments(arguments.operands, QDir::currentPath());
    if (arguments.snapshot) {
        // A picture needs no screen: draw offscreen when there is none.
        if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    } else if (arguments.action) {
        if (InstanceBus::activateAction(*arguments.action, AppInfo::bundleID())) return 0;
    } else if (InstanceBus::handOver(uris, AppInfo::bundleID())) {
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::name());
    QApplication::setOrganizationName(AppInfo::name());
#ifdef PLUMO_BUNDLE_VERSION
    QApplication::setApplicationVersion(QStringLiteral(PLUMO_BUNDLE_VERSION));
#else
    QApplication::setApplicationVersion(QStringLiteral(PLUMO_VERSION));
#endif
    QApplication::setDesktopFileName(AppInfo::bundleID());
    QApplication::setWindowIcon(
        QIcon::fromTheme(AppInfo::bundleID(), QIcon(QStringLiteral(":/AppIcon.svg"))));

    // Plumo speaks French: Qt's own dialogs and buttons too.
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtFrench);
    }

    if (arguments.snapshot) return snapshot(*arguments.snapshot, arguments.dark);

    vey::Appearance::apply(vey::Appearance::systemPrefersDark());
    // The desktop portal's answer, when there is one, replaces the guess from Qt's palette.
    std::optional<ColorScheme> colorScheme;
    InstanceBus::exportSessionAddress();
    if (InstanceBus::sessionBusReachable()) {
        colorScheme.emplace([](bool dark) { vey::Appearance::apply(dark); });
    }
    // What a killed Plumo left in the temporary folder (never a running one's).
    (void)WorkFolder::removeStale();
    Model& model = Model::shared();
    AppHooks hooks;
    std::unique_ptr<MainWindow> window;
    const auto open = [&](const QStringList& links) {
        const OpenHooks openHooks{[&] {
                                      if (window) window->checkForUpdates();
                                  },
                                  [&] {
                                      if (window) window->bringToFront();
                                  },
                                  [] { QApplication::beep(); }};
        for (const QString& link : links) {
            openURL(model, QUrl(link, QUrl::TolerantMode), QDir::homePath(), openHooks);
        }
    };
    InstanceService service({[&] {
                                 if (window) window->bringToFront();
                             },
                             [&](const QStringList& links) {
                                 open(links);
                                 if (window) window->bringToFront();
                             },
                             [&](const QString& name) {
                                 if (!window) return;
                                 // After the answer: an action may open a modal dialog.
                                 if (QAction* action = window->action(name)) {
                                     QTimer::singleShot(0, action, &QAction::trigger);
                                 }
                             }});
    // Another instance may have claimed the name since we asked: give it the files after all.
    if (service.claim(AppInfo::bundleID()) == InstanceService::Claim::taken) {
        const bool handed =
            arguments.action ? InstanceBus::activateAction(*arguments.action, AppInfo::bundleID())
                             : InstanceBus::handOver(uris, AppInfo::bundleID());
        if (handed) return 0;
    }

    // Conversions run in workers forked from a zygote (plumo-worker), which starts libvips while
    // the window comes up. It leaves with this process: its line closes then.
    plumo::Zygote::start();

    hooks.mayRestartNow = [&model] {
        if (QApplication::activeModalWidget() != nullptr || model.running()) return false;
        return model.pending().isEmpty();
    };
    prepareUpdates(hooks, model);

    window = std::make_unique<MainWindow>(model, hooks);
    FileDialogPanels panels(window.get());
    model.setPanels(&panels);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &model,
                     [&model](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) model.applicationBecameActive();
                     });
    window->show();
    open(uris);
    if (arguments.action) {
        if (QAction* action = window->action(*arguments.action)) {
            QTimer::singleShot(0, action, &QAction::trigger);
        }
    }
    const int status = QApplication::exec();
    model.setPanels(nullptr);
    window.reset();
    return status;
}
