#pragma once

// The fuzzers' input as a file: the libraries under test open files by name, as the converters
// do. One file per process, rewritten for every input, in memory (/dev/shm) where it can.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>
#include <cstddef>
#include <cstdint>

namespace plumo::fuzz {

// Removed when the fuzzer ends.
struct InputFile {
    QString path;
    ~InputFile() { QFile::remove(path); }
};

inline QString writeInput(const uint8_t* data, size_t size, const char* extension) {
    static const InputFile input{
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                   : QDir::tempPath()) +
        QStringLiteral("/plumo-fuzz-%1.%2").arg(::getpid()).arg(QString::fromLatin1(extension))};
    const QString& path = input.path;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

}  // namespace plumo::fuzz
