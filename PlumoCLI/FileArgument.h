#pragma once

#include "base/ConvertError.h"

#include <QString>

#include <optional>

// What is checked of a file named on the command line before it joins a batch.
namespace plumo::cli {

// A name whose bytes are not UTF-8 reaches the program with those bytes replaced (U+FFFD), so
// the file can no longer be found by it: say so, rather than that it does not exist.
std::optional<ConvertError> unreadableName(const QString& argument);

// Removes the work folders a killed Plumo left (see WorkFolder::removeStale); run at start.
void removeLeftovers();

}  // namespace plumo::cli
