// Feeds arbitrary text to the plumo://convert link parser, against this machine's home: whatever
// it accepts must be a clean absolute local file inside a hand-over folder.
#include "ConvertLink.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString home = QDir::homePath();
    for (const QUrl& url : {QUrl(text), QUrl(QStringLiteral("plumo://convert?file=") + text)}) {
        const std::optional<plumo::ConvertLink> link = plumo::ConvertLink::parse(url, home);
        if (!link) continue;
        if (link->refused < 0) __builtin_trap();
        for (const QUrl& file : link->files) {
            const QString path = file.toLocalFile();
            if (!file.isLocalFile() || QDir::cleanPath(path) != path || path.contains(QChar(0)) ||
                !plumo::ConvertLink::isAllowed(file, home)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
