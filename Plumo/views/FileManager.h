#pragma once

#include <QString>

namespace plumo::FileManager {

// Shows the file selected in the desktop's file manager (org.freedesktop.FileManager1), or
// opens the folder that holds it when no file manager answers on the session bus.
void showItem(const QString& path);

}  // namespace plumo::FileManager
