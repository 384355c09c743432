#include "support/CliProcess.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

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
