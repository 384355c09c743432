#pragma once

#include <QString>

#include <functional>

// Showing a file in the desktop's file manager.
namespace plumo::FileManager {

// Where a reveal goes when no file manager answers on the session bus: the folder opened by the
// desktop's default handler. Tests replace it.
using FolderOpener = std::function<bool(const QString& folder)>;
bool openWithDesktop(const QString& folder);

// Asks the file manager (org.freedesktop.FileManager1.ShowItems) to show the file's folder with
// the file selected, and opens the folder with `fallback` when no file manager answers. Returns
// at once; the answer is awaited on the event loop.
void showItem(const QString& path, FolderOpener fallback = openWithDesktop);

}  // namespace plumo::FileManager
