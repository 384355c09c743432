/*
 * Builds the application's update controller when the program runs from an AppImage and routes
 * update requests to it. The shared instance reads the environment and the settings once, when it
 * is created. With no controller, a check still brings the application forward and then does
 * nothing more. An update that waits for the quit is passed on to the shared AutoInstaller.
 */
#include "update/Updater.h"

#include "update/AutoInstaller.h"
#include "update/UpdateVerifier.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QWidget>

namespace vey {

namespace {

void raiseFirstWindow() {
    // Without a QApplication there are no widgets to raise.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->activateWindow();
        return;
    }
}

}  // namespace

QString Updater::feedKey() { return QStringLiteral("VeyUpdateFeedURL"); }

std::unique_ptr<UpdateController> Updater::makeController(const QProcessEnvironment& environment,
                                                          QSettings& defaults,
                                                          std::shared_ptr<UpdateDialogs> dialogs,
                                                          QObject* parent) {
    const QString appImage = environment.value(QStringLiteral("APPIMAGE"));
    // An unset APPIMAGE reads as an empty string and fails the suffix test. The path must also
    // name a regular file, since it becomes the `appImage` of the configuration.
    if (!appImage.endsWith(QLatin1String(".AppImage")) || !QFileInfo(appImage).isFile()) return {};
    UpdateConfig config;
    config.appName = QCoreApplication::applicationName();
    config.appImage = QFileInfo(appImage).absoluteFilePath();
    config.currentVersion = QCoreApplication::applicationVersion();
    // The built-in address applies only when the key is absent; a key stored as blank text leaves
    // `config.feed` unset.
    const QString feed =
        defaults.value(feedKey(), QStringLiteral(VEY_UPDATE_FEED_URL)).toString().trimmed();
    // Strict mode yields an invalid QUrl for a malformed address instead of repairing it.
    if (!feed.isEmpty()) config.feed = QUrl(feed, QUrl::StrictMode);
    config.publicKey = builtInUpdateKey();
    return std::make_unique<UpdateController>(std::move(config), std::move(dialogs),
                                              &Updater::updateWillInstallOnQuit, parent);
}

Updater::Updater(std::unique_ptr<UpdateController> controller, QObject* parent)
    : QObject(parent), controller_(std::move(controller)), activate_(raiseFirstWindow) {}

Updater& Updater::shared() {
    // Owned by the application; made again if asked for after it (a test's next application).
    static QPointer<Updater> instance;
    // The application deletes the instance as its child, and QPointer then reads as null.
    if (!instance) {
        QSettings defaults;
        instance = new Updater(makeController(QProcessEnvironment::systemEnvironment(), defaults,
                                              std::make_shared<MessageBoxUpdateDialogs>()),
                               QCoreApplication::instance());
    }
    return *instance;
}

void Updater::checkForUpdates() {
    if (activate_) activate_();
    if (controller_) controller_->checkForUpdates();
}

bool Updater::updateWillInstallOnQuit(const QString& version, std::function<void()> installNow) {
    AutoInstaller::shared().hold(version, std::move(installNow));
    return true;
}

}  // namespace vey
