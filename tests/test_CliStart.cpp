#include "support/CliProcess.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// The worker program is a script that notes each start (its arguments, one line) before it
// becomes the real one: which commands start a zygote, and when.
class CliStart : public ::testing::Test {
protected:
    void SetUp() override {
        test::storesInSandbox(box);
        real = qgetenv("PLUMO_WORKER");
        ASSERT_FALSE(real.isEmpty());
        const QString script = box.write(
            u"worker.sh"_s, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(starts()) +
                                "'\nexec '" + real + "' \"$@\"\n");
        ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner));
        qputenv("PLUMO_WORKER", QFile::encodeName(script));
    }
    void TearDown() override { qputenv("PLUMO_WORKER", real); }

    QString starts() const { return box.path(u"starts.txt"_s); }
    QByteArray startsNoted() const {
        QFile file(starts());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::Sandbox box;
    QByteArray real;
};

}  // namespace

// Only a command that converts starts a zygote; asking what the program is, or a mistyped
// conversion, starts none.
TEST_F(CliStart, CommandsThatConvertNothingStartNoWorker) {
    const QString source = test::smallPhoto(box, u"in/a.jpg"_s);
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{u"--version"_s}, 0},
        {{u"--help"_s}, 0},
        {{u"presets"_s, u"list"_s}, 0},
        {{u"tools"_s}, 0},
        {{u"info"_s, source}, 0},
        {{u"convert"_s, u"--help"_s}, 0},
        {{u"convert"_s, u"-f"_s, u"bmp"_s, source}, 2},
        {{u"convert"_s, u"--no-such-option"_s, source}, 2},
        {{u"watch"_s, u"list"_s}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const test::CliResult r = test::runCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_EQ(startsNoted(), QByteArray());
    }
    // The script itself is sound: a conversion goes through it.
    const test::CliResult r =
        test::runCli({u"convert"_s, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"in"_s), source});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(startsNoted(), QByteArray("zygote\n"));
    EXPECT_GT(QFileInfo(box.path(u"in/a.png"_s)).size(), 0);
}

// The zygote is on its way once the arguments are parsed, while the program still waits for
// the list of files it is to plan.
TEST_F(CliStart, TheZygoteStartsBeforeTheFilesArePlanned) {
    const QString source = test::smallPhoto(box, u"in/b.jpg"_s);
    QProcess cli;
    test::startCli(cli, {u"convert"_s, u"--files-from"_s, u"-"_s, u"-f"_s, u"png"_s, u"-o"_s,
                         box.path(u"in"_s)});
    EXPECT_TRUE(test::waitUntil([&] { return startsNoted() == "zygote\n"; }))
        << startsNoted().toStdString();
    cli.write(QFile::encodeName(source) + '\n');
    cli.closeWriteChannel();
    ASSERT_TRUE(cli.waitForFinished(-1));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(box.path(u"in/b.png"_s)).size(), 0);
    EXPECT_EQ(startsNoted(), QByteArray("zygote\n"));
}

// The network, the keyring and the session bus are for `watch` alone: the loader's own account
// of the files it opens shows them for that command only.
TEST_F(CliStart, OnlyWatchLoadsTheNetworkKeyringAndBus) {
    const QString source = test::smallPhoto(box, u"in/c.jpg"_s);
    const QStringList heavy{u"libQt6Network"_s, u"libqt6keychain"_s, u"libQt6DBus"_s};
    const struct {
        QStringList args;
        bool loads;
    } cases[] = {
        {{u"--version"_s}, false},
        {{u"convert"_s, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"in"_s), source}, false},
        {{u"info"_s, source}, false},
        {{u"watch"_s, u"list"_s}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LD_DEBUG"_s, u"files"_s);
        cli.setProcessEnvironment(environment);
        test::startCli(cli, c.args);
        ASSERT_TRUE(cli.waitForFinished(-1));
        EXPECT_EQ(cli.exitCode(), 0);
        const QString loaded = QString::fromLocal8Bit(cli.readAllStandardError());
        EXPECT_TRUE(loaded.contains(u"file=libQt6Core"_s)) << "no account from the loader";
        for (const QString& library : heavy)
            EXPECT_EQ(loaded.contains(u"file="_s + library), c.loads) << library.toStdString();
    }
}

// libvips and exiv2 come with the images module, for what reads images in the program itself:
// `info`, and a conversion without workers. A conversion on workers leaves them to the zygote.
// Only the program's own lines of the loader's account count: the zygote's come too.
TEST_F(CliStart, OnlyWhatReadsImagesHereLoadsLibvips) {
    const QString source = test::smallPhoto(box, u"in/d.jpg"_s);
    const struct {
        QStringList args;
        bool workers;
        int status;
        bool loads;
    } cases[] = {
        {{u"--version"_s}, true, 0, false},
        {{u"convert"_s, u"-f"_s, u"bmp"_s, source}, true, 2, false},
        {{u"presets"_s, u"list"_s}, true, 0, false},
        {{u"watch"_s, u"list"_s}, true, 0, false},
        {{u"convert"_s, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"in"_s), source}, true, 0, false},
        {{u"info"_s, source}, true, 0, true},
        {{u"convert"_s, u"-f"_s, u"jpeg"_s, u"-o"_s, box.path(u"in"_s), source}, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + (c.workers ? "" : " (no workers)"));
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LD_DEBUG"_s, u"files"_s);
        if (!c.workers) environment.insert(u"PLUMO_WORKER"_s, u"off"_s);
        cli.setProcessEnvironment(environment);
        test::startCli(cli, c.args);
        const QString own = u"%1:"_s.arg(cli.processId());
        ASSERT_TRUE(cli.waitForFinished(-1));
        EXPECT_EQ(cli.exitCode(), c.status);
        QStringList lines = QString::fromLocal8Bit(cli.readAllStandardError()).split(u'\n');
        lines.removeIf([&](const QString& l) { return !l.trimmed().startsWith(own); });
        const QString loaded = lines.join(u'\n');
        EXPECT_TRUE(loaded.contains(u"file=libQt6Core"_s)) << "no account from the loader";
        EXPECT_EQ(loaded.contains(u"file=libvips.so"_s), c.loads);
        EXPECT_EQ(loaded.contains(u"file=libexiv2.so"_s), c.loads);
    }
}

// A program whose images module is missing (copied away from its pieces) says so, in the user's
// language, for `info` and for a photo it would convert itself; other commands still run.
TEST_F(CliStart, AMissingImagesModuleIsSaidInTheUsersLanguage) {
    const QString source = test::smallPhoto(box, u"in/e.jpg"_s);
    const QString alone = box.path(u"alone/plumo-cli"_s);
    ASSERT_TRUE(QDir().mkpath(box.path(u"alone"_s)));
    ASSERT_TRUE(QFile::copy(test::cliProgram(), alone));
    const struct {
        const char* lang;
        QString says;
    } languages[] = {
        {"fr_FR.UTF-8",
         u"Le module des images de Plumo (libplumo-cli-images.so) est introuvable."_s},
        {"C.UTF-8", u"Plumo’s images module (libplumo-cli-images.so) cannot be found."_s},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.lang);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LANG"_s, QString::fromLatin1(language.lang));
        environment.insert(u"PLUMO_WORKER"_s, u"off"_s);
        const auto run = [&](const QStringList& args) {
            QProcess cli;
            cli.setProcessEnvironment(environment);
            cli.start(alone, args);
            EXPECT_TRUE(cli.waitForFinished(-1));
            EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
            return std::pair{cli.exitCode(), QString::fromUtf8(cli.readAllStandardError())};
        };
        const auto [infoStatus, infoSays] = run({u"info"_s, source});
        EXPECT_EQ(infoStatus, 1);
        EXPECT_TRUE(infoSays.contains(language.says)) << infoSays.toStdString();
        const auto [convertStatus, convertSays] =
            run({u"convert"_s, u"-f"_s, u"png"_s, u"-o"_s, box.path(u"in"_s), source});
        EXPECT_EQ(convertStatus, 1);
        EXPECT_TRUE(convertSays.contains(language.says)) << convertSays.toStdString();
        EXPECT_FALSE(QFileInfo::exists(box.path(u"in/e.png"_s)));
        EXPECT_EQ(run({u"--version"_s}).first, 0);
    }
}
