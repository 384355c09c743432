/*
 * Checks the table of commands and options from each side that uses it. Parsing and its errors are
 * tested in process, through parseOptions and parseJobs. Help, version, man page and completions
 * are compared with the table or with what the built program prints, so an option added to the
 * table has to show up in them. The completion scripts are then given to real shells: bash runs
 * its own and its replies are compared, while zsh and fish only check the syntax of theirs.
 */
#include "HelpText.h"
#include "OptionTable.h"

#include "support/CliProcess.h"
#include "support/Missing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::cli;

namespace {

const std::vector<Option>& convertTable() { return command(u"convert"_s)->options; }

// "--name=value" for each option given, then "| operands", to compare parses in one line.
QString parsedText(const QStringList& args, QString* error) {
    // The options come out in the order given, under their long names, whichever form was typed.
    // With no operand the text still ends in "| ", which the expected strings have to keep.
    const auto parsed = parseOptions(convertTable(), args, error);
    if (!parsed) return u"error"_s;
    QStringList parts;
    for (const auto& [option, value] : parsed->given)
        parts << (option->takesValue() ? option->longForm() + u"="_s + value : option->longForm());
    return parts.join(u' ') + u" | "_s + parsed->operands.join(u' ');
}

// Runs the program named by the PLUMO_CLI environment variable and returns what it wrote to
// standard output; the exit code is stored only when a place for it is given.
QString cliOutput(const QStringList& args, int* status = nullptr) {
    QByteArray out;
    const int code = test::run(qEnvironmentVariable("PLUMO_CLI"), args, &out);
    if (status) *status = code;
    return QString::fromUtf8(out);
}

}  // namespace

// A cluster is read letter by letter until one takes a value, which is then the rest of the word:
// -rnj3 gives r, n, then j with 3. An option that waits for a value takes the next word even if it
// starts with a dash, as in --output -weird. A lone dash is an operand, and after -- so is --json.
TEST(OptionTable, ParsesLongShortClustersAndTheEndOfOptions) {
    const struct {
        QStringList args;
        QString parsed;
    } cases[] = {
        {{u"-o"_s, u"out"_s, u"a.jpg"_s}, u"--output=out | a.jpg"_s},
        {{u"-oout"_s, u"a.jpg"_s}, u"--output=out | a.jpg"_s},
        {{u"--output=out"_s, u"a.jpg"_s}, u"--output=out | a.jpg"_s},
        {{u"--output"_s, u"-weird"_s, u"a.jpg"_s}, u"--output=-weird | a.jpg"_s},
        {{u"-rn"_s, u"dir"_s}, u"--recursive --dry-run | dir"_s},
        {{u"-rnj3"_s, u"dir"_s}, u"--recursive --dry-run --jobs=3 | dir"_s},
        {{u"-f"_s, u"avif"_s, u"-q"_s, u"60"_s, u"-p"_s, u"web"_s, u"x"_s},
         u"--format=avif --quality=60 --preset=web | x"_s},
        {{u"--only"_s, u"images"_s, u"--only=sounds"_s, u"x"_s},
         u"--only=images --only=sounds | x"_s},
        {{u"-0"_s, u"--files-from"_s, u"-"_s}, u"--null --files-from=- | "_s},
        {{u"--"_s, u"-x.jpg"_s, u"--json"_s}, u" | -x.jpg --json"_s},
        {{u"-"_s, u"a.jpg"_s}, u" | - a.jpg"_s},
        {{u"-f"_s, u"jpg"_s, u"x"_s}, u"--format=jpg | x"_s},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(parsedText(c.args, &error), c.parsed)
            << c.args.join(u' ').toStdString() << ": " << error.toStdString();
    }
}

// The message names the option in the form typed, -o or --output, but a refused value is reported
// under the long name even after -f. In a cluster only the faulty letter is named: -rz complains
// of -z, and -x.jpg, read as a cluster, of -x. The hint about another option uses the list's
// spelling, so GIF is quoted as typed and suggested as gif. A suggestion for a mistyped name
// leaves out the value: --outptu=x leads to --output.
TEST(OptionTable, UsageErrorsNameTheOption) {
    const struct {
        QStringList args;
        QString error;
    } cases[] = {
        {{u"--frobnicate"_s, u"a.jpg"_s}, u"Option inconnue : --frobnicate"_s},
        {{u"-x.jpg"_s}, u"Option inconnue : -x"_s},
        {{u"-rz"_s, u"a"_s}, u"Option inconnue : -z"_s},
        {{u"a.jpg"_s, u"-o"_s}, u"L’option -o attend une valeur."_s},
        {{u"a.jpg"_s, u"--output"_s}, u"L’option --output attend une valeur."_s},
        {{u"--json=yes"_s, u"a"_s}, u"L’option --json ne prend pas de valeur."_s},
        {{u"--on-conflict"_s, u"overwrite"_s, u"a"_s},
         u"Valeur « overwrite » non comprise pour --on-conflict : keep-both, replace, skip."_s},
        {{u"-f"_s, u"webpp"_s, u"a"_s},
         u"Valeur « webpp » non comprise pour --format : webp, avif, png, jpeg, heic, tiff."_s},
        // A value of another option: the one it belongs to.
        {{u"-f"_s, u"mp4"_s, u"a"_s},
         u"Valeur « mp4 » non comprise pour --format : webp, avif, png, jpeg, heic, tiff ; pour "
         "les vidéos, c’est --video-format mp4."_s},
        {{u"-f"_s, u"GIF"_s, u"a"_s},
         u"Valeur « GIF » non comprise pour --format : webp, avif, png, jpeg, heic, tiff ; pour "
         "les vidéos, c’est --video-format gif."_s},
        {{u"--audio-format"_s, u"webm"_s, u"a"_s},
         u"Valeur « webm » non comprise pour --audio-format : aac, alac, wav, aiff, flac, opus, "
         "mp3 ; pour les vidéos, c’est --video-format webm."_s},
        {{u"--only"_s, u"music"_s, u"a"_s},
         u"Valeur « music » non comprise pour --only : images, videos, sounds."_s},
        // One option a typo or two away is suggested; none when two are as near.
        {{u"--qualty"_s, u"80"_s}, u"Option inconnue : --qualty ; voulais-tu dire --quality ?"_s},
        {{u"--outptu=x"_s}, u"Option inconnue : --outptu ; voulais-tu dire --output ?"_s},
        {{u"--frobnicate"_s}, u"Option inconnue : --frobnicate"_s},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(parseOptions(convertTable(), c.args, &error))
            << c.args.join(u' ').toStdString();
        EXPECT_EQ(error, c.error);
    }
}

// Only the case changes: JPG becomes jpg and isn't turned into jpeg, so code reading the format
// has to know both. Repeated options are all kept in order, and last gives the final one.
TEST(OptionTable, ListedValuesAreTakenInAnyCaseAndGivenInTheListsOwn) {
    QString error;
    const auto parsed =
        parseOptions(convertTable(),
                     {u"-f"_s, u"JPEG"_s, u"--on-conflict=Replace"_s, u"-f"_s, u"JPG"_s}, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    EXPECT_EQ(parsed->all(u"format"_s), (QStringList{u"jpeg"_s, u"jpg"_s}));
    EXPECT_EQ(parsed->last(u"on-conflict"_s), u"replace"_s);
}

// The values sit on both sides of each bound: 1 and 64 pass, 0 and 65 don't. Text that isn't a
// number and the empty string give the same message, with the value quoted as it came.
TEST(OptionTable, JobsRangeFromOneToSixtyFour) {
    for (const char* ok : {"1", "15", "64"}) {
        QString error;
        EXPECT_EQ(parseJobs(QString::fromLatin1(ok), &error), QString::fromLatin1(ok).toInt());
    }
    for (const char* bad : {"0", "65", "-2", "four", ""}) {
        QString error;
        EXPECT_FALSE(parseJobs(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_EQ(error, u"Valeur « %1 » non comprise pour --jobs : de 1 à 64."_s.arg(
                             QString::fromLatin1(bad)));
    }
    // The table that `watch` shares is the one convert uses.
    EXPECT_EQ(command(u"convert"_s)->find(u"jobs"_s)->help, jobsOption().help);
}

// The help is taken from the running program and compared with the table linked into the test, so
// both have to be built from the same table. The option's text is looked for as one piece: help
// that broke it over two lines would fail here.
TEST(OptionTable, EveryHelpListsEveryOptionWithItsValuesDefaultAndUnit) {
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name.toStdString());
        int status = -1;
        const QString help = cliOutput({c.name, u"--help"_s}, &status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(help.startsWith(u"Utilisation : plumo-cli "_s + c.name)) << help.toStdString();
        for (const Option& o : c.options) {
            EXPECT_TRUE(help.contains(o.synopsis())) << o.synopsis().toStdString();
            EXPECT_TRUE(help.contains(o.help)) << o.name.toStdString();
            for (const QString& choice : o.choices) EXPECT_TRUE(help.contains(choice));
            if (!o.defaultText.isEmpty()) {
                EXPECT_TRUE(help.contains(u"défaut : "_s + o.defaultText));
            }
            if (!o.unit.isEmpty()) {
                EXPECT_TRUE(help.contains(u"unité : "_s + o.unit));
            }
        }
        // The short form works as well.
        EXPECT_EQ(cliOutput({c.name, u"-h"_s}), help);
    }
    // The units the convert options promise.
    const QString help = cliOutput({u"convert"_s, u"--help"_s});
    for (const QString& unit : {u"kbit/s"_s, u"secondes"_s, u"pixels"_s, u"pour cent"_s})
        EXPECT_TRUE(help.contains(unit)) << unit.toStdString();

    int status = -1;
    const QString program = cliOutput({u"--help"_s}, &status);
    EXPECT_EQ(status, 0);
    // The line break and two spaces tie the name to the start of a line in the list, so a command
    // merely mentioned in a sentence doesn't count.
    for (const Command& c : commands())
        EXPECT_TRUE(program.contains(u"\n  "_s + c.name)) << c.name.toStdString();
    EXPECT_EQ(cliOutput({u"-V"_s}), u"plumo-cli %1\n"_s.arg(QString::fromLatin1(PLUMO_VERSION)));
    EXPECT_EQ(cliOutput({u"--version"_s}), cliOutput({u"-V"_s}));
}

TEST(OptionTable, ManPageAndCompletionsCarryEveryOption) {
    const QString man = manPage();
    EXPECT_TRUE(man.contains(u".TH PLUMO\\-CLI 1"_s));
    for (const Command& c : commands()) {
        EXPECT_TRUE(man.contains(u".SH "_s + c.name.toUpper()));
        for (const Option& o : c.options) {
            // The man page writes hyphens escaped, so --dry-run has to be looked for as
            // \-\-dry\-run.
            const QString escaped = QString(o.longForm()).replace(u"-"_s, u"\\-"_s);
            EXPECT_TRUE(man.contains(escaped)) << o.name.toStdString();
            for (const QString& shell : {u"bash"_s, u"zsh"_s, u"fish"_s}) {
                const QString script = completionScript(shell);
                // Fish takes the long name after -l without its dashes; bash and zsh scripts hold
                // it with them.
                EXPECT_TRUE(script.contains(shell == u"fish"_s ? u"-l "_s + o.name : o.longForm()))
                    << shell.toStdString() << " " << o.name.toStdString();
            }
        }
    }
    // A shell without a script gives an empty string, which callers can test for.
    EXPECT_TRUE(completionScript(u"tcsh"_s).isEmpty());
    // What the build installs is what the program prints.
    int status = -1;
    // The program prints the page without outer blank space and with exactly one line break at the
    // end, hence the trimming on this side.
    EXPECT_EQ(cliOutput({u"--man"_s}, &status), man.trimmed() + u"\n"_s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cliOutput({u"--completion"_s, u"zsh"_s}),
              completionScript(u"zsh"_s).trimmed() + u"\n"_s);
}

// Plays the part of bash: loads the script, sets COMP_WORDS and COMP_CWORD as bash would for the
// typed line, calls the completion function and reads COMPREPLY. The user's preset has to be
// imported before the cases run, since two of them expect its name and its id.
TEST(OptionTable, BashCompletesCommandsOptionsAndValues) {
    if (test::which(u"bash"_s).isEmpty()) PLUMO_SKIP_MISSING("no bash");
    test::Sandbox box;
    const QString script = box.write(u"plumo-cli.bash"_s, completionScript(u"bash"_s).toUtf8());
    // The only folder starting with "pho", for the case that completes the value of -o as a path.
    QDir().mkpath(box.path(u"photos"_s));
    // Each case: the words typed, the last one being completed; the replies expected among all.
    const struct {
        // A space at the end matters: it makes the last word empty, so every value of the option
        // is expected. "plumo-cli convert -f " splits into four words, the one being completed
        // having index 3.
        QString line;
        QStringList expected;
    } cases[] = {
        {u"plumo-cli con"_s, {u"convert"_s}},
        {u"plumo-cli convert --fo"_s, {u"--format"_s}},
        {u"plumo-cli convert -f "_s,
         {u"webp"_s, u"avif"_s, u"png"_s, u"jpeg"_s, u"heic"_s, u"tiff"_s}},
        {u"plumo-cli convert --on-conflict k"_s, {u"keep-both"_s}},
        {u"plumo-cli convert --only v"_s, {u"videos"_s}},
        {u"plumo-cli convert -o pho"_s, {u"photos"_s}},
        {u"plumo-cli presets "_s, {u"list"_s, u"show"_s, u"export"_s, u"import"_s}},
        // Preset ids come from the program itself, the user's presets' names and ids too.
        {u"plumo-cli convert -p web"_s, {u"web-webp"_s, u"web-jpeg"_s}},
        {u"plumo-cli convert -p Mes"_s, {u"Mes photos d’été"_s}},
        {u"plumo-cli convert -p 6f96"_s, {u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s}},
    };
    // A preset of the user's, imported as a user would: a built-in one exported, renamed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the import out of the real user's presets. The bash command below names the same
    // folder as $PWD/data after its cd; if the two differed, completion wouldn't find the preset.
    environment.insert(u"XDG_DATA_HOME"_s, box.path(u"data"_s));
    // Runs the program against the sandbox's data folder; a failure is reported with its error
    // output but doesn't stop the test.
    const auto plumo = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(test::cliProgram(), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    const QString preset = box.path(u"mine.veypreset"_s);
    plumo({u"presets"_s, u"export"_s, u"web-webp"_s, preset});
    QJsonObject mine = QJsonDocument::fromJson(test::contents(preset)).object();
    // A new id and name set the preset apart from the built-in one it was copied from, and neither
    // starts with "web", so the case for that prefix still expects two replies.
    mine[u"id"_s] = u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s;
    mine[u"name"_s] = u"Mes photos d’été"_s;
    box.write(u"mine.veypreset"_s, QJsonDocument(mine).toJson());
    plumo({u"presets"_s, u"import"_s, preset});
    for (const auto& c : cases) {
        const QStringList words = c.line.split(u' ');
        QStringList quoted;
        // The quotes keep an empty last word as an element of its own; bare, it would vanish and
        // COMP_CWORD would point past the end.
        for (const QString& word : words) quoted << u"'"_s + word + u"'"_s;
        quoted[0] = u"'"_s + test::cliProgram() + u"'"_s;  // bash hands over the command typed
        // The steps are joined with &&, so a script that doesn't load or a function that fails
        // gives a non-zero status and ends the test. The first arg call fills %1 to %3 in one
        // pass, so a percent sign in a path isn't taken for a marker; the second fills %4.
        const QString program =
            u"cd '%1' && . '%2' && COMP_WORDS=(%3) && COMP_CWORD=%4 && "
            "XDG_DATA_HOME=\"$PWD/data\" _plumo_cli \"${COMP_WORDS[0]}\" && "
            "printf '%s\\n' \"${COMPREPLY[@]}\""_s
                .arg(box.path(QString()), script, quoted.join(u' '))
                .arg(words.size() - 1);
        QByteArray out;
        ASSERT_EQ(test::run(u"bash"_s, {u"-c"_s, program}, &out), 0) << c.line.toStdString();
        // Split by line and not by space, because a preset's name may hold spaces. When there is
        // no reply printf still prints an empty line, which is dropped here.
        const QStringList replies = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& word : c.expected)
            EXPECT_TRUE(replies.contains(word))
                << c.line.toStdString() << " → " << out.toStdString();
        // Together with the search above, this makes the replies exactly the expected ones, in
        // whatever order the script gives them.
        EXPECT_EQ(replies.size(), c.expected.size())
            << c.line.toStdString() << " → " << out.toStdString();
    }
}

// Both flags make the shell parse the file without running it, so this catches syntax errors and
// not wrong replies. One of the two shells is enough for the test to count; a missing one is
// passed over.
TEST(OptionTable, ZshAndFishReadTheirScripts) {
    test::Sandbox box;
    bool any = false;
    for (const auto& [shell, check] : {std::pair{u"zsh"_s, QStringList{u"-n"_s}},
                                       std::pair{u"fish"_s, QStringList{u"--no-execute"_s}}}) {
        if (test::which(shell).isEmpty()) continue;
        any = true;
        const QString file = box.write(u"completion."_s + shell, completionScript(shell).toUtf8());
        QByteArray err;
        EXPECT_EQ(test::run(shell, check + QStringList{file}, nullptr, &err), 0)
            << shell.toStdString() << ": " << err.toStdString();
    }
    if (!any) PLUMO_SKIP_MISSING("neither zsh nor fish on this machine");
}
