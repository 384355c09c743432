// plumo: the window. Start-up order: the shortcut catalogue (no display needed), the hand-over
// to a running instance, then the application, the model, the updates, a snapshot or the window.
#include "AppHooks.h"

#include "AppText.h"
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
#include "StartOptions.h"

#include "AppIdentity.h"
#include "Appearance.h"
#include "WindowSnapshot.h"
#include "update/UpdateInstall.h"

#include "base/Language.h"
#include "base/WorkFolder.h"
#include "batch/Zygote.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace plumo;

namespace {

QString versionText() {
#ifdef PLUMO_BUNDLE_VERSION
    return QStringLiteral(PLUMO_BUNDLE_VERSION);
#else
    return QStringLiteral(PLUMO_VERSION);
#endif
}

int print(FILE* stream, const QString& text, int status) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    return std::fflush(stream) == 0 ? status : 1;
}

// A picture of the window on a model of its own, in a folder that goes with it: a snapshot
// reads and writes none of the user's stores and watches no folder.
int snapshot(const StartOptions& options) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return print(stderr, AppText::tr("Aucun dossier temporaire pour la capture : %1\n")
                                 .arg(folder.errorString()), 1);
    }
    QSettings defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    Model model(folder.filePath(QStringLiteral("support")), &defaults);
    vey::Appearance::apply(options.dark);
    int status = 1;
    vey::writeWindowSnapshot(new RootView(model), options.size, options.dark, *options.snapshot,
                             [&status](const std::optional<QString>& error) {
                                 if (error) std::fprintf(stderr, "%s\n", qPrintable(*error));
                                 status = error ? 1 : 0;
                                 QCoreApplication::exit(status);
                             });
    QApplication::exec();
    // The view goes before the model it reads.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList given;
    for (int i = 1; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
    const StartOptions arguments = StartOptions::parse(given);

    // What needs neither a display nor the running instance.
    if (arguments.version) return print(stdout, QStringLiteral("plumo %1\n").arg(versionText()), 0);
    if (arguments.help || arguments.error) {
        // The translation needs an application to hang on, and the error is worded again in it.
        QCoreApplication core(argc, argv);
        Language::install(Language::fromEnvironment());
        const StartOptions worded = StartOptions::parse(given);
        if (worded.help) return print(stdout, StartOptions::helpText(), 0);
        return print(stderr, worded.error.value_or(QString()) + QStringLiteral("\n") +
                                 AppText::tr("Aide : plumo --help\n"), 2);
    }
    if (arguments.shortcutsJson) {
        const QByteArray json = Shortcuts::json(Shortcuts::all());
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Started by an update: the program it replaces must be gone before we look for an instance.
    vey::waitForPredecessor();
    const QStringList uris =
        InstanceBus::urisFromArguments(arguments.operands, QDir::currentPath());
    // What this start asks of a running instance: the menu command, or the files and links.
    const auto handOver = [&] {
        return arguments.action ? InstanceBus::activateAction(*arguments.action, AppInfo::bundleID())
                                : InstanceBus::handOver(uris, AppInfo::bundleID());
    };
    if (arguments.snapshot) {
        // A picture needs no screen: draw offscreen when there is none.
        if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    } else {
        const InstanceBus::Reply reply = handOver();
        if (reply == InstanceBus::Reply::answered) return 0;
        if (reply == InstanceBus::Reply::noAnswer || !hasDisplay()) {
            // Said before the window's application exists: one of its own carries the language.
            QCoreApplication core(argc, argv);
            Language::install(Language::fromEnvironment());
            // Its name is on the bus: a second window beside it would write the same stores.
            if (reply == InstanceBus::Reply::noAnswer)
                return print(stderr, InstanceBus::noAnswerMessage() + QStringLiteral("\n"), 1);
            // Qt would abort in English: say it in a sentence and end.
            return print(stderr, noDisplayMessage() + QStringLiteral("\n"), 1);
        }
    }

    // The open and save dialogs through the desktop's portal when one answers and the desktop
    // chose no theme of its own (KDE's already speaks to it).
    if (!arguments.snapshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") &&
        !qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("KDE")) &&
        InstanceBus::nameOwned(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::name());
    QApplication::setOrganizationName(AppInfo::name());
    QApplication::setApplicationVersion(versionText());
    QApplication::setDesktopFileName(AppInfo::bundleID());
    QApplication::setWindowIcon(
        QIcon::fromTheme(AppInfo::bundleID(), QIcon(QStringLiteral(":/AppIcon.svg"))));

    // French under a French locale, English otherwise: Qt's own dialogs and buttons too.
    Language::install(Language::fromEnvironment(), true);

    if (arguments.snapshot) return snapshot(arguments);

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
    // Never a second window while another owns the name, whether it answers or not.
    if (service.claim(AppInfo::bundleID()) == InstanceService::Claim::taken) {
        const InstanceBus::Reply reply = handOver();
        if (reply == InstanceBus::Reply::answered) return 0;
        return print(stderr, InstanceBus::noAnswerMessage() + QStringLiteral("\n"), 1);
    }

    // Conversions run in workers forked from a zygote (plumo-worker), which starts libvips while
    // the window comes up. It leaves with this process: its line closes then.
    plumo::Zygote::start();

    // Also the auto-installer's restart test: no dialog open, no batch, no file waiting.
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
