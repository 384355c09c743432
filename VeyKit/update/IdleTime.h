#pragma once

#include <QDBusConnection>

#include <optional>

namespace vey {

// Seconds since the user's last input of any kind; none when the session cannot tell, which
// counts as never idle.
class IdleTime {
public:
    virtual ~IdleTime() = default;
    virtual std::optional<double> idleSeconds() = 0;
};

// The session's own answer: org.freedesktop.ScreenSaver, then GNOME's Mutter idle monitor on the
// given bus, then the X server's XScreenSaver extension (in an X11 session only).
class SessionIdleTime : public IdleTime {
public:
    explicit SessionIdleTime(QDBusConnection bus = QDBusConnection::sessionBus(),
                             bool useX11 = true);
    std::optional<double> idleSeconds() override;

    std::optional<double> fromScreenSaver();
    std::optional<double> fromMutter();
    static std::optional<double> fromX11();

private:
    QDBusConnection bus_;
    bool useX11_;
};

}  // namespace vey
