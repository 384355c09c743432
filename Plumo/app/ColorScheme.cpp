/*
 * Reads the desktop's light or dark preference over the session bus and passes it to a callback.
 * The constructor subscribes to changes, then asks for the current value; both answers go through
 * `prefersDark`, and the callback runs only when that yields a clear choice.
 */
#include "ColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace plumo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read answers a variant inside a variant.
QVariant unwrap(QVariant value) {
    // Peels every layer, so the Read reply and the change signal, which differ in depth, share one
    // path: a variant holding a variant holding 1 gives 1, and a bare 1 is returned as it is.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}
}  // namespace

std::optional<bool> ColorScheme::prefersDark(const QVariant& value) {
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    // A value that is not a number, or one beyond 2 such as 3, counts as no preference.
    if (!ok || scheme == 0 || scheme > 2) return std::nullopt;
    return scheme == 1;
}

ColorScheme::ColorScheme(std::function<void(bool)> apply, QObject* parent)
    : QObject(parent), apply_(std::move(apply)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus the callback is never called.
    if (!bus.isConnected()) return;
    // Subscribed before the read is sent, so a change made while the answer is on its way is not
    // missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    // The answer is awaited for at most 2000 ms, without blocking. The watcher is a child of this
    // object, so no answer reaches it after its destruction.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // Deferred because the watcher is still emitting the signal being handled.
                call->deleteLater();
                if (reply.isError()) return;  // no portal: keep the look chosen at start-up
                if (const std::optional<bool> dark = prefersDark(reply.value().variant()))
                    apply_(*dark);
            });
}

void ColorScheme::settingChanged(const QString& group, const QString& key,
                                 const QDBusVariant& value) {
    // The portal announces changes to other settings through the same signal.
    if (group != kGroup || key != kKey) return;
    if (const std::optional<bool> dark = prefersDark(value.variant())) apply_(*dark);
}

}  // namespace plumo
