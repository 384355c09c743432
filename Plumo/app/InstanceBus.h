#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One Plumo per user: the first process owns the application id on the session bus and answers
// org.freedesktop.Application; later ones hand their files or links over and end.
namespace plumo::InstanceBus {

QString interfaceName();  // "org.freedesktop.Application"
// The application id as a path: "/app/plumo/Plumo".
QString objectPath();

// The session bus address, without starting a bus: DBUS_SESSION_BUS_ADDRESS, else the
// user's $XDG_RUNTIME_DIR/bus socket; none when there is no bus.
std::optional<QString> sessionAddress();
// Whether a session bus may be reached: an address as above, or an X11 display through which
// the bus is found or started (dbus-launch), as every application there does.
bool sessionBusReachable();
// Puts the address found from XDG_RUNTIME_DIR in DBUS_SESSION_BUS_ADDRESS, for Qt's connection.
void exportSessionAddress();

// How a request to the running instance went: it answered; nobody owns the name (or no bus is
// reachable), so the caller runs alone; or the owner never answered, so the caller must not
// start a second window beside it.
enum class Reply { answered, noInstance, noAnswer };

// Sends Open(uris) (or Activate when there are none) to the running instance, waiting for its
// answer. Plain libdbus so that a hand-over loads no Qt application and no display.
Reply handOver(const QStringList& uris, const QString& busName);
// ActivateAction(action) on the running instance.
Reply activateAction(const QString& action, const QString& busName);
// What the second process says on standard error when the first one does not answer.
QString noAnswerMessage();

// Whether a name has an owner on the session bus (without starting anything).
bool nameOwned(const QString& name);

// The command-line operands as URIs: links as given, files as absolute file:// URIs.
QStringList urisFromArguments(const QStringList& arguments, const QString& workingFolder);

}  // namespace plumo::InstanceBus
