/*
 * Talks to an already running instance over the session bus with plain libdbus, and turns
 * command-line operands into the URIs sent to it. Requests go through call(), which opens a
 * private connection, checks that the name has an owner, lets the request append its arguments,
 * then blocks for the answer and sorts the result into a Reply. No connection is kept between
 * requests: connect() opens one and the smart pointer closes it on return. The bus address comes
 * from the environment, and exportSessionAddress() shares the same finding with Qt, so it has to
 * run before Qt first opens its session connection.
 */
#include "InstanceBus.h"

#include "AppText.h"

#include "AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <dbus/dbus.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumo::InstanceBus {

namespace {

// The longest wait for one method reply. When it runs out, libdbus returns a null reply and call()
// has to decide between noInstance and noAnswer.
constexpr int kReplyTimeoutMs = 5000;

// A private connection must be closed before its last reference is dropped; libdbus does not do it
// on unref. This deleter therefore suits connections from the "private" functions only, since a
// shared one must not be closed by its user.
struct ConnectionCloser {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A private connection to the session bus, or none.
Connection connect() {
    if (!sessionBusReachable()) return {};
    DBusError error;
    dbus_error_init(&error);
    const std::optional<QString> address = sessionAddress();
    // Without an address, libdbus finds the display's bus as Qt will (X11 autolaunch).
    DBusConnection* raw = address
                              ? dbus_connection_open_private(address->toUtf8().constData(), &error)
                              : dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (raw == nullptr) {
        dbus_error_free(&error);
        return {};
    }
    // From here on, an early return closes and releases the connection too.
    Connection connection(raw);
    // dbus_bus_get_private() makes the process exit when the bus goes away. Turning that off lets
    // a lost bus come back to the caller as a failed call.
    dbus_connection_set_exit_on_disconnect(raw, FALSE);
    // A connection opened by address has not introduced itself to the bus yet and could not call
    // anyone. dbus_bus_get_private() has already registered, so only the address branch does it
    // here.
    if (address && !dbus_bus_register(raw, &error)) {
        dbus_error_free(&error);
        return {};
    }
    return connection;
}

// Whether the name has an owner on the bus; no when the bus cannot say.
bool hasOwner(DBusConnection* connection, const QByteArray& name) {
    DBusError error;
    dbus_error_init(&error);
    const bool owned = dbus_bus_name_has_owner(connection, name.constData(), &error);
    // On failure the function above returns false and fills the error, which must be released;
    // freeing an error that was never set does nothing.
    dbus_error_free(&error);
    return owned;
}

// The empty platform-data dictionary a{sv}.
bool appendPlatformData(DBusMessageIter* args) {
    // An array needs its element signature even when it holds nothing, so the container is opened
    // with "{sv}" and closed at once.
    DBusMessageIter dict;
    return dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &dict) &&
           dbus_message_iter_close_container(args, &dict);
}

// Appends the list as one array of strings (as); an empty list gives an empty array. False, which
// libdbus returns when memory runs out, makes call() drop the message unsent.
bool appendStrings(DBusMessageIter* args, const QStringList& values) {
    DBusMessageIter array;
    if (!dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "s", &array)) return false;
    for (const QString& value : values) {
        const QByteArray utf8 = value.toUtf8();
        // libdbus wants the address of the char pointer and copies the text into the message, so
        // the UTF-8 buffer may end with this iteration.
        const char* text = utf8.constData();
        if (!dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &text)) return false;
    }
    return dbus_message_iter_close_container(args, &array);
}

// Sends one method call and waits for its reply. The failures before a message exists mean
// noInstance, so the caller may run alone; once an owner has been seen, a message that cannot be
// built means noAnswer, because somebody does hold the name.
Reply call(const QString& busName, const char* method,
           const std::function<bool(DBusMessageIter*)>& fill) {
    const QByteArray name = busName.toUtf8();
    // libdbus treats a malformed name as a programming error in the calls below, so it is checked
    // before any of them.
    if (!dbus_validate_bus_name(name.constData(), nullptr)) return Reply::noInstance;
    Connection connection = connect();
    if (!connection) return Reply::noInstance;
    // No owner: nobody to hand over to. Asking first keeps the bus from trying to start one.
    if (!hasOwner(connection.get(), name)) return Reply::noInstance;

    const QByteArray path = objectPath().toUtf8();
    const QByteArray interface = interfaceName().toUtf8();
    Message message(dbus_message_new_method_call(name.constData(), path.constData(),
                                                 interface.constData(), method));
    if (!message) return Reply::noAnswer;
    DBusMessageIter args;
    dbus_message_iter_init_append(message.get(), &args);
    if (!fill(&args)) return Reply::noAnswer;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection.get(), message.get(),
                                                                   kReplyTimeoutMs, &error);
    // An error reply is an answer too: the instance is alive and took the call.
    const bool answered = reply != nullptr;
    if (reply != nullptr) dbus_message_unref(reply);
    // The owner left while we asked: nobody is in the way any more.
    const bool gone = !answered && !hasOwner(connection.get(), name);
    dbus_error_free(&error);
    if (answered) return Reply::answered;
    return gone ? Reply::noInstance : Reply::noAnswer;
}

}  // namespace

QString interfaceName() { return QStringLiteral("org.freedesktop.Application"); }

QString objectPath() {
    // org.freedesktop.Application: the id with dots as slashes and dashes as underscores.
    QString id = AppInfo::bundleID();
    // Both replacements change the local copy in place, after which the leading slash is added:
    // "a.b-c" becomes "/a/b_c". Dashes have to go because D-Bus object paths allow only letters,
    // digits, underscores and slashes.
    return QLatin1Char('/') + id.replace(QLatin1Char('.'), QLatin1Char('/'))
                                  .replace(QLatin1Char('-'), QLatin1Char('_'));
}

// Only the existence of the socket is checked, not that a bus listens on it. With
// XDG_RUNTIME_DIR=/run/user/1000 and the file "bus" in it, the result is
// "unix:path=/run/user/1000/bus".
std::optional<QString> sessionAddress() {
    const QString given = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!given.isEmpty()) return given;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return std::nullopt;
    const QString socket = runtime + QStringLiteral("/bus");
    if (!QFileInfo::exists(socket)) return std::nullopt;
    return QStringLiteral("unix:path=") + socket;
}

// True is no promise: connect() can still come back empty after it.
bool sessionBusReachable() { return sessionAddress() || !qEnvironmentVariableIsEmpty("DISPLAY"); }

// A value already set is left alone, and when DISPLAY is the only lead nothing is exported. Qt
// reads the variable when it first opens the session bus, so a later change would not reach that
// connection.
void exportSessionAddress() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    if (const std::optional<QString> address = sessionAddress()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address->toUtf8());
    }
}

QString noAnswerMessage() {
    return AppText::tr("Plumo est déjà ouvert mais ne répond pas : rien n’a été ouvert. "
                          "Réessaie dans un moment, ou quitte l’autre fenêtre de Plumo.");
}

Reply handOver(const QStringList& uris, const QString& busName) {
    if (uris.isEmpty()) {
        return call(busName, "Activate",
                    [](DBusMessageIter* args) { return appendPlatformData(args); });
    }
    // The list is captured by reference, which holds because call() runs the lambda before it
    // returns.
    return call(busName, "Open", [&uris](DBusMessageIter* args) {
        return appendStrings(args, uris) && appendPlatformData(args);
    });
}

// The arguments must follow the order of the interface, signature "sava{sv}": the action name, an
// empty array of variants since no parameter is passed, then the platform data.
Reply activateAction(const QString& action, const QString& busName) {
    return call(busName, "ActivateAction", [&action](DBusMessageIter* args) {
        const QByteArray utf8 = action.toUtf8();
        const char* text = utf8.constData();
        if (!dbus_message_iter_append_basic(args, DBUS_TYPE_STRING, &text)) return false;
        DBusMessageIter parameters;
        return dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "v", &parameters) &&
               dbus_message_iter_close_container(args, &parameters) && appendPlatformData(args);
    });
}

bool nameOwned(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    if (!dbus_validate_bus_name(utf8.constData(), nullptr)) return false;
    Connection connection = connect();
    return connection && hasOwner(connection.get(), utf8);
}

QStringList urisFromArguments(const QStringList& arguments, const QString& workingFolder) {
    QStringList uris;
    for (const QString& argument : arguments) {
        // An empty operand would otherwise resolve to the working folder itself.
        if (argument.isEmpty()) continue;
        // "plumo://…", "file:///…": a URI with a scheme of more than one letter (not "C:"), typed
        // with its spaces or not.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
        const QUrl url(argument, QUrl::TolerantMode);
        // An existing file wins over the scheme test, so a file named "notes:1.txt" is sent as a
        // path although its name starts like a URI.
        if (scheme.match(argument).hasMatch() && url.isValid() && !QFileInfo::exists(argument)) {
            uris.append(url.toString(QUrl::FullyEncoded));
            continue;
        }
        const QString path = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    }
    return uris;
}

}  // namespace plumo::InstanceBus
