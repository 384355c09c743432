#pragma once

#include <QString>

// Where Plumo keeps its stores: $XDG_DATA_HOME/Plumo, by default ~/.local/share/Plumo.
namespace plumo::SupportFolder {

// The folder's path; it may not exist yet.
QString path();

// A file of the folder ("presets.json").
QString file(const QString& name);

// Creates the folder (and its parents) if needed; false when it cannot be.
bool ensure();

}  // namespace plumo::SupportFolder
