#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The token of the completion notices, kept in the Secret Service (service "plumo", account
// "ntfy"), read through QtKeychain. Never logged nor shown.
namespace plumo::NoticeToken {

// Reads it without blocking; `done` gets it trimmed, or none when there is no such item or no
// keyring, on `context`'s thread, unless `context` is gone by then.
void read(QObject* context, std::function<void(std::optional<QString>)> done);

}  // namespace plumo::NoticeToken
