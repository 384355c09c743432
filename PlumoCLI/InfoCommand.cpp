/*
 * Prints the metadata of one picture, as indented text or as a JSON array. Arguments are parsed
 * against the `info` entry of the option table, then the image library is started, the file
 * checked and its sections read, with Plumo's own mark appended last. Both outputs come from that
 * one list; JSON adds an identifier to each section and row. The result is the exit code: 0 for
 * output or help, 1 for an image or file problem, 2 for bad usage.
 */
#include "Commands.h"

#include "CliText.h"
#include "ConversionStart.h"
#include "FileArgument.h"

#include "HelpText.h"
#include "OptionTable.h"

#include "base/ConvertError.h"
#include "base/CoreText.h"
#include "base/SourceFile.h"
#include "base/SourceMark.h"
#include "image/MetadataSection.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace plumo::cli {

namespace {

// Stable English names beside the labels (in the user's language), so scripts do not depend on the
// wording. The metadata families already use exiv2's key names.
QString sectionId(const QString& name) { return name.toLower(); }

// Matches on the translated label, so the keys here must be the very strings the rows carry; a
// label that matches nothing comes back as itself, or in lower case within Image. Both tables are
// filled at their first use and keep the language of that moment.
QString rowId(const QString& section, const QString& key) {
    if (section == QLatin1String("Plumo")) {
        static const QHash<QString, QString> plumo{
            {CliText::tr("Écrit par"), QStringLiteral("written_by")},
            {QStringLiteral("Original"), QStringLiteral("source")},
            {CliText::tr("Réglages"), QStringLiteral("settings")},
        };
        return plumo.value(key, key);
    }
    if (section != QLatin1String("Image")) return key;
    static const QHash<QString, QString> ids{
        {CoreText::tr("Largeur"), QStringLiteral("width")},
        {CoreText::tr("Hauteur"), QStringLiteral("height")},
        {CoreText::tr("Couleurs"), QStringLiteral("color_space")},
        {CoreText::tr("Profil"), QStringLiteral("icc_profile")},
        {CoreText::tr("Transparence"), QStringLiteral("alpha")},
    };
    return ids.value(key, key.toLower());
}

// The mark Plumo leaves on its outputs, as a section of its own: hashes only, no path.
std::optional<MetadataSection> writtenByPlumo(const QString& path) {
    const auto mark = SourceMark::read(path);
    if (!mark) return std::nullopt;
    MetadataSection section;
    section.name = QStringLiteral("Plumo");
    section.rows = {{CliText::tr("Écrit par"), QStringLiteral("Plumo")},
                    {QStringLiteral("Original"), mark->source},
                    {CliText::tr("Réglages"), mark->settings}};
    return section;
}

}  // namespace

int infoCommand(const QStringList& args) {
    // Dereferenced unchecked: `info` is a fixed entry of commands().
    const Command& info = *command(QStringLiteral("info"));
    const QString usage = CliText::tr("Utilisation : plumo-cli info ") + info.operands;
    QString error;
    const auto parsed = parseOptions(info.options, args, &error);
    if (!parsed) {
        err(error + QLatin1Char('\n') + usage);
        return 2;
    }
    // Looked at before the operand count, so `info --help` works without a file.
    if (parsed->has(QStringLiteral("help"))) {
        out(commandHelp(info).trimmed());
        return 0;
    }
    const bool json = parsed->has(QStringLiteral("json"));
    const QStringList& files = parsed->operands;
    if (files.size() != 1) {
        err(usage);
        return 2;
    }
    // Comes before MetadataSection::read(), but after help and usage mistakes have returned, so
    // those do not start the library.
    if (!startImagesHere()) {
        err(imagesFailText());
        return 1;
    }
    const QString path = QFileInfo(files.first()).absoluteFilePath();
    // The name is judged as it was typed, the file by its absolute path; the second check runs
    // only when the first finds nothing.
    std::optional<ConvertError> bad = unreadableName(files.first());
    if (!bad) bad = SourceFile::problem(path);
    if (bad) {
        err(CliText::tr("%1 : %2").arg(files.first(), bad->description()));
        return 1;
    }
    QList<MetadataSection> sections = MetadataSection::read(path);
    if (sections.isEmpty()) {
        err(CliText::tr("%1 : %2").arg(files.first(), ConvertError::unreadable().description()));
        return 1;
    }
    // Appended after the emptiness test, so a mark alone does not make an unreadable picture count
    // as read.
    if (auto plumo = writtenByPlumo(path)) sections << *plumo;
    if (json) {
        QJsonArray array;
        for (const MetadataSection& section : sections) {
            QJsonArray rows;
            for (const MetadataSection::Row& row : section.rows)
                rows.append(QJsonObject{{QStringLiteral("key"), row.key},
                                        {QStringLiteral("id"), rowId(section.name, row.key)},
                                        {QStringLiteral("value"), row.value}});
            array.append(QJsonObject{{QStringLiteral("name"), section.name},
                                     {QStringLiteral("id"), sectionId(section.name)},
                                     {QStringLiteral("rows"), rows}});
        }
        out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed());
        return 0;
    }
    bool first = true;
    for (const MetadataSection& section : sections) {
        // A blank line goes between sections, not before the first or after the last.
        if (!first) out(QString());
        first = false;
        out(section.name);
        for (const MetadataSection::Row& row : section.rows)
            out(QStringLiteral("  ") + CliText::tr("%1 : %2").arg(row.key, row.value));
    }
    return 0;
}

}  // namespace plumo::cli
