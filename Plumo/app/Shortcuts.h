#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>
#include <vector>

namespace plumo {

// One keyboard shortcut, always with Ctrl alone.
struct Shortcut {
    QString title;
    QChar key;
    // The screen the shortcut belongs to, when it belongs to one.
    std::optional<QString> screen;

    // What people press here: "Ctrl+O", "Ctrl+↩" for the return key.
    QString label() const;

    bool operator==(const Shortcut&) const = default;
};

size_t qHash(const Shortcut& shortcut, size_t seed = 0) noexcept;

namespace Shortcuts {

const Shortcut& addFiles();
const Shortcut& convert();
const Shortcut& cheatSheet();
// The catalogue, in its order.
const std::vector<Shortcut>& all();

// {"app": "plumo", "shortcuts": [{"keys", "title", "group"?}…]}, indented, keys sorted.
QByteArray json(const std::vector<Shortcut>& shortcuts);

}  // namespace Shortcuts

}  // namespace plumo
