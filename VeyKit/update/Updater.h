#pragma once

#include "update/UpdateController.h"

#include <QObject>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

class QSettings;

namespace vey {

// The application's one updater: a controller only when running from an AppImage; the .deb and
// development builds leave updates to the system's package manager.
class Updater : public QObject {
    Q_OBJECT
public:
    // The defaults key of the feed's https address; absent by default (a release bundle may be
    // built with a default, VEY_UPDATE_FEED_URL).
    static QString feedKey();  // "VeyUpdateFeedURL"

    static Updater& shared();

    // The controller for this environment and defaults, or none.
    static std::unique_ptr<UpdateController> makeController(const QProcessEnvironment& environment,
                                                            QSettings& defaults,
                                                            std::shared_ptr<UpdateDialogs> dialogs,
                                                            QObject* parent = nullptr);

    explicit Updater(std::unique_ptr<UpdateController> controller, QObject* parent = nullptr);

    UpdateController* controller() const { return controller_.get(); }

    // The menu entry and the update link: bring the application forward, then check.
    void checkForUpdates();

    // Brings the application forward; by default the first visible window is raised.
    void setActivate(std::function<void()> activate) { activate_ = std::move(activate); }

    // The controller's callback: the update waits for the quit. The auto-installer takes it over.
    static bool updateWillInstallOnQuit(const QString& version, std::function<void()> installNow);

private:
    std::unique_ptr<UpdateController> controller_;
    std::function<void()> activate_;
};

}  // namespace vey
