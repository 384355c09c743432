#pragma once

#include <QIcon>
#include <QString>

namespace vey::AppMark {

// The application's icon: the desktop's icon theme for an installed program; in a development
// run the icon in the working folder's assets/ (or design/<name>.svg); else the window icon.
QIcon icon(const QString& name);

// Whether the program runs from an installed prefix (…/bin) rather than a build folder.
bool isInstalled();

// "Plumo", "Théâtre" → "Theatre": the name as a file name in design/.
QString withoutDiacritics(const QString& name);

}  // namespace vey::AppMark
