/*
 * Finds the picture that stands for the application by trying sources in order and taking the
 * first that can be drawn. The theme is asked only when the program sits in an installed prefix;
 * the file paths are relative, so they depend on the working folder.
 */
#include "AppMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace vey::AppMark {

bool isInstalled() {
    // cleanPath drops a trailing slash and "..", so the suffix test sees the real last folder.
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    return dir.endsWith(QStringLiteral("/bin")) &&
           QFileInfo::exists(dir + QStringLiteral("/../share/applications"));
}

QString withoutDiacritics(const QString& name) {
    // Form D splits "é" into "e" and a combining accent, which the loop drops. A letter without
    // such a decomposition, like "ø", stays.
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) plain.append(c);
    }
    return plain;
}

QIcon icon(const QString& name) {
    const QString themeName = QGuiApplication::desktopFileName();
    if (isInstalled() && !themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) {
        return QIcon::fromTheme(themeName);
    }
    const QStringList candidates = {
        QStringLiteral("assets/AppIcon.svg"),
        QStringLiteral("assets/AppIcon.png"),
        QStringLiteral("design/") + withoutDiacritics(name) + QStringLiteral(".svg"),
    };
    for (const QString& candidate : candidates) {
        if (!QFileInfo(candidate).isReadable()) continue;
        QIcon file(candidate);
        // An icon that lists no sizes still counts if it renders at 30 × 30.
        if (!file.availableSizes().isEmpty() || !file.pixmap(30, 30).isNull()) return file;
    }
    return QGuiApplication::windowIcon();
}

}  // namespace vey::AppMark
