#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

namespace plumo::test {

// This process's environment with no display, no session bus and no chosen Qt platform: what
// `plumo` must cope with on a server.
QProcessEnvironment withoutDisplay();

// Runs the `plumo` program built with the tests (PLUMO_APP) in that environment and waits for
// it; returns its exit code, or -1 when it did not end normally.
int runPlumo(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr);

}  // namespace plumo::test
