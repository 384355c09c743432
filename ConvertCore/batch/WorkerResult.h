#pragma once

#include "base/ConvertError.h"

#include <QString>

// How the program takes a worker's finished file. A worker may have been taken over by a damaged
// file (that is why it is a worker): the name it answers is trusted for nothing. Only a bare name
// in the worker's own folder is opened, without following links, and only a plain file that has
// no other name anywhere is taken; a link, a FIFO, a folder, a path out of the folder or a second
// name of someone else's file never reaches a destination, and the file it names stays as it was.
namespace plumo::Workers {

// The sentence of a result that was refused.
QString refusedResultText();

// Takes `name` from the folder open as `folder` into `staged`, a new path in a folder of the
// program's own on the same file system: a hard link of the very file checked (through its
// descriptor), or a copy read from that descriptor. The name is removed from the worker's folder
// whatever happens. The error when it is refused or cannot be taken.
Outcome takeResult(int folder, const QString& name, const QString& staged);

}  // namespace plumo::Workers
