#pragma once

#include <QString>

namespace vey {

// What the update check says where the program does not update itself (a .deb, a source build):
// updates come from where the program came from, and the text names only what exists here.
// `program` is the running program's path; `package` the Debian package that would hold it;
// `dpkgInfo` dpkg's database folder (tests give one of their own).
QString installOriginText(const QString& appName, const QString& program, const QString& package,
                          const QString& dpkgInfo = QStringLiteral("/var/lib/dpkg/info"));

}  // namespace vey
