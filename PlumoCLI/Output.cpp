/*
 * Sends one line, encoded as UTF-8 with a newline added, to standard output, flushed at once, or
 * to standard error.
 */
#include "Commands.h"

#include <cstdio>

namespace plumo::cli {

void out(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void err(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

}  // namespace plumo::cli
