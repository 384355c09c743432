/*
 * Sends one asynchronous D-Bus call and reports back only if the answer is that animations are
 * off. With no session bus, an error or any other answer, the callback is not called, so the
 * caller keeps its own default.
 */
#include "DesktopMotion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace plumo::DesktopMotion {

void ask(QObject* context, std::function<void(bool reduce)> reduce) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    // The call gives up after 2000 ms. The watcher is a child of context, so if context is
    // destroyed first, the callback never runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [reduce = std::move(reduce)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *w;
                         if (reply.isError()) return;
                         // The portal wraps the value in one more variant.
                         QVariant value = reply.value().variant();
                         if (value.canConvert<QDBusVariant>())
                             value = value.value<QDBusVariant>().variant();
                         // Only a real boolean counts: false calls reduce(true), while true or a
                         // value of another type does nothing.
                         if (value.typeId() == QMetaType::Bool && !value.toBool()) reduce(true);
                     });
}

}  // namespace plumo::DesktopMotion
