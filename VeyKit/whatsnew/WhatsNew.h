#pragma once

#include "whatsnew/ChangelogEntry.h"
#include "whatsnew/StyledText.h"

#include <QList>
#include <QString>

#include <optional>

class QSettings;

namespace vey::WhatsNew {

// The defaults key holding the last version whose news the user has been given.
QString lastSeenKey();

// The change log carried in the program's resources (":/CHANGELOG.md"), or empty text.
QString bundledChangelog();

QList<ChangelogEntry> parse(const QString& text);

// Whether version text `a` is greater than `b`, compared piece by piece (1.10 > 1.9, 1.2 == 1.2.0).
bool isNewer(const QString& a, const QString& than);

// The parsed entries newer than `version`, in document order.
QList<ChangelogEntry> entries(const QString& text, const QString& newerThan);

// The entries to give a user upgrading to `current`; records `current` as seen. `domain` is the
// path of the application's own settings file: with no version recorded, a non-empty one means
// an existing user (who gets every entry), a missing or empty one a new user (who gets nothing).
QList<ChangelogEntry> pending(const QString& current, const QString& changelog, QSettings& defaults,
                              const std::optional<QString>& domain);

// At launch: records the running version as seen (no window opens). Nothing without a version.
void showIfUpdated(const QString& appName);

// Opens the one "Quoi de neuf" window; without entries it lists every entry of the change log.
void show(const QString& appName, const std::optional<QList<ChangelogEntry>>& entries = {});

// The parts between pairs of "**" in bold.
StyledText styled(const QString& text);

}  // namespace vey::WhatsNew
