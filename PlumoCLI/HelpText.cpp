/*
 * Builds the terminal help, the man page and the bash, zsh and fish completion scripts as strings
 * from the same command and option tables, so a new option reaches them all without a change here.
 * Small helpers turn one option or one list into the form a target needs, and each target has its
 * own escaping, which must be applied to table text before it is inserted. The exit status and
 * interruption texts are shared by the help and the man page. Nothing is printed here: the public
 * functions return the finished text.
 */
#include "HelpText.h"
#include "Utf8.h"

#include "CliText.h"

namespace plumo::cli {

namespace {

// "valeurs : webp, avif… ; unité : pixels ; défaut : 80": what the option takes and assumes.
QString facts(const Option& option) {
    // Stays empty for an option with no choices, unit or default; callers test for that to leave
    // out the line.
    QStringList parts;
    if (!option.choices.isEmpty())
        parts << CliText::tr("valeurs : ") + option.choices.join(QStringLiteral(", "));
    if (!option.unit.isEmpty()) parts << CliText::tr("unité : ") + option.unit;
    if (!option.defaultText.isEmpty()) parts << CliText::tr("défaut : ") + option.defaultText;
    return parts.join(QStringLiteral(" ; "));
}

// Each option takes two or three lines: its synopsis indented by 2, then its help and any facts
// indented by 8.
QString optionLines(const std::vector<Option>& options) {
    QString text;
    for (const Option& option : options) {
        text += QStringLiteral("  ") + option.synopsis() + QStringLiteral("\n        ") +
                option.help + QLatin1Char('\n');
        if (const QString more = facts(option); !more.isEmpty())
            text += QStringLiteral("        ") + more + QLatin1Char('\n');
    }
    return text;
}

// Has no final period, because programHelp and manPage each add one.
QString exitStatus() {
    return CliText::tr("0 quand chaque fichier a été converti ou passé, 1 quand l’un a échoué (son message en "
      "français sur l’erreur standard), 2 pour une erreur d’utilisation, 128 plus le numéro du "
      "signal quand une interruption l’a arrêté (130 pour Ctrl-C)");
}

// Describes what convertCommand does on the first and second signal; change the two together.
QString interruptText() {
    return CliText::tr("Un premier Ctrl-C (ou SIGTERM, ou SIGHUP) laisse finir les conversions en cours et n’en "
      "commence plus ; un second les arrête sans laisser de fichier partiel.");
}

// roff: backslashes doubled, hyphens kept as hyphens, no line starting with a control character.
QString roff(QString text) {
    // Backslashes go first, since the replacement of hyphens adds backslashes that must stay
    // single. "a-b" becomes "a\-b", and a lone backslash becomes "\e".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // A dot or an apostrophe at the start of a line would be read as a roff request; the
    // zero-width "\&" before it makes it plain text. Only the start of the whole text is tested,
    // so pass one line at a time.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

QString roffOptions(const std::vector<Option>& options) {
    QString text;
    for (const Option& option : options) {
        // .TP takes the next line as the tag and what follows as its indented body, so the names
        // must all stay on the single .B line.
        text += QStringLiteral(".TP\n.B ");
        if (!option.shortName.isNull())
            text += roff(QStringLiteral("-") + option.shortName) + QStringLiteral(", ");
        text += roff(option.longForm());
        // The value name is set in italics inside the bold line. It is escaped on its own, because
        // roff() would turn the font codes around it into visible text.
        if (option.takesValue())
            text += QStringLiteral(" \\fI") + roff(option.valueName) + QStringLiteral("\\fR");
        // The period is added here, so help texts in the table are written without one.
        text += QLatin1Char('\n') + roff(option.help) + QStringLiteral(".\n");
        if (const QString more = facts(option); !more.isEmpty())
            text += QStringLiteral(".br\n") + roff(more) + QStringLiteral(".\n");
    }
    return text;
}

// "convert [options] FICHIER...", "tools".
QString usageOf(const Command& c) {
    return c.operands.isEmpty() ? c.name : c.name + QLatin1Char(' ') + c.operands;
}

QString words(const QStringList& list) { return list.join(QLatin1Char(' ')); }

// Every spelling of the options, for the shells.
QStringList spellings(const std::vector<Option>& options) {
    // The long form is listed for every option, the short one only where it exists.
    QStringList list;
    for (const Option& o : options) {
        list << o.longForm();
        if (!o.shortName.isNull()) list << QStringLiteral("-") + o.shortName;
    }
    return list;
}

QStringList commandNames() {
    QStringList names;
    for (const Command& c : commands()) names << c.name;
    return names;
}

// The generated function first looks for the command, the first word that does not start with a
// hyphen, and leaves its index in i. For "plumo-cli convert -f " with the cursor at the end, i is
// 1, cmd is "convert", prev is "-f" and cur is empty. Without a command it offers the command
// names and program options.
QString bashScript() {
    QString text =
        s("# bash completion for plumo-cli: made by `plumo-cli --completion bash` from its option "
          "table.\n"
          "_plumo_cli() {\n"
          "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} cmd= i\n"
          "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
          "        case ${COMP_WORDS[i]} in -*) ;; *) cmd=${COMP_WORDS[i]}; break ;; esac\n"
          "    done\n"
          "    if [[ -z $cmd ]]; then\n");
    text += QStringLiteral("        COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n")
                .arg(words(commandNames() + spellings(programOptions())));
    text += QStringLiteral("        return\n    fi\n    case $cmd in\n");
    for (const Command& c : commands()) {
        // An inner case on the previous word handles option values. Each of its branches returns,
        // so the general completion after it runs only when the cursor is not on such a value.
        text += QStringLiteral("    %1)\n        case $prev in\n").arg(c.name);
        for (const Option& o : c.options) {
            // The word after a plain switch is not its value, so it falls through to the general
            // completion.
            if (!o.takesValue()) continue;
            QStringList names{o.longForm()};
            if (!o.shortName.isNull()) names << QStringLiteral("-") + o.shortName;
            // The fallback for a free value, such as a number: return without suggestions, so that
            // no file names are offered. A list of choices wins over the kind of value. For
            // presets, "$1" is the name of the command being completed, which bash passes to the
            // function, so the list comes from the program the user is typing.
            QString action = QStringLiteral("return");
            if (!o.choices.isEmpty())
                action = QStringLiteral("COMPREPLY=($(compgen -W '%1' -- \"$cur\")); return")
                             .arg(words(o.choices));
            else if (o.kind == ValueKind::folder)
                action = QStringLiteral("COMPREPLY=($(compgen -d -- \"$cur\")); return");
            else if (o.kind == ValueKind::file)
                action = QStringLiteral("COMPREPLY=($(compgen -f -- \"$cur\")); return");
            else if (o.kind == ValueKind::preset)
                // Ids and names, one a line: a name may hold spaces.
                action = QStringLiteral(
                    "local IFS=$'\\n'; COMPREPLY=($(compgen -W \"$(\"$1\" presets list 2>/dev/null "
                    "| cut -f1,2 | tr '\\t' '\\n')\" -- \"$cur\")); return");
            // The spellings joined by "|" form one case pattern, so both the long and the short
            // option lead to the same action.
            text += QStringLiteral("        %1) %2 ;;\n").arg(names.join(QLatin1Char('|')), action);
        }
        text += QStringLiteral("        esac\n");
        // A word starting with a hyphen completes to the command's options; the branches added
        // below apply only to other words.
        text += QStringLiteral(
                    "        if [[ $cur == -* ]]; then\n"
                    "            COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n")
                    .arg(words(spellings(c.options)));
        // Action names are offered only for the word right after the command, at i+1. An action's
        // table text may go on with its operands, so only its first word is kept: "import FICHIER"
        // would give "import".
        if (!c.actions.empty()) {
            QStringList first;
            for (const auto& [action, help] : c.actions)
                first << action.section(QLatin1Char(' '), 0, 0);
            text += QStringLiteral(
                        "        elif [[ ${COMP_WORDS[i+1]} == \"$cur\" ]]; then\n"
                        "            COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n")
                        .arg(words(first));
        }
        // A command without operands gets no else branch and so no file names.
        if (!c.operands.isEmpty())
            text +=
                QStringLiteral("        else\n            COMPREPLY=($(compgen -f -- \"$cur\"))\n");
        text += QStringLiteral("        fi ;;\n");
    }
    // "filenames" makes bash treat the results as file names, quoting spaces and adding a slash to
    // folders. "bashdefault" lets it try its own completions when the function returns none.
    text += QStringLiteral(
        "    esac\n}\ncomplete -o filenames -o bashdefault -F _plumo_cli plumo-cli\n");
    return text;
}

// Inside a zsh _arguments description: brackets and colons are special.
QString zshEscaped(QString text) {
    // The backslash must come first in the list, or the backslashes added for the other characters
    // would be doubled. "a:b" becomes "a\:b".
    for (const char* c : {"\\", "[", "]", ":", "'"})
        text.replace(QLatin1String(c), QStringLiteral("\\") + QLatin1String(c));
    // The result sits inside a single-quoted shell string, where a backslash cannot escape a
    // quote. The string is closed, a quote is added and the string is reopened: "l'un" becomes
    // "l'\''un".
    text.replace(QStringLiteral("\\'"), QStringLiteral("'\\''"));
    return text;
}

// Produces one _arguments specification, already quoted for the shell: exclusions or a star, the
// option's spellings, the help in brackets, then the value's name and its completion.
QString zshSpec(const Option& o) {
    // The star lets zsh offer the option again after it has been used once.
    const QString excl = o.repeatable ? QStringLiteral("*") : QString();
    const QString describe = QStringLiteral("[") + zshEscaped(o.help) + QStringLiteral("]");
    QString value;
    if (o.takesValue()) {
        // A single space tells _arguments that a value is required but that there is nothing to
        // suggest. For presets, the (f) flag splits the list at line ends only, so names with
        // spaces stay whole.
        QString action = QStringLiteral(" ");
        if (!o.choices.isEmpty())
            action = QStringLiteral("(") + words(o.choices) + QStringLiteral(")");
        else if (o.kind == ValueKind::folder)
            action = QStringLiteral("_files -/");
        else if (o.kind == ValueKind::file)
            action = QStringLiteral("_files");
        else if (o.kind == ValueKind::preset)
            action = QStringLiteral(
                "{compadd -- ${(f)\"$(plumo-cli presets list 2>/dev/null | cut -f1,2 | tr "
                "\"\\t\" \"\\n\")\"}}");
        value = QStringLiteral(":") + zshEscaped(o.valueName) + QStringLiteral(":") + action;
    }
    // "=" accepts the value after an equals sign or as the next word. The "+" on the short form
    // accepts it attached or as the next word.
    const QString longSpec = o.longForm() + (o.takesValue() ? QStringLiteral("=") : QString());
    if (o.shortName.isNull())
        return QStringLiteral("'") + excl + longSpec + describe + value + QStringLiteral("'");
    const QString shortSpec =
        QStringLiteral("-") + o.shortName + (o.takesValue() ? QStringLiteral("+") : QString());
    // Names both spellings as mutually exclusive, so using one stops zsh from offering the other.
    // A repeatable option must not have this group, or it could be given only once.
    const QString group =
        o.repeatable ? QString() : QStringLiteral("(-%1 %2)").arg(o.shortName).arg(o.longForm());
    // The braces stand outside the quotes so that the shell expands them into two specifications,
    // one per spelling, with the same help and value. The arguments are filled in by a single
    // call, so a "%1" inside a help text is not replaced in turn.
    return QStringLiteral("'%1'{%2,%3}'%4%5'")
        .arg(group + excl, shortSpec, longSpec, describe, value);
}

// The script works in two stages: a first _arguments handles the program options and the command
// name, then a case on that name runs a second one with the command's own options.
QString zshScript() {
    // The #compdef tag has to be on the first line, where compinit looks for it.
    QString text =
        s("#compdef plumo-cli\n"
          "# Made by `plumo-cli --completion zsh` from its option table.\n"
          "_plumo-cli() {\n"
          "    local curcontext=$curcontext state line ret=1\n"
          "    _arguments -C \\\n");
    for (const Option& o : programOptions())
        text += QStringLiteral("        ") + zshSpec(o) + QStringLiteral(" \\\n");
    // Each entry reads name\:'summary', the form _arguments expects between double parentheses.
    // The backslash keeps the colon from ending a field of the surrounding specification.
    QStringList described;
    for (const Command& c : commands())
        described << c.name + QStringLiteral("\\:'") + zshEscaped(c.summary) + QStringLiteral("'");
    // The whole list is placed in a single-quoted argument, so every quote in it, including those
    // just put around the summaries, has to be rewritten after joining.
    text += (QStringLiteral("        '1:") + CliText::tr("commande") + QStringLiteral(":((%1))' \\\n"))
                .arg(described.join(QLatin1Char(' '))
                         .replace(QStringLiteral("'"), QStringLiteral("'\\''")));
    // With the two colons of "*::", zsh narrows the words to those from the command on. That is
    // why $line[1] is the command and why the second _arguments can count its operands from 1.
    text += QStringLiteral(
        "        '*::argument:->args' && ret=0\n"
        "    [[ $state == args ]] || return ret\n"
        "    case $line[1] in\n");
    for (const Command& c : commands()) {
        // Every specification line ends with a backslash to continue the call. The file
        // specification added last carries "&& ret=0" and closes both the call and the case
        // branch, so nothing may be added after it.
        text += QStringLiteral("    %1)\n        _arguments \\\n").arg(c.name);
        for (const Option& o : c.options)
            text += QStringLiteral("            ") + zshSpec(o) + QStringLiteral(" \\\n");
        if (!c.actions.empty()) {
            QStringList first;
            for (const auto& [action, help] : c.actions)
                first << action.section(QLatin1Char(' '), 0, 0);
            text += QStringLiteral("            '1:action:(%1)' \\\n").arg(words(first));
        }
        text += QStringLiteral("            '*:") + CliText::tr("fichier") + QStringLiteral(":_files' && ret=0 ;;\n");
    }
    // zsh loads this file as the body of the function, so the first completion only defines it;
    // the call at the end makes that first one produce results too.
    text += QStringLiteral("    esac\n    return ret\n}\n_plumo-cli \"$@\"\n");
    return text;
}

QString fishQuoted(QString text) {
    // Within single quotes fish knows only two escapes, for the backslash and for the quote. The
    // backslash goes first so that the one added before a quote is not doubled.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// fish takes independent complete lines instead of a function, each with a condition telling when
// it applies. The first line turns file names off everywhere, and the lines that want them bring
// them back with -F.
QString fishScript() {
    QString text =
        s("# fish completion for plumo-cli: made by `plumo-cli --completion fish` from "
          "its option table.\n"
          "complete -c plumo-cli -f\n");
    // Serves in the condition "no command typed yet", which limits command names and program
    // options to the start of the line.
    const QString commandsList = words(commandNames());
    for (const Command& c : commands())
        text += QStringLiteral(
                    "complete -c plumo-cli -n 'not __fish_seen_subcommand_from %1' -a %2 -d %3\n")
                    .arg(commandsList, c.name, fishQuoted(c.summary));
    for (const Option& o : programOptions())
        text +=
            QStringLiteral(
                "complete -c plumo-cli -n 'not __fish_seen_subcommand_from %1' -s %2 -l %3 -d %4\n")
                .arg(commandsList, QString(o.shortName), o.name, fishQuoted(o.help));
    for (const Command& c : commands()) {
        // Limits everything in this loop to lines where this command has already been typed.
        const QString when = QStringLiteral("-n '__fish_seen_subcommand_from %1'").arg(c.name);
        for (const Option& o : c.options) {
            QString line = QStringLiteral("complete -c plumo-cli ") + when;
            if (!o.shortName.isNull()) line += QStringLiteral(" -s ") + o.shortName;
            line += QStringLiteral(" -l ") + o.name;
            // -x means that a value is required and that no files are offered; -r -F requires one
            // and offers files despite the general -f. A free value gets a bare -x, so fish waits
            // for it without suggesting anything.
            if (o.takesValue()) {
                if (!o.choices.isEmpty())
                    line += QStringLiteral(" -x -a ") + fishQuoted(words(o.choices));
                else if (o.kind == ValueKind::folder)
                    line += QStringLiteral(" -x -a '(__fish_complete_directories)'");
                else if (o.kind == ValueKind::file)
                    line += QStringLiteral(" -r -F");
                else if (o.kind == ValueKind::preset)
                    line += QStringLiteral(
                        " -x -a '(plumo-cli presets list 2>/dev/null | string split -f1,2 \\t)'");
                else
                    line += QStringLiteral(" -x");
            }
            text += line + QStringLiteral(" -d ") + fishQuoted(o.help) + QLatin1Char('\n');
        }
        // As in the other scripts, only the action's first word can be completed; the help becomes
        // its description.
        for (const auto& [action, help] : c.actions)
            text += QStringLiteral("complete -c plumo-cli %1 -a %2 -d %3\n")
                        .arg(when, action.section(QLatin1Char(' '), 0, 0), fishQuoted(help));
        if (!c.operands.isEmpty())
            text += QStringLiteral("complete -c plumo-cli %1 -F\n").arg(when);
    }
    return text;
}

// Every key of a `convert --json` line: its JSON type, and when it is there.
QString jsonKeysSection() {
    // The macro only marks the texts for translation; they are translated when the section is
    // built below. The keys are part of the output format and are never translated.
    const std::pair<const char*, const char*> keys[] = {
        {"id", QT_TRANSLATE_NOOP("Cli", "texte : l’identifiant de l’entrée (UUID) ; toujours")},
        {"date", QT_TRANSLATE_NOOP("Cli", "nombre : le moment où le fichier a été pris, en secondes depuis le 1er janvier "
         "2001 (UTC), avec fraction ; toujours")},
        {"date_iso", QT_TRANSLATE_NOOP("Cli", "texte : le même moment en ISO 8601, UTC, aux millisecondes ; toujours")},
        {"date_unix", QT_TRANSLATE_NOOP("Cli", "nombre : le même moment en secondes depuis le 1er janvier 1970 (UTC), aux "
         "millisecondes ; toujours")},
        {"source", QT_TRANSLATE_NOOP("Cli", "texte : l’original, en URL file:// ; toujours")},
        {"source_path", QT_TRANSLATE_NOOP("Cli", "texte : l’original, en chemin ; toujours")},
        {"output", QT_TRANSLATE_NOOP("Cli", "texte : le fichier écrit, en URL file:// ; absent quand rien n’a été écrit")},
        {"output_path", QT_TRANSLATE_NOOP("Cli", "texte ou null : le fichier écrit, en chemin, ou, pour already-converted, "
         "celui qu’une conversion précédente a fait ; null quand il n’y en a pas")},
        {"planned_output_path", QT_TRANSLATE_NOOP("Cli", "texte : le nom prévu, quand un autre l’a pris avant la fin (le "
         "fichier est allé au nom libre suivant, ou a été passé) ; absent "
         "sinon")},
        {"format", QT_TRANSLATE_NOOP("Cli", "texte : ce qui a été écrit, comme la fenêtre le montre (« WebP », « MP4 · "
         "H.264 ») ; toujours")},
        {"bytesIn", QT_TRANSLATE_NOOP("Cli", "entier : la taille de l’original en octets ; toujours")},
        {"bytesOut", QT_TRANSLATE_NOOP("Cli", "entier : la taille du fichier écrit en octets ; absent quand rien n’a été "
         "écrit")},
        {"error", QT_TRANSLATE_NOOP("Cli", "texte : le message de l’échec, du passage ou de « déjà converti » ; absent "
         "après une conversion réussie")},
        {"status", QT_TRANSLATE_NOOP("Cli", "texte : converted, skipped, failed, stopped ou already-converted ; toujours")},
    };
    // This text is roff already, with its hyphens escaped by hand, so it must not go through
    // roff(), which would escape the backslashes again. The keys and meanings below are plain text
    // and do need it.
    QString text =
        CliText::tr(".SH SORTIE JSON\nAvec \\-\\-json, convert écrit une ligne par fichier, un "
          "objet aux clés suivantes. Avec \\-\\-dry\\-run, seulement source_path, "
          "output_path, status (planned, skipped ou already-converted) et replaces "
          "(vrai, présent quand un fichier existant serait remplacé).\n");
    for (const auto& [key, meaning] : keys)
        text += QStringLiteral(".TP\n.B ") + roff(QString::fromUtf8(key)) + QLatin1Char('\n') +
                roff(CliText::tr(meaning)) + QStringLiteral(".\n");
    return text;
}

}  // namespace

QString versionText() { return QStringLiteral("plumo-cli ") + QStringLiteral(PLUMO_VERSION); }

QString programHelp() {
    QString text =
        CliText::tr("Utilisation : plumo-cli COMMANDE [options] ...\n"
          "Plumo convertit photos, vidéos et sons sur cette machine.\n\nCommandes :\n");
    // Only names, operands and summaries appear here; the options of a command are left to
    // commandHelp.
    for (const Command& c : commands())
        text += QStringLiteral("  %1\n        %2\n").arg(usageOf(c), c.summary);
    text += CliText::tr("\nOptions :\n") + optionLines(programOptions());
    text += CliText::tr("\n« plumo-cli COMMANDE --help » montre les options d’une commande.\n");
    text += CliText::tr("\nStatut de sortie : ") + exitStatus() + QStringLiteral(".\n");
    return text;
}

QString commandHelp(const Command& command) {
    // Both values go into one arg call, so a percent sign in the usage or the summary is not taken
    // for a placeholder.
    QString text = CliText::tr("Utilisation : plumo-cli %1\n%2\n").arg(usageOf(command), command.summary);
    if (!command.actions.empty()) {
        text += CliText::tr("\nActions :\n");
        for (const auto& [action, help] : command.actions)
            text += QStringLiteral("  %1\n        %2\n").arg(action, help);
    }
    text += CliText::tr("\nOptions :\n") + optionLines(command.options);
    // The order of options and the interruption text concern convert alone, so they are tied to
    // its name; renaming that command in the table would drop them from its help.
    if (command.name == QLatin1String("convert")) {
        text += CliText::tr("\nLes options s’appliquent dans cet ordre : les valeurs par défaut, le "
                  "préréglage, puis chaque option dans l’ordre donné. « -- » termine les options "
                  "(pour un fichier dont le nom commence par « - »).\n") +
                interruptText() + QLatin1Char('\n');
    }
    return text;
}

QString manPage() {
    // The first line is a roff comment. The date field of .TH is left empty, so the page does not
    // change from one day to the next.
    QString text = QStringLiteral(
                       ".\\\" Made by `plumo-cli --man` from its option table.\n"
                       ".TH PLUMO\\-CLI 1 \"\" \"plumo-cli %1\" \"%2\"\n")
                       .arg(QStringLiteral(PLUMO_VERSION), CliText::tr("Commandes"));
    text += CliText::tr(".SH NOM\nplumo\\-cli \\- convertit photos, vidéos et sons, en ligne de commande\n");
    text += CliText::tr(".SH SYNOPSIS\n");
    // The .br after each command keeps roff from running the synopsis lines together into one
    // paragraph.
    for (const Command& c : commands()) {
        text += QStringLiteral(".B plumo\\-cli ") + c.name + QLatin1Char('\n');
        if (!c.operands.isEmpty()) text += roff(c.operands) + QLatin1Char('\n');
        text += QStringLiteral(".br\n");
    }
    text +=
        CliText::tr(".SH DESCRIPTION\nLa ligne de commande de Plumo : elle prévoit un nom de sortie à "
          "côté de chaque original ou dans un dossier choisi, ne remplace jamais un original, "
          "et convertit plusieurs fichiers à la fois. Elle n’écrit aucun historique ni "
          "réglage, sauf quand une commande le dit (presets import). Plusieurs plumo\\-cli "
          "peuvent écrire dans le même dossier de sortie : aucun n’écrase le fichier d’un "
          "autre.\n");
    text += CliText::tr(".SH OPTIONS GÉNÉRALES\n") + roffOptions(programOptions());
    for (const Command& c : commands()) {
        // Each command gets its own section, with its name in capitals as man pages have it: its
        // summary, then its actions, then its options.
        text += QStringLiteral(".SH ") + c.name.toUpper() + QLatin1Char('\n') + roff(c.summary) +
                QLatin1Char('\n');
        for (const auto& [action, help] : c.actions)
            text += QStringLiteral(".TP\n.B ") + roff(action) + QLatin1Char('\n') + roff(help) +
                    QStringLiteral(".\n");
        text += roffOptions(c.options);
    }
    text += s(".SH INTERRUPTION\n") + roff(interruptText()) + QLatin1Char('\n');
    text += jsonKeysSection();
    text += CliText::tr(".SH STATUT DE SORTIE\n") + roff(exitStatus()) + QStringLiteral(".\n");
    text +=
        CliText::tr(".SH ENVIRONNEMENT\n.TP\n.B TMPDIR\nles dossiers de travail « plumo\\-… » y sont "
          "faits.\n.TP\n.B XDG_DATA_HOME\nle dossier de Plumo (préréglages de "
          "l’utilisateur).\n.TP\n.B XDG_CONFIG_HOME\nles réglages.\n");
    // .nf and .fi keep the line breaks of the examples. "\(aq" prints a straight apostrophe, which
    // a plain one might not, so the find command can be copied into a shell.
    text +=
        CliText::tr(".SH EXEMPLES\n.nf\nplumo\\-cli convert \\-f avif \\-q 60 \\-o sortie/ *.jpg\n"
          "plumo\\-cli convert \\-r \\-\\-only videos \\-\\-video\\-format webm vacances/\n"
          "find . \\-name \\(aq*.heic\\(aq \\-print0 | plumo\\-cli convert \\-0 "
          "\\-\\-files\\-from \\- \\-\\-json\n.fi\n");
    return text;
}

// Names are compared exactly, in lower case. An unknown shell gives an empty string, which the
// caller has to treat as an error, since no message is made here.
QString completionScript(const QString& shell) {
    if (shell == QLatin1String("bash")) return bashScript();
    if (shell == QLatin1String("zsh")) return zshScript();
    if (shell == QLatin1String("fish")) return fishScript();
    return {};
}

}  // namespace plumo::cli
