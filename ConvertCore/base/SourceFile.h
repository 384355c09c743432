#pragma once

#include "ConvertError.h"

#include <QString>

#include <optional>

// What is checked of a source before any library opens it.
namespace plumo::SourceFile {

// Why the file cannot be read, or none when it is a readable regular file (links followed).
// A FIFO or a device is refused here: opening one may block for ever, reading it may never end.
std::optional<ConvertError> problem(const QString& path);

// Whether both paths name the same file (same device and inode: links and other spellings too).
bool same(const QString& a, const QString& b);

}  // namespace plumo::SourceFile
