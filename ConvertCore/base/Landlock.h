#pragma once

#include <QString>
#include <QStringList>

// Landlock, the kernel's own sandbox for unprivileged processes: a process gives up, for itself
// and every child it starts afterwards, access to the files that its rules do not name.
namespace plumo::Landlock {

// The Landlock ABI this kernel offers: 0 when it has none or it is turned off.
int abi();

struct Rules {
    QStringList readFiles;     // single files that may be read
    QStringList readTrees;     // folders whose files may be read (and listed), not written
    QStringList executeTrees;  // folders whose files may also be run or mapped as libraries
    QStringList writeFiles;    // single files that may be read and written (/dev/null)
    QStringList fullTrees;     // folders where anything goes: make, write, rename, remove
};

// Restricts this process (all its threads) and its future children to the rules; TCP and, where
// the kernel offers it, signals to processes outside the sandbox are refused too. A path that
// does not exist is left out. Returns the ABI used, 0 when the kernel has no Landlock, or
// -errno when it has but the restriction failed (nothing is restricted then).
int restrict(const Rules& rules);

}  // namespace plumo::Landlock
