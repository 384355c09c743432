/*
 * Checks preset handling at two levels: some tests call the argument parser and settings resolver
 * in this process, with tool paths and a store they choose, while others start the program named
 * by PLUMO_CLI and check its status, its output and the files it leaves. CliBox joins the two
 * sides, since it points XDG_DATA_HOME into a sandbox before a child starts and the test can then
 * read or write the same store through PresetStore. Statuses follow one pattern here: 0 for
 * success, 2 for a refused command line or preset name, 1 for a file that could not be read or
 * written.
 */
#include "PresetArgument.h"

#include "base/StoreFile.h"
#include "presets/PresetLibrary.h"
#include "presets/Summary.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Read once at static initialisation. When the variable is missing the string is empty, and cli()
// reports that, so tests that start no child still work without it.
const QString kCli = qEnvironmentVariable("PLUMO_CLI");

// A sandbox whose support folder plumo-cli uses, through XDG_DATA_HOME.
class CliBox : public test::Sandbox {
public:
    // Whether the variable existed is kept beside its value, because qgetenv gives an empty array
    // both for an unset variable and for an empty one.
    CliBox() : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), old_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data"_s)));
    }
    // Runs before the Sandbox base is destroyed, so the variable no longer points into the folder
    // by then. A variable that was not set is unset again, not left empty.
    ~CliBox() {
        if (had_) qputenv("XDG_DATA_HOME", old_);
        else qunsetenv("XDG_DATA_HOME");
    }
    QString store() const { return path(u"data/Plumo/presets.json"_s); }

    struct Run {
        int status;
        QString out;
        QString err;
    };
    // ADD_FAILURE records the problem without returning; an ASSERT macro would not compile in a
    // function that returns a value.
    Run cli(const QStringList& args) const {
        if (kCli.isEmpty()) ADD_FAILURE() << "PLUMO_CLI is not set: run the test under ctest";
        QByteArray out, err;
        const int status = test::run(kCli, args, &out, &err);
        return {status, QString::fromUtf8(out), QString::fromUtf8(err)};
    }

private:
    bool had_;
    QByteArray old_;
};

// Parses and resolves as a convert command would. x.jpg only gives the parser a file argument;
// nothing here creates it. When notice is given it is overwritten at each call, with nullopt too,
// so one variable can serve several checks.
ConversionSettings resolved(const QStringList& args, const Tools::Paths& tools, const PresetStore& store,
                            std::optional<QString>* notice = nullptr) {
    QString error;
    const auto request = cli::parseConvertArguments(args + QStringList{u"x.jpg"_s}, &error);
    EXPECT_TRUE(request) << error.toStdString();
    // The resolver gets a function that opens the library, not the library itself, so it decides
    // whether the store is opened at all.
    const auto result = cli::resolveSettings(*request, tools, [&store] { return PresetLibrary(store); }, &error);
    EXPECT_TRUE(result) << error.toStdString();
    if (notice) *notice = result->notice;
    return result->settings;
}

}  // namespace

TEST(CliPresets, ConvertResolvesDefaultsThenThePresetThenTheFlags) {
    test::Sandbox box;
    Preset mine(u"mine"_s, u"Mes clips"_s, VideoOptions(VideoFormat::mov, VideoCodec::hevc, VideoQuality::high),
                QDateTime::currentDateTimeUtc());
    const PresetStore store{box.path(u"presets.json"_s)};
    ASSERT_TRUE(store.save({mine}));
    // Tool paths are made up rather than looked up, so the results do not depend on what the
    // machine has installed.
    const Tools::Paths none;
    const Tools::Paths both{u"/usr/bin/cwebp"_s, u"/usr/bin/ffmpeg"_s};

    EXPECT_EQ(resolved({}, both, store).image.outputFormat, OutputFormat::webp);
    EXPECT_EQ(resolved({}, none, store).image.outputFormat, OutputFormat::jpeg);

    // Only the quality has a flag, so 50 replaces the preset's value while the 1920 by 1920 fit
    // and the stripped metadata still come from web-jpeg.
    ConversionSettings s = resolved({u"--quality"_s, u"50"_s, u"--preset"_s, u"web-jpeg"_s}, both, store);
    EXPECT_EQ(s.image.outputFormat, OutputFormat::jpeg);
    EXPECT_EQ(s.image.quality, 50);  // the flag, wherever it stands, comes after the preset
    EXPECT_EQ(s.image.resize, ResizeOptions(ResizeMode::fit, 1920, 1920));
    EXPECT_EQ(s.image.metadataHandling, MetadataHandling::strip());

    // The display name is found whatever its case, and the form with = keeps its spaces in one
    // argument. Without a quality flag 82 stands, while the metadata flag turns strip into
    // preserve.
    s = resolved({u"--preset=web (jpeg 1920)"_s, u"--metadata"_s, u"keep"_s}, both, store);
    EXPECT_EQ(s.image.quality, 82);
    EXPECT_EQ(s.image.metadataHandling, MetadataHandling::preserve());

    // A WebP preset without cwebp: JPEG, and said, unless the format is given anyway.
    std::optional<QString> notice;
    s = resolved({u"--preset"_s, u"web-webp"_s}, none, store, &notice);
    EXPECT_EQ(s.image.outputFormat, OutputFormat::jpeg);
    EXPECT_EQ(s.image.quality, 80);
    EXPECT_EQ(notice, u"« Web (WebP 1920) » sort en WebP : en JPEG pour l’instant. "_s + Tools::noWebP());
    // The notice still holds the text of the previous call here, so nullopt also shows that it was
    // reset.
    s = resolved({u"--preset"_s, u"web-webp"_s, u"--format"_s, u"png"_s}, none, store, &notice);
    EXPECT_EQ(s.image.outputFormat, OutputFormat::png);
    EXPECT_EQ(notice, std::nullopt);
    resolved({u"--preset"_s, u"web-webp"_s}, both, store, &notice);
    EXPECT_EQ(notice, std::nullopt);

    // The user's presets, by id or name; other kinds keep their defaults.
    s = resolved({u"--preset"_s, u"MES CLIPS"_s, u"--max-height"_s, u"480"_s}, none, store);
    EXPECT_EQ(s.video.format, VideoFormat::mov);
    EXPECT_EQ(s.video.codec, VideoCodec::hevc);
    EXPECT_EQ(s.video.maxHeight, 480);
    EXPECT_EQ(s.audio, AudioOptions());
    EXPECT_EQ(resolved({u"--preset"_s, u"mine"_s}, none, store).video.quality, VideoQuality::high);
}

TEST(CliPresets, ConvertRefusesAnUnknownPresetAndOpensNoStoreWithoutOne) {
    QString error;
    const auto request = cli::parseConvertArguments({u"--preset"_s, u"inconnu"_s, u"a.png"_s}, &error);
    ASSERT_TRUE(request);
    bool opened = false;
    // Records the call, then gives a library over a path that does not exist. That is no error of
    // its own: the message checked below is about the preset's name.
    const auto open = [&opened] {
        opened = true;
        return PresetLibrary(PresetStore{u"/nonexistent/presets.json"_s});
    };
    EXPECT_EQ(cli::resolveSettings(*request, {}, open, &error), std::nullopt);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(error.contains(u"« inconnu »"_s)) << error.toStdString();

    // Reset, since the refusal above has already set it.
    opened = false;
    const auto plain = cli::parseConvertArguments({u"a.png"_s}, &error);
    EXPECT_TRUE(cli::resolveSettings(*plain, {}, open, &error));
    EXPECT_FALSE(opened);

    // The same refusal through the real program, which must not create a store on the way.
    CliBox box;
    const auto r = box.cli({u"convert"_s, u"--preset"_s, u"inconnu"_s, box.write(u"a.png"_s, "x")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(u"Aucun préréglage ne s’appelle « inconnu »"_s)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(box.store()));
}

TEST(CliPresets, ListAndShow) {
    CliBox box;
    // The store is written before the program starts. The second name holds a tab, a newline and
    // an escape character, which would break a listing of one line per preset if printed as they
    // are.
    ASSERT_TRUE(PresetStore{box.store()}.save({Preset(u"u1"_s, u"À moi"_s, AudioOptions(), QDateTime::currentDateTimeUtc()),
                                               Preset(u"u2"_s, u"a\tb\nc\u001b[31m"_s, AudioOptions(),
                                                      QDateTime::currentDateTimeUtc())}));
    auto r = box.cli({u"presets"_s, u"list"_s});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(u'\n');
    // Nine built-in presets and the two stored ones. The newline in the second name, printed raw,
    // would make it 12.
    ASSERT_EQ(lines.size(), 11);
    for (qsizetype i = 0; i < 9; ++i) {
        const Preset& p = Preset::builtIn()[static_cast<size_t>(i)];
        EXPECT_EQ(lines[i], p.id + u'\t' + p.name + u'\t' + summary(p.options));
    }
    EXPECT_EQ(lines[9], u"u1\tÀ moi\tAAC · 192 kbit/s"_s);
    // The tab, the newline and the escape character each become one space, which leaves [31m as
    // plain text.
    EXPECT_EQ(lines[10], u"u2\ta b c [31m\tAAC · 192 kbit/s"_s);  // one line, three fields, no escape

    r = box.cli({u"presets"_s, u"show"_s, u"gif"_s});
    EXPECT_EQ(r.status, 0);
    // Compared as bytes, so show may add nothing around the encoded preset. The index relies on
    // gif being the seventh built-in.
    EXPECT_EQ(r.out.toUtf8(), Preset::builtIn()[6].encode());
    // The case is ignored beyond ASCII too: à finds À.
    r = box.cli({u"presets"_s, u"show"_s, u"à MOI"_s});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(u"\"id\": \"u1\""_s));

    r = box.cli({u"presets"_s, u"show"_s, u"rien"_s});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(u"« rien »"_s));
    for (const QStringList& bad : {QStringList{u"presets"_s}, QStringList{u"presets"_s, u"show"_s},
                                   QStringList{u"presets"_s, u"import"_s}, QStringList{u"presets"_s, u"effacer"_s}}) {
        EXPECT_EQ(box.cli(bad).status, 2) << bad.join(u' ').toStdString();
    }
    // Looking writes nothing.
    EXPECT_EQ(QDir(box.path(u"data/Plumo"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"presets.json"_s});
}

TEST(CliPresets, ExportThenImport) {
    CliBox box;
    const QString file = box.path(u"Web (WebP 1920).veypreset"_s);
    auto r = box.cli({u"presets"_s, u"export"_s, u"web-webp"_s, file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(StoreFile::read(file, 1 << 20).bytes, Preset::builtIn()[0].encode());

    // The same file twice in one command gives two entries: names may repeat, ids may not, and the
    // first is seen not to take over the built-in's id.
    r = box.cli({u"presets"_s, u"import"_s, file, file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const auto stored = PresetStore{box.store()}.load();
    ASSERT_EQ(stored.presets.size(), 2u);
    EXPECT_NE(stored.presets[0].id, u"web-webp"_s);
    EXPECT_NE(stored.presets[0].id, stored.presets[1].id);
    EXPECT_EQ(stored.presets[1].name, u"Web (WebP 1920)"_s);
    EXPECT_EQ(r.out.trimmed().split(u'\n').size(), 2);
    EXPECT_TRUE(r.out.startsWith(stored.presets[0].id + u"\tWeb (WebP 1920)"_s));

    // An export that cannot be written says so.
    r = box.cli({u"presets"_s, u"export"_s, u"gif"_s, box.path(u"no/such/folder/x.veypreset"_s)});
    // Status 1, not 2: the command line is right, only the writing fails.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(u"Le préréglage n’a pas pu être enregistré."_s)) << r.err.toStdString();
}

TEST(CliPresets, BadFilesAreRefusedAndTheStoreKeepsItsContent) {
    CliBox box;
    // Imported first so that there is a store to protect. This built-in is also the base of the
    // altered files below.
    const QString good = box.write(u"good.veypreset"_s, Preset::builtIn()[7].encode());
    ASSERT_EQ(box.cli({u"presets"_s, u"import"_s, good}).status, 0);
    const QByteArray before = StoreFile::read(box.store(), 1 << 20).bytes;
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(box.store()).constData(), &st), 0);
    const auto inode = st.st_ino;  // an atomic rewrite would give a new one

    QByteArray deep;
    for (int i = 0; i < 1000; ++i) deep += "{\"options\": ";
    deep += "{\"type\": \"audio\"";
    for (int i = 0; i < 1000; ++i) deep += "}";
    const QString big = box.write(u"big.veypreset"_s, QByteArray());
    // Grown by resize, so the 100 MiB are a length and the test writes no data for them.
    ASSERT_TRUE(QFile::resize(big, 100 * 1024 * 1024));
    const QString fifo = box.path(u"fifo.veypreset"_s);
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the command
    // instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(box.path(u"dossier.veypreset"_s));
    // The newer version must stay last, as the loop below skips that entry and its message is
    // checked apart. Each replace needs its text to occur in what encode() gives; otherwise the
    // file would remain a good preset and be imported.
    const QStringList files{
        box.write(u"texte.veypreset"_s, "bonjour"),
        big,
        box.path(u"dossier.veypreset"_s),
        fifo,
        box.write(u"profond.veypreset"_s, deep),
        box.write(u"grand.veypreset"_s, Preset::builtIn()[7].encode().replace("192", "1e300")),
        box.write(u"type.veypreset"_s, Preset::builtIn()[7].encode().replace("192", "\"192\"")),
        box.write(u"format.veypreset"_s, Preset::builtIn()[7].encode().replace("\"aac\"", "\"wma\"")),
        box.write(u"futur.veypreset"_s, Preset::builtIn()[7].encode().replace("\"version\": 1", "\"version\": 2")),
    };
    const auto r = box.cli(QStringList{u"presets"_s, u"import"_s} + files);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    const QStringList messages = r.err.trimmed().split(u'\n');
    // One line per file, in the order of the arguments.
    ASSERT_EQ(messages.size(), files.size()) << r.err.toStdString();
    for (qsizetype i = 0; i + 1 < files.size(); ++i) {
        EXPECT_EQ(messages[i], u"« "_s + QFileInfo(files[i]).fileName() + u" » n’est pas un préréglage lisible."_s);
    }
    EXPECT_EQ(messages.last(),
              u"« futur.veypreset » ne s’ouvre pas : il vient d’une version plus récente de Plumo : mets Plumo à jour."_s);
    EXPECT_EQ(StoreFile::read(box.store(), 1 << 20).bytes, before);

    ASSERT_EQ(::stat(QFile::encodeName(box.store()).constData(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);  // not even rewritten

    // One good file among bad ones is added; the status still tells of the refusal.
    const auto mixed = box.cli({u"presets"_s, u"import"_s, files[0], good});
    EXPECT_EQ(mixed.status, 1);
    // The good file was imported once before, so its second import makes two entries.
    EXPECT_EQ(PresetStore{box.store()}.load().presets.size(), 2u);
}

TEST(CliPresets, ImportKeepsAnUnreadableStoreAside) {
    CliBox box;
    box.write(u"data/Plumo/presets.json"_s, "[{\"version\": 3}]");
    auto r = box.cli({u"presets"_s, u"list"_s});
    EXPECT_EQ(r.status, 0);
    // The nine built-ins are still listed, with status 0, although the store cannot be read.
    EXPECT_EQ(r.out.trimmed().split(u'\n').size(), 9);
    EXPECT_FALSE(r.err.isEmpty());  // a word that the file was not read

    // Import has to write, so the unreadable file is moved aside first and the new store holds
    // this preset alone.
    r = box.cli({u"presets"_s, u"import"_s, box.write(u"a.veypreset"_s, Preset::builtIn()[8].encode())});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList aside = QDir(box.path(u"data/Plumo"_s)).entryList({u"presets.json.illisible-*"_s});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(StoreFile::read(box.path(u"data/Plumo/"_s + aside[0]), 100).bytes, "[{\"version\": 3}]");
    EXPECT_EQ(PresetStore{box.store()}.load().presets.size(), 1u);
}

TEST(CliPresets, OptionsBeforeFilesAndDoubleDash) {
    CliBox box;
    // The file is named relative to this folder. An absolute path would start with a slash, and
    // the leading dash would never reach the parser.
    QDir::setCurrent(box.path(QString()));
    auto r = box.cli({u"presets"_s, u"export"_s, u"web-webp"_s, u"--"_s, u"-web.veypreset"_s});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = box.cli({u"presets"_s, u"import"_s, u"-web.veypreset"_s});
    EXPECT_EQ(r.status, 2);
    // Without the double dash the name is read as short options, and w is the first letter
    // refused.
    EXPECT_TRUE(r.err.startsWith(u"Option inconnue : -w\n"_s)) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(box.store()));
    r = box.cli({u"presets"_s, u"import"_s, u"--"_s, u"-web.veypreset"_s});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(PresetStore{box.store()}.load().presets.size(), 1u);
    // The working directory belongs to the whole process, so it is moved out of the sandbox before
    // that goes away.
    QDir::setCurrent(QDir::tempPath());
}
