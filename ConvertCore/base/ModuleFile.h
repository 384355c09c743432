#pragma once

#include <QString>
#include <QStringList>

// Where a module Plumo loads on demand (a library of its own, such as the media engine) is found:
// the first existing file of `given` (a setting), then of the running program's prefix
// (../lib/plumo/<name>, a bundle or a moved package), beside the program (a build tree), then
// of `fixed` (where this build installs it, where it built it). Empty when none exists.
namespace plumo::ModuleFile {

QString find(const QString& name, const QStringList& given, const QStringList& fixed);

// The address of `symbol` in the module at `path`, loaded once and never unloaded (its libraries
// keep threads and globals for the rest of the process); null when the path is empty, the file
// does not load or lacks the symbol.
void* entry(const QString& path, const char* symbol);

}  // namespace plumo::ModuleFile
