#pragma once

#include "ConvertArguments.h"
#include "InputFiles.h"

#include <QStringList>

#include <vector>

namespace plumo::cli {

// What the flags given cannot do with these files, one French line each, said once per batch: a
// value brought into its range (and `settings` changed to it, so what is recorded is what is
// used), a codec the container does not take, a flag for a kind of file that is not there.
QStringList notApplicable(const ConvertArguments& request, ConversionSettings* settings,
                          const std::vector<InputFile>& files);

}  // namespace plumo::cli
