#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace plumo {

struct OSVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The running kernel's version, major.minor.patch ("6.1.0-27-amd64" gives 6.1.0).
OSVersion runningOSVersion();
OSVersion parseOSVersion(const QString& text);

// morrin://request?kind=bug&from_app=plumo&title=&body=Plumo 1.2 · Linux 6.1.0, with every
// reserved character of a value, "+" included, percent-encoded.
QUrl reportProblemURL(const std::optional<QString>& version, const OSVersion& os);

}  // namespace plumo
