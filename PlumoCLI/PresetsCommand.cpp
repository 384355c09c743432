/*
 * Runs the presets command: its arguments go through the shared option parser, then the first
 * operand picks the action. An action runs only with the right number of operands; everything else
 * falls through to the usage line. Results go to standard output and notices to standard error, so
 * piped output holds data alone. The returned code is 0 for success, 2 for a usage error or an
 * unknown preset, and 1 when an export or import did not fully succeed.
 */
#include "Commands.h"

#include "CliText.h"

#include "HelpText.h"
#include "OptionTable.h"

#include "presets/PresetLibrary.h"
#include "presets/Summary.h"

#include <QFileInfo>

namespace plumo::cli {

namespace {

const QString kUsage = CliText::tr(
    "Utilisation : plumo-cli presets list | show ID | export ID FICHIER | import FICHIER...");

// A name from a hand-made file may hold tabs, line breaks or terminal escapes: on one line of
// tab-separated output they become spaces. The stored name is not changed.
QString oneLine(QString text) {
    // The text is taken by value, so the caller's string stays intact. The ranges cover the C0
    // controls, DEL with the C1 controls, and the Unicode line and paragraph separators. Each
    // becomes one space, so the length does not change: "a", tab, "b" gives "a b".
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
    }
    return text;
}

int usage() {
    err(kUsage);
    return 2;
}

// Shared by show and export: the message is already printed when this returns nothing, so callers
// just return 2.
std::optional<Preset> findOrSay(const PresetLibrary& library, const QString& key) {
    auto preset = library.find(key);
    if (!preset)
        err(CliText::tr("Aucun préréglage ne s’appelle « %1 » : « plumo-cli presets list » les "
                           "montre tous.")
                .arg(key));
    return preset;
}

void warnIfUnreadable(const PresetLibrary& library) {
    if (library.storeWasUnreadable()) {
        err(CliText::tr("« %1 » ne se lit pas : ses préréglages ne sont pas montrés.")
                .arg(library.store().file));
    }
}

}  // namespace

int presetsCommand(const QStringList& input) {
    // Options first (only --help), so that "-x" is refused and "--" lets a file start with "-".
    const Command& presets = *command(QStringLiteral("presets"));
    QString usageError;
    const auto parsed = parseOptions(presets.options, input, &usageError);
    if (!parsed) {
        err(usageError);
        return usage();
    }
    // Help is answered before the operands are looked at and before the library is created, so it
    // needs no store.
    if (parsed->has(QStringLiteral("help"))) {
        out(commandHelp(presets).trimmed());
        return 0;
    }
    const QStringList& args = parsed->operands;
    if (args.isEmpty()) return usage();
    const QString action = args.first();
    PresetLibrary library(PresetStore::standard());

    // The exact count matters: "list extra" matches no branch and ends in the usage line.
    if (action == QLatin1String("list") && args.size() == 1) {
        warnIfUnreadable(library);
        for (const Preset& p : library.all())
            out(oneLine(p.id) + QLatin1Char('\t') + oneLine(p.name) + QLatin1Char('\t') +
                summary(p.options));
        return 0;
    }
    if (action == QLatin1String("show") && args.size() == 2) {
        const auto preset = findOrSay(library, args[1]);
        if (!preset) return 2;
        // Trimmed because out() adds its own newline.
        out(QString::fromUtf8(preset->encode()).trimmed());
        return 0;
    }
    if (action == QLatin1String("export") && args.size() == 3) {
        const auto preset = findOrSay(library, args[1]);
        if (!preset) return 2;
        QString error;
        if (!library.exportPreset(*preset, QFileInfo(args[2]).absoluteFilePath(), &error)) {
            err(*library.message() + QLatin1Char(' ') + error);
            return 1;
        }
        return 0;
    }
    if (action == QLatin1String("import") && args.size() >= 2) {
        QStringList files;
        for (const QString& f : args.mid(1)) files << QFileInfo(f).absoluteFilePath();
        // Read before the import, because the notice further down concerns the store as it was
        // beforehand.
        const bool wasUnreadable = library.storeWasUnreadable();
        // Refused files alone leave the store as it is, not even rewritten.
        const PresetLibrary::ImportReport report = library.importFiles(files, false);
        // Refusals are told even when the save then fails, so the user sees both problems.
        for (const QString& refusal : report.refusals) err(refusal);
        if (!report.saved) {
            err(CliText::tr("Les préréglages n’ont pas pu être enregistrés. ") +
                report.saveError);
            return 1;
        }
        if (wasUnreadable) {
            err(CliText::tr("L’ancien « %1 », illisible, a été mis de côté à côté du nouveau.")
                    .arg(library.store().file));
        }
        for (const Preset& p : report.added)
            out(oneLine(p.id) + QLatin1Char('\t') + oneLine(p.name));
        // A partial import keeps what it could: with three files of one preset each and one
        // refused, two lines are printed and the code is 1.
        return report.refusals.isEmpty() ? 0 : 1;
    }
    return usage();
}

}  // namespace plumo::cli
