#pragma once

#include <QObject>

#include <functional>

namespace plumo::DesktopMotion {

// Asks the desktop, through the settings portal (org.freedesktop.portal.Settings), whether its
// animations are off (GNOME's "enable-animations", which other desktops' portals also answer);
// `reduce` is called (with true) only when they are, on `context`'s thread.
void ask(QObject* context, std::function<void(bool reduce)> reduce);

}  // namespace plumo::DesktopMotion
