#pragma once

#include <QString>

// Dates of files on disk.
namespace plumo::FileDates {

// Gives `to` the modification time of `from` (to the nanosecond), leaving its other times as
// they are. False when either file cannot be reached.
bool copyModificationTime(const QString& from, const QString& to);

}  // namespace plumo::FileDates
