#pragma once

#include <QString>

namespace plumo::cli {

// The French texts of the sources are UTF-8 literals; the build forbids the implicit conversion.
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace plumo::cli
