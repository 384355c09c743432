#pragma once

#include "media/MediaKind.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The one description of plumo-cli's commands and options: the parser, the help, the man page
// and the shell completions are all made from it, so they never drift apart.
namespace plumo::cli {

// What the shells offer after an option.
// `preset`: the ids `plumo-cli presets list` gives.
enum class ValueKind { none, word, number, file, folder, preset };

struct Option {
    QString name;              // the long form without its dashes: "output"
    QChar shortName;           // 'o', or none
    QString valueName;         // "DOSSIER"; empty for a switch
    QString help;              // one French sentence, without final full stop
    QStringList choices = {};  // the accepted words, when the value is one of a few
    QString defaultText = {};  // what applies when the option is not given; empty when nothing
    QString unit = {};         // "kbit/s", "secondes", "pixels", "pour cent"
    ValueKind kind = ValueKind::none;
    bool repeatable = false;
    // The kind of file it concerns, when only one: for "no such file" notices.
    std::optional<MediaKind> concerns = std::nullopt;
    // Other spellings taken as they are, not shown ("jpg").
    QStringList alsoAccepted = {};

    bool takesValue() const { return !valueName.isEmpty(); }
    QString longForm() const { return QStringLiteral("--") + name; }
    // "-o, --output DOSSIER" as the help shows it.
    QString synopsis() const;
};

struct Command {
    QString name;      // "convert"
    QString operands;  // "[options] FICHIER..."
    QString summary;   // one French sentence
    std::vector<Option> options;
    // For "presets": its actions, with their own operands.
    std::vector<std::pair<QString, QString>> actions = {};

    const Option* find(const QString& longName) const;
};

// Every command of plumo-cli, in the order the help lists them. "--help" and, for the program,
// "--version" come last in each.
const std::vector<Command>& commands();
const Command* command(const QString& name);
// Options of the program itself (before any command).
const std::vector<Option>& programOptions();

// "-j/--jobs N", shared with every command that runs conversions (`watch` included).
const Option& jobsOption();
// The range `--jobs` accepts.
inline constexpr int kMinJobs = 1;
inline constexpr int kMaxJobs = 64;
// `--jobs`' value, or none with a French usage message in `error`.
std::optional<int> parseJobs(const QString& value, QString* error);

// The arguments after a command, split by the table: the options given in order with their
// values, and the operands. "--" ends the options; "--name=value", "-o value", "-ovalue" and
// clusters of short switches ("-rn") are understood; "-" alone is an operand.
struct ParsedOptions {
    std::vector<std::pair<const Option*, QString>> given;
    QStringList operands;

    bool has(const QString& longName) const;
    // The last value given for the option, if any.
    std::optional<QString> last(const QString& longName) const;
    QStringList all(const QString& longName) const;
};

// "Valeur « webpp » non comprise pour --format : webp, avif, …", with the option it belongs to
// when the value is another option's ("-f mp4": videos take --video-format).
QString refusedValue(const std::vector<Option>& options, const Option& option,
                     const QString& value);
// The one option whose name is one or two edits away from `name`, if there is exactly one.
const Option* nearest(const std::vector<Option>& options, const QString& name);

// A usage error (unknown option, missing value, a value outside its choices) is a French
// message in `error`; a value from a list is taken in any letter case and given in the list's.
std::optional<ParsedOptions> parseOptions(const std::vector<Option>& options,
                                          const QStringList& args, QString* error);

}  // namespace plumo::cli
