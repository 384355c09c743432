#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vey {

// One "## " heading of a change log and the items under it.
struct ChangelogEntry {
    QString version;
    std::optional<QString> title;
    QStringList bullets;

    bool operator==(const ChangelogEntry&) const = default;
};

}  // namespace vey
