/*
 * Asks up to three sources in turn how long ago the last input was and returns the first answer,
 * in seconds. idleSeconds tries two D-Bus services, then the X server when useX11_ allows it. A
 * source that cannot answer gives none, which passes the question to the next one.
 */
#include "update/IdleTime.h"

#include <QDBusMessage>
#include <QDBusReply>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>

namespace vey {

SessionIdleTime::SessionIdleTime(QDBusConnection bus, bool useX11)
    : bus_(std::move(bus)), useX11_(useX11) {}

std::optional<double> SessionIdleTime::idleSeconds() {
    // The test is for an answer, not for its value: 0.0 seconds, from a user typing right now,
    // ends the search.
    if (std::optional<double> seconds = fromScreenSaver()) return seconds;
    if (std::optional<double> seconds = fromMutter()) return seconds;
    return useX11_ ? fromX11() : std::nullopt;
}

namespace {

// One call with a short timeout and no introspection, so a missing service costs little.
QDBusMessage ask(const QDBusConnection& bus, const QString& service, const QString& path,
                 const QString& interface, const QString& method) {
    // A default message is not a reply, so the QDBusReply made from it is invalid and the caller
    // returns none.
    if (!bus.isConnected()) return {};
    // Blocks the calling thread for at most 2000 ms.
    return bus.call(QDBusMessage::createMethodCall(service, path, interface, method), QDBus::Block,
                    2000);
}

}  // namespace

std::optional<double> SessionIdleTime::fromScreenSaver() {
    const QDBusReply<uint> reply =
        ask(bus_, QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"));
    if (!reply.isValid()) return std::nullopt;
    return static_cast<double>(reply.value());
}

std::optional<double> SessionIdleTime::fromMutter() {
    const QDBusReply<qulonglong> reply =
        ask(bus_, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
            QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
            QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    // Also invalid when the service answers with another type than the one asked for.
    if (!reply.isValid()) return std::nullopt;
    // A reply of 125000 becomes 125.0.
    return static_cast<double>(reply.value()) / 1000.0;  // milliseconds
}

std::optional<double> SessionIdleTime::fromX11() {
    // Under Wayland the X server sees only the input of X programs: its idle time would grow
    // while the user types elsewhere, so it does not count.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    // Closes the connection on each return below; a failed open leaves null, for which unique_ptr
    // does not call XCloseDisplay.
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return std::nullopt;
    int event = 0;
    int error = 0;
    if (!XScreenSaverQueryExtension(display.get(), &event, &error)) return std::nullopt;
    // Declared after the display, so it is freed before the connection closes.
    const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
    if (!info ||
        !XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), info.get()))
        return std::nullopt;
    return static_cast<double>(info->idle) / 1000.0;  // milliseconds
}

}  // namespace vey
