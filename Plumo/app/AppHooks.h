#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace plumo {

class Model;

// The update layer's way into the application: the menus and the plumo://update link call
// these; prepareUpdates fills them in at start-up.
struct AppHooks {
    // "Rechercher les mises à jour…" and plumo://update; none: the package manager's note.
    std::function<void()> checkForUpdates;
    // "Quoi de neuf…"; none: the menu entry is disabled.
    std::function<void()> showWhatsNew;
    // The note under "Rechercher les mises à jour…", when there is one.
    std::function<std::optional<QString>()> updateNote;
    // Asked by the auto-installer before it restarts the application.
    std::function<bool()> mayRestartNow;
};

// Start-up steps 3 and 4: hands the auto-installer its restart test, prepares the updates and
// shows what's new after an update. The update layer gives this its body.
void prepareUpdates(AppHooks& hooks, Model& model);

}  // namespace plumo
