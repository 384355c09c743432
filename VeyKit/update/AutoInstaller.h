#pragma once

#include "update/IdleTime.h"
#include "update/WorkState.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace vey {

// Installs a downloaded update by itself once the user has been away for two minutes and a
// restart would interrupt nothing. Everything runs on the main thread.
class AutoInstaller : public QObject {
    Q_OBJECT
public:
    using Predicate = std::function<bool()>;
    static constexpr std::chrono::seconds pollInterval{60};

    explicit AutoInstaller(QObject* parent = nullptr);
    ~AutoInstaller() override;

    static AutoInstaller& shared();

    // Whether restarting now would interrupt nothing; starts as `noSheetOpen`.
    Predicate canRestartNow;

    // No modal dialog and no window-modal dialog (the sheets of this desktop) is open.
    static bool noSheetOpen();
    // `noSheetOpen`, and the work is neither converting nor holding waiting files.
    static Predicate nothingToInterrupt(std::shared_ptr<const WorkState> work,
                                        Predicate dialogsClosed = noSheetOpen);

    // Takes over a downloaded update; a later hold replaces it.
    void hold(const QString& version, std::function<void()> install);

    // The pending-installation poll, none when nothing is held.
    QTimer* timer() const { return timer_; }

    // Where the rule reads idle time, the clock and the defaults (tests inject them). With no
    // defaults given the standard ones are used.
    void setIdleTime(std::shared_ptr<IdleTime> idle) { idle_ = std::move(idle); }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void setDefaults(QSettings* defaults) { defaults_ = defaults; }

public Q_SLOTS:
    // One tick of the poll.
    void poll();

private:
    void stop();

    QPointer<QTimer> timer_;
    QString version_;
    std::function<void()> install_;
    std::shared_ptr<IdleTime> idle_;
    std::function<QDateTime()> clock_;
    QSettings* defaults_ = nullptr;
};

}  // namespace vey
