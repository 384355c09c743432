/*
 * Turns a preset's name into a single file name, replacing characters one for one.
 */
#include "ExportName.h"

#include "ModelText.h"

namespace plumo {

QString exportFileName(const QString& presetName) {
    QString name;
    name.reserve(presetName.size());
    for (const QChar c : presetName) {
        // Tabs and line breaks are control characters too. "Photo 16/9" becomes "Photo
        // 16-9.veypreset".
        const bool unsafe = c == QLatin1Char('/') || c.category() == QChar::Other_Control;
        name += unsafe ? QLatin1Char('-') : c;
    }
    // "." and ".." would name folders, not files.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = ModelText::tr("Préréglage");
    return name + QStringLiteral(".veypreset");
}

}  // namespace plumo
