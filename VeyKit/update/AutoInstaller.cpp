/*
 * Keeps one downloaded update with its install callback and asks once a minute whether to run it.
 * hold starts the timer, and poll weighs the session's idle time and canRestartNow through
 * AutoInstall::shouldInstallNow. When both allow it, poll stops the timer, records the version and
 * date, then calls the callback.
 */
#include "update/AutoInstaller.h"

#include "update/AutoInstall.h"

#include <QApplication>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace vey {

AutoInstaller::AutoInstaller(QObject* parent)
    : QObject(parent),
      canRestartNow(&AutoInstaller::noSheetOpen),
      idle_(std::make_shared<SessionIdleTime>()),
      clock_([] { return QDateTime::currentDateTime(); }) {}

AutoInstaller::~AutoInstaller() = default;

AutoInstaller& AutoInstaller::shared() {
    // Owned by the application; made again if asked for after it (a test's next application).
    static QPointer<AutoInstaller> instance;
    if (!instance) instance = new AutoInstaller(QCoreApplication::instance());
    return *instance;
}

bool AutoInstaller::noSheetOpen() {
    // Without a QApplication there are no widgets, so no dialog can stand in the way.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    if (QApplication::activeModalWidget()) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->windowModality() != Qt::NonModal;
    });
}

AutoInstaller::Predicate AutoInstaller::nothingToInterrupt(std::shared_ptr<const WorkState> work,
                                                           Predicate dialogsClosed) {
    return [work = std::move(work), dialogsClosed = std::move(dialogsClosed)] {
        return dialogsClosed() && !work->running() && !work->filesWaiting();
    };
}

void AutoInstaller::hold(const QString& version, std::function<void()> install) {
    stop();
    version_ = version;
    install_ = std::move(install);
    timer_ = new QTimer(this);  // owned: the poll dies with the installer
    timer_->setInterval(pollInterval);
    connect(timer_, &QTimer::timeout, this, &AutoInstaller::poll);
    timer_->start();
}

void AutoInstaller::stop() {
    if (timer_) {
        timer_->stop();
        // poll calls this from the timer's own timeout signal, so the timer must outlive the
        // current call.
        timer_->deleteLater();
    }
    // The QPointer would clear only once the timer is deleted; cleared by hand, timer() answers
    // none at once.
    timer_ = nullptr;
}

void AutoInstaller::poll() {
    if (!timer_ || !install_) return;
    // A session that cannot tell the idle time is never idle: nothing installs behind the user.
    const std::optional<double> idle = idle_ ? idle_->idleSeconds() : std::nullopt;
    if (!idle) return;
    const bool canRestart = canRestartNow && canRestartNow();
    if (!AutoInstall::shouldInstallNow(*idle, canRestart)) return;
    // Stopped before anything else, so a tick during a long install cannot start a second one.
    stop();
    std::optional<QSettings> standard;
    QSettings* defaults = defaults_;
    if (!defaults) defaults = &standard.emplace();
    defaults->setValue(AutoInstall::installedVersionKey(), version_);
    defaults->setValue(AutoInstall::installedDateKey(), clock_());
    // Written out before the install, which may end the process.
    defaults->sync();
    // install_ is emptied before the call, so an update held from inside the callback is not wiped
    // afterwards.
    const std::function<void()> install = std::exchange(install_, {});
    install();
}

}  // namespace vey
