/*
 * Holds the table of commands and options, and the parser that reads arguments against it.
 * commands() builds the table once; an option carries its names, help text, choices and value
 * kind, so help and parsing draw on the same entries. parseOptions() turns arguments into pairs of
 * option and value plus operands, which callers query with has(), last() and all(). On a mistake
 * it writes one sentence, where nearest() or refusedValue() may add a suggestion. The pairs point
 * into the option list that was passed in, so that list has to outlive the result.
 */
#include "OptionTable.h"

#include <algorithm>
#include "Utf8.h"

#include "CliText.h"

namespace plumo::cli {

namespace {

// Listed by the program and by each command, so -h and --help are known at both levels.
Option helpOption() {
    return {s("help"), QLatin1Char('h'), {}, CliText::tr("montre cette aide et s’arrête")};
}

// A switch without letter or value; the commands that have it differ only in the sentence saying
// what it prints.
Option jsonOption(const QString& help) { return {s("json"), {}, {}, help}; }

std::vector<Option> convertOptions() {
    const auto image = MediaKind::image;
    const auto video = MediaKind::video;
    const auto audio = MediaKind::audio;
    using V = ValueKind;
    // Entries are filled by position: name, letter, value name, help, choices, default text, unit,
    // value kind, a flag, the kind of file concerned, further accepted words. An empty {} holds a
    // place, so dropping one shifts the rest. Defaults are words for the reader; parseOptions()
    // does not fill them in. The kind of file is what refusedValue() and notApplicable() look at.
    // For --format, jpg is accepted but is not among the choices.
    std::vector<Option> o{
        {s("preset"),
         QLatin1Char('p'),
         CliText::tr("ID|NOM"),
         CliText::tr("applique un préréglage : les intégrés d’abord, puis ceux de l’utilisateur ; les "
           "options suivantes le modifient"),
         {},
         {},
         {},
         V::preset},
        {s("format"),
         QLatin1Char('f'),
         s("FORMAT"),
         CliText::tr("format des photos"),
         {s("webp"), s("avif"), s("png"), s("jpeg"), s("heic"), s("tiff")},
         CliText::tr("webp quand cwebp est installé, sinon jpeg"),
         {},
         V::word,
         false,
         image,
         {s("jpg")}},
        {s("quality"),
         QLatin1Char('q'),
         s("N"),
         CliText::tr("qualité des photos, de 1 à 100"),
         {},
         s("80"),
         {},
         V::number,
         false,
         image},
        {s("lossless"),
         {},
         {},
         CliText::tr("photos sans perte (WebP, AVIF, HEIC)"),
         {},
         {},
         {},
         V::none,
         false,
         image},
        {s("metadata"),
         {},
         s("MODE"),
         CliText::tr("garde ou retire les métadonnées des photos (EXIF, IPTC, XMP, GPS)"),
         {s("keep"), s("strip")},
         s("keep"),
         {},
         V::word,
         false,
         image},
        {s("srgb"),
         {},
         {},
         CliText::tr("convertit toujours les couleurs des photos en sRGB"),
         {},
         {},
         {},
         V::none,
         false,
         image},
        {s("resize"),
         {},
         CliText::tr("MODE:LxH"),
         CliText::tr("redimensionne les photos : fit, fill, cover ou exact, puis la largeur et la hauteur "
           "(l’une peut manquer : fit:1920x)"),
         {},
         CliText::tr("taille d’origine"),
         s("pixels"),
         V::word,
         false,
         image},
        {s("scale"),
         {},
         CliText::tr("POURCENT"),
         CliText::tr("met les photos à ce pourcentage de leur taille"),
         {},
         CliText::tr("taille d’origine"),
         CliText::tr("pour cent"),
         V::number,
         false,
         image},
        {s("video-format"),
         {},
         s("FORMAT"),
         CliText::tr("format des vidéos"),
         {s("mp4"), s("mov"), s("gif"), s("poster"), s("webm")},
         s("mp4"),
         {},
         V::word,
         false,
         video},
        {s("codec"),
         {},
         s("CODEC"),
         CliText::tr("codec des vidéos, selon le format (MP4 : h264, hevc ou av1 ; "
           "MOV : h264 ou hevc ; WebM : vp9)"),
         {s("h264"), s("hevc"), s("av1"), s("vp9")},
         s("h264"),
         {},
         V::word,
         false,
         video},
        {s("video-quality"),
         {},
         CliText::tr("QUALITÉ"),
         CliText::tr("qualité des vidéos"),
         {s("high"), s("medium"), s("light")},
         s("medium"),
         {},
         V::word,
         false,
         video},
        {s("max-height"),
         {},
         s("N"),
         CliText::tr("hauteur maximale des vidéos"),
         {},
         CliText::tr("celle d’origine"),
         s("pixels"),
         V::number,
         false,
         video},
        {s("trim-start"),
         {},
         s("S"),
         CliText::tr("début de la partie gardée des vidéos"),
         {},
         CliText::tr("le début"),
         CliText::tr("secondes"),
         V::number,
         false,
         video},
        {s("trim-end"),
         {},
         s("S"),
         CliText::tr("fin de la partie gardée des vidéos"),
         {},
         CliText::tr("la fin"),
         CliText::tr("secondes"),
         V::number,
         false,
         video},
        {s("no-audio"), {}, {}, CliText::tr("retire le son des vidéos"), {}, {}, {}, V::none, false, video},
        {s("gif-fps"),
         {},
         s("N"),
         CliText::tr("images par seconde d’un GIF, de 1 à 30"),
         {},
         s("12"),
         CliText::tr("images par seconde"),
         V::number,
         false,
         video},
        {s("gif-width"),
         {},
         s("N"),
         CliText::tr("largeur d’un GIF"),
         {},
         s("480"),
         s("pixels"),
         V::number,
         false,
         video},
        {s("audio-format"),
         {},
         s("FORMAT"),
         CliText::tr("format des sons"),
         {s("aac"), s("alac"), s("wav"), s("aiff"), s("flac"), s("opus"), s("mp3")},
         s("aac"),
         {},
         V::word,
         false,
         audio},
        {s("bitrate"),
         {},
         s("N"),
         CliText::tr("débit des sons AAC, Opus et MP3, de 32 à 320"),
         {},
         s("192"),
         s("kbit/s"),
         V::number,
         false,
         audio},
        {s("output"),
         QLatin1Char('o'),
         CliText::tr("DOSSIER"),
         CliText::tr("écrit les fichiers convertis dans ce dossier"),
         {},
         CliText::tr("à côté de chaque original"),
         {},
         V::folder},
        {s("on-conflict"),
         {},
         CliText::tr("CHOIX"),
         CliText::tr("que faire d’un nom de sortie déjà pris : garder les deux (nom numéroté), remplacer "
           "ou passer"),
         {s("keep-both"), s("replace"), s("skip")},
         s("keep-both"),
         {},
         V::word},
        {s("recursive"),
         QLatin1Char('r'),
         {},
         CliText::tr("convertit les photos, vidéos et sons des dossiers donnés et de leurs sous-dossiers "
           "(fichiers cachés exclus) ; avec --output, garde leur arborescence")},
        {s("files-from"),
         {},
         CliText::tr("FICHIER"),
         CliText::tr("lit les fichiers à convertir dans ce fichier, un chemin par ligne (« - » : l’entrée "
           "standard)"),
         {},
         {},
         {},
         V::file,
         true},
        {s("null"),
         QLatin1Char('0'),
         {},
         CliText::tr("dans --files-from, les chemins sont séparés par un octet nul")},
        {s("only"),
         {},
         CliText::tr("GENRE"),
         CliText::tr("ne convertit que les fichiers de ce genre (répétable)"),
         {s("images"), s("videos"), s("sounds")},
         CliText::tr("tous"),
         {},
         V::word,
         true},
        {s("dry-run"),
         QLatin1Char('n'),
         {},
         CliText::tr("montre chaque fichier et la sortie prévue, sans rien convertir ni écrire")},
        jobsOption(),
        {s("keep-dates"),
         {},
         {},
         CliText::tr("donne à chaque fichier converti la date de modification "
           "de son original")},
        jsonOption(CliText::tr("une ligne JSON par fichier sur la sortie standard : l’entrée d’historique, "
                     "status, source_path, output_path, date_iso et date_unix")),
        helpOption(),
    };
    return o;
}

}  // namespace

QString Option::synopsis() const {
    // Four spaces take the place of a letter with its dash, comma and space, so long names line up
    // whether or not an option has a short form.
    QString text = shortName.isNull() ? QStringLiteral("    ")
                                      : QStringLiteral("-") + shortName + QStringLiteral(", ");
    text += longForm();
    if (takesValue()) text += QLatin1Char(' ') + valueName;
    return text;
}

// The match is exact and case-sensitive, on the name without dashes. The pointer goes into this
// command's own list; null means no such option.
const Option* Command::find(const QString& longName) const {
    for (const Option& option : options)
        if (option.name == longName) return &option;
    return nullptr;
}

// One shared entry, so the name and letter are the same for each command that lists it; the lists
// hold copies.
const Option& jobsOption() {
    static const Option option{
        s("jobs"), QLatin1Char('j'),
        s("N"),    CliText::tr("nombre de conversions menées en même temps, de 1 à 64"),
        {},        CliText::tr("le nombre de processeurs pour des photos, 2 avec une vidéo ou un son"),
        {},        ValueKind::number};
    return option;
}

// Reads the whole value as a number: "8x", an empty value and a number outside kMinJobs to
// kMaxJobs are refused alike. *error is written only then, and must not be null.
std::optional<int> parseJobs(const QString& value, QString* error) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok && n >= kMinJobs && n <= kMaxJobs) return n;
    *error = CliText::tr("Valeur « %1 » non comprise pour --jobs : de %2 à %3.")
                 .arg(value)
                 .arg(kMinJobs)
                 .arg(kMaxJobs);
    return std::nullopt;
}

// The service keeps the window's rule by default: it shares the machine with whoever is there.
Option watchJobs() {
    // Works on a copy, so `convert` keeps the default text of the shared entry.
    Option jobs = jobsOption();
    jobs.defaultText = CliText::tr("la règle de la fenêtre : 4, 2 avec une vidéo, jamais plus que les "
                         "processeurs");
    return jobs;
}

// Built on the first call and constant from then on, which keeps the pointers from command() and
// find() valid. The texts are translated during that call, so a language set later does not reach
// them.
const std::vector<Command>& commands() {
    static const std::vector<Command> all{
        {s("convert"), CliText::tr("[options] FICHIER..."),
         CliText::tr("Convertit des photos, des vidéos et des sons en un lot, comme la fenêtre de Plumo."),
         convertOptions()},
        {s("info"),
         CliText::tr("[options] FICHIER"),
         CliText::tr("Montre les informations d’une photo."),
         {jsonOption(CliText::tr("les sections en JSON, avec des clés anglaises stables à côté des "
                       "libellés français")),
          helpOption()}},
        {s("presets"),
         CliText::tr("ACTION ..."),
         CliText::tr("Liste, montre, exporte et importe les préréglages."),
         {helpOption()},
         {{s("list"), CliText::tr("liste les préréglages : identifiant, nom, résumé")},
          {CliText::tr("show ID"), CliText::tr("montre un préréglage en JSON")},
          {CliText::tr("export ID FICHIER"), CliText::tr("écrit un préréglage dans un fichier .veypreset")},
          {CliText::tr("import FICHIER..."), CliText::tr("ajoute les préréglages de ces fichiers")}}},
        {s("tools"), {}, CliText::tr("Montre où sont cwebp et ffmpeg, ou « absent »."), {helpOption()}},
        {s("watch"),
         CliText::tr("[options] | ACTION ..."),
         CliText::tr("Surveille les dossiers de la fenêtre et convertit chaque nouveau fichier dans son "
           "sous-dossier « Convertis », jusqu’à SIGINT ou SIGTERM."),
         {jsonOption(CliText::tr("chaque résultat en objet JSON d’entrée d’historique, un par ligne")),
          watchJobs(),
          {s("preset"), QLatin1Char('p'), CliText::tr("ID|NOM"),
           CliText::tr("avec « add » : le préréglage du dossier"), {},
           CliText::tr("web-webp, ou web-jpeg sans cwebp"), {}, ValueKind::preset},
          helpOption()},
         {{CliText::tr("add DOSSIER"), CliText::tr("surveille aussi ce dossier (watched.json)")},
          {s("list"), CliText::tr("liste les dossiers surveillés, leur préréglage, et qui les surveille")},
          {CliText::tr("remove DOSSIER"), CliText::tr("ne surveille plus ce dossier")}}},
    };
    return all;
}

// Null for a name that is no command. Callers with a fixed name, such as infoCommand(), use the
// result unchecked, so renaming an entry means changing them too.
const Command* command(const QString& name) {
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

// Options that belong to no command. The capital V matters, as parseOptions() compares letters
// exactly.
const std::vector<Option>& programOptions() {
    static const std::vector<Option> options{
        helpOption(),
        {s("version"), QLatin1Char('V'), {}, CliText::tr("montre la version et s’arrête")},
    };
    return options;
}

namespace {

// Letters to add, remove or change to go from one word to the other.
qsizetype editDistance(const QString& a, const QString& b) {
    // The row holds, for the letters of a read so far, the distance to each beginning of b. One
    // row is enough, since a cell needs only its left, upper and upper-left neighbours.
    std::vector<qsizetype> row(size_t(b.size()) + 1);
    // From an empty word, reaching the first j letters takes j additions.
    for (qsizetype j = 0; j <= b.size(); ++j) row[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Kept aside because row[j - 1] is overwritten before row[j] needs its old value.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[size_t(j)];
            // The three ways are removing a letter of a, adding one of b, and keeping or changing
            // the current one. From jsn to json the cheapest path keeps j and s, adds o and keeps
            // n, so the result is 1.
            row[size_t(j)] = std::min(
                {above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

QString kindWords(MediaKind kind) {
    switch (kind) {
        case MediaKind::video:
            return CliText::tr("les vidéos");
        case MediaKind::audio:
            return CliText::tr("les sons");
        case MediaKind::image:
            // Leaves the switch for the return below, which also covers a value outside the
            // enumeration.
            break;
    }
    return CliText::tr("les photos");
}

}  // namespace

// Starting best at 3 means only names at most two edits away are suggested: fromat is 2 from
// format, as two letters change. Two names equally close give null, since neither is the better
// guess; a closer name found later clears the tie.
const Option* nearest(const std::vector<Option>& options, const QString& name) {
    const Option* found = nullptr;
    qsizetype best = 3;
    bool tie = false;
    for (const Option& option : options) {
        const qsizetype d = editDistance(name, option.name);
        if (d < best) {
            best = d;
            found = &option;
            tie = false;
        } else if (d == best) {
            tie = true;
        }
    }
    return tie ? nullptr : found;
}

// Only words the sentence; the caller has already found the value wrong. The choices shown leave
// out further accepted words such as jpg.
QString refusedValue(const std::vector<Option>& options, const Option& option,
                     const QString& value) {
    QString text = CliText::tr("Valeur « %1 » non comprise pour %2").arg(value, option.longForm());
    if (!option.choices.isEmpty()) text += CliText::tr(" : ") + option.choices.join(s(", "));
    // A value of another option's list: the user took one option for the other.
    for (const Option& other : options) {
        // The option itself is recognised by its address, so it must be an element of `options`,
        // not a copy. Options tied to no kind of file are passed over, as kindWords() needs one.
        // With --format mp4, the word is found among the choices of video-format and the sentence
        // points there; the first match in table order wins.
        if (&other == &option || !other.concerns) continue;
        for (const QString& word : other.choices)
            if (word.compare(value, Qt::CaseInsensitive) == 0)
                return text + CliText::tr(" ; pour %1, c’est %2 %3.")
                                  .arg(kindWords(*other.concerns), other.longForm(), word);
    }
    return text + QLatin1Char('.');
}

// True whatever the value, so it serves for switches, whose stored value is empty.
bool ParsedOptions::has(const QString& longName) const {
    for (const auto& [option, value] : given)
        if (option->name == longName) return true;
    return false;
}

// A repeated option counts with its last value: -q 70 -q 80 gives 80. None means it was not given,
// while an empty string is a value that was given, as with --output= and nothing after it.
std::optional<QString> ParsedOptions::last(const QString& longName) const {
    std::optional<QString> found;
    for (const auto& [option, value] : given)
        if (option->name == longName) found = value;
    return found;
}

// Values keep their order on the command line, for options meant to be repeated, such as --only;
// an option not given yields an empty list.
QStringList ParsedOptions::all(const QString& longName) const {
    QStringList found;
    for (const auto& [option, value] : given)
        if (option->name == longName) found << value;
    return found;
}

// Goes through the arguments once, left to right, and stops at the first mistake: *error then
// holds the sentence and no partial result comes back. `given` keeps the order typed. Values are
// checked only against choice lists, so numbers and paths reach the caller as text.
std::optional<ParsedOptions> parseOptions(const std::vector<Option>& options,
                                          const QStringList& args, QString* error) {
    ParsedOptions parsed;
    const auto byLong = [&](const QString& name) -> const Option* {
        for (const Option& o : options)
            if (o.name == name) return &o;
        return nullptr;
    };
    // The null test keeps options without a letter from matching a null character.
    const auto byShort = [&](QChar c) -> const Option* {
        for (const Option& o : options)
            if (!o.shortName.isNull() && o.shortName == c) return &o;
        return nullptr;
    };
    // Gives back nullopt, so that `return fail(...)` sets the message and ends the parsing in one
    // step.
    const auto fail = [&](const QString& message) {
        *error = message;
        return std::nullopt;
    };
    // A value from a fixed list is checked here, so every command says it the same way; its
    // letter case does not matter ("-f JPEG").
    const auto take = [&](const Option* option, const QString& value) {
        // Without a choice list any value is taken, even an empty one; checks such as parseJobs()
        // are up to the caller.
        if (option->choices.isEmpty()) {
            parsed.given.emplace_back(option, value);
            return true;
        }
        for (const QStringList* words : {&option->choices, &option->alsoAccepted})
            for (const QString& word : *words)
                if (word.compare(value, Qt::CaseInsensitive) == 0) {
                    // The table's spelling is stored, not the user's: JPEG becomes jpeg, so later
                    // code can compare exactly. A further accepted word is stored as itself, so
                    // JPG becomes jpg, not jpeg.
                    parsed.given.emplace_back(option, word);
                    return true;
                }
        return false;
    };
    const auto badValue = [&](const Option* option, const QString& value) {
        return fail(refusedValue(options, *option, value));
    };
    const auto missingValue = [&](const QString& spelt) {
        return fail(CliText::tr("L’option %1 attend une valeur.").arg(spelt));
    };

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Whatever follows a bare -- is an operand, which lets a file name begin with a dash.
        if (arg == QLatin1String("--")) {
            parsed.operands += args.mid(i + 1);
            break;
        }
        // A lone - is an operand too. Operands and options may be mixed, since an operand does not
        // end the search for options.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.operands << arg;
            continue;
        }
        if (arg.startsWith(QLatin1String("--"))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            // For --quality=80 the sign is at 9 and the name is the 7 letters from position 2;
            // without a sign, -1 takes the rest. Only the first = splits, so a value may contain
            // others.
            const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
            const Option* option = byLong(name);
            if (!option) {
                QString text = CliText::tr("Option inconnue : --%1").arg(name);
                if (const Option* near = nearest(options, name))
                    text += CliText::tr(" ; voulais-tu dire %1 ?").arg(near->longForm());
                return fail(text);
            }
            if (!option->takesValue()) {
                // Tests for the sign rather than for text after it, so --json= is refused too.
                if (eq >= 0)
                    return fail(CliText::tr("L’option %1 ne prend pas de valeur.").arg(option->longForm()));
                parsed.given.emplace_back(option, QString());
                continue;
            }
            QString value;
            if (eq >= 0) {
                value = arg.mid(eq + 1);
            } else {
                // The next argument is taken whatever it looks like, so --files-from - works and a
                // value may start with a dash. Moving i past it keeps it from being read again as
                // an option or operand. A value left empty after = does not come here and takes
                // nothing from the next argument.
                if (i + 1 >= args.size()) return missingValue(option->longForm());
                value = args[++i];
            }
            if (!take(option, value)) return badValue(option, value);
            continue;
        }
        // Short options: "-rn" is two switches, "-oDOSSIER" and "-o DOSSIER" the same value.
        for (qsizetype k = 1; k < arg.size(); ++k) {
            const Option* option = byShort(arg[k]);
            if (!option) return fail(CliText::tr("Option inconnue : -%1").arg(arg[k]));
            if (!option->takesValue()) {
                parsed.given.emplace_back(option, QString());
                continue;
            }
            // In -rf png, r is a switch, then f finds nothing behind it and takes png from the
            // next argument; in -fpng the rest of the word is the value.
            QString value = arg.mid(k + 1);
            if (value.isEmpty()) {
                if (i + 1 >= args.size()) return missingValue(QStringLiteral("-") + arg[k]);
                value = args[++i];
            }
            if (!take(option, value)) return badValue(option, value);
            // The rest of the word was the value, or there was none, so no more letters are to be
            // read from it.
            break;
        }
    }
    return parsed;
}

}  // namespace plumo::cli
