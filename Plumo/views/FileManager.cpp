/*
 * Shows a file selected in its folder through a D-Bus call, and falls back on opening the folder
 * alone. showItem works out the folder first, since both fallback paths need it: at once when
 * there is no session bus, or later, on the event loop, when the reply is an error, a timeout
 * included.
 */
#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace plumo::FileManager {

namespace {

// A file manager that is there answers at once; one that is being started by the bus may take a
// moment, but not this long.
constexpr int kAnswerTimeoutMs = 3000;

}  // namespace

bool openWithDesktop(const QString& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void showItem(const QString& path, FolderOpener fallback) {
    const QString folder = QFileInfo(path).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback) fallback(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes URIs, not paths, so the path goes out as an encoded file URL.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs));
    // The lambda runs after showItem has returned, so it holds its own copies of folder and
    // fallback. The watcher has no parent and must delete itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, fallback = std::move(fallback)] {
                         const QDBusPendingReply<> reply = *watcher;
                         if (reply.isError() && fallback) fallback(folder);
                         watcher->deleteLater();
                     });
}

}  // namespace plumo::FileManager
