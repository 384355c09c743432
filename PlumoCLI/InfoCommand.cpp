#include "Commands.h"
#include "FileArgument.h"

#include "base/ConvertError.h"
#include "base/SourceFile.h"
#include "image/MetadataSection.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace plumo::cli {

int infoCommand(const QStringList& args) {
    bool json = false;
    QStringList files;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--json"))
            json = true;
        else if (arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
            err(QStringLiteral(
                    "Option inconnue : %1\nUtilisation : plumo-cli info FICHIER [--json]")
                    .arg(arg));
            return 2;
        } else
            files << arg;
    }
    if (files.size() != 1) {
        err(QStringLiteral("Utilisation : plumo-cli info FICHIER [--json]"));
        return 2;
    }
    const QString path = QFileInfo(files.first()).absoluteFilePath();
    std::optional<ConvertError> bad = unreadableName(files.first());
    if (!bad) bad = SourceFile::problem(path);
    if (bad) {
        err(files.first() + QStringLiteral(" : ") + bad->description());
        return 1;
    }
    const QList<MetadataSection> sections = MetadataSection::read(path);
    if (sections.isEmpty()) {
        err(files.first() + QStringLiteral(" : ") + ConvertError::unreadable().description());
        return 1;
    }
    if (json) {
        QJsonArray array;
        for (const MetadataSection& section : sections) {
            QJsonArray rows;
            for (const MetadataSection::Row& row : section.rows)
                rows.append(QJsonObject{{QStringLiteral("key"), row.key},
                                        {QStringLiteral("value"), row.value}});
            array.append(QJsonObject{{QStringLiteral("name"), section.name},
                                     {QStringLiteral("rows"), rows}});
        }
        out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed());
        return 0;
    }
    bool first = true;
    for (const MetadataSection& section : sections) {
        if (!first) out(QString());
        first = false;
        out(section.name);
        for (const MetadataSection::Row& row : section.rows)
            out(QStringLiteral("  ") + row.key + QStringLiteral(" : ") + row.value);
    }
    return 0;
}

}  // namespace plumo::cli
