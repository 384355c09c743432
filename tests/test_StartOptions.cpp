/*
 * Checks how the command line is read, how a usable display is detected, and what the real program
 * prints and returns when it has none. The parsing and display tests call the functions directly;
 * the others start the program named by PLUMO_APP in a controlled environment. Across them the
 * exit status is 0 for help and version, 2 for a usage error and 1 when no display is available.
 * One test also holds the program's name on a private bus, to prove that help and version send
 * nothing to a running instance.
 */
#include "StartOptions.h"

#include "AppInfo.h"
#include "InstanceService.h"

#include "support/Missing.h"
#include "support/PlumoProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

TEST(StartOptions, ReadsTheSwitchesAndKeepsTheOperands) {
    const StartOptions o = StartOptions::parse(
        {u"--snapshot"_s, u"a.png"_s, u"--size"_s, u"1920x1200"_s, u"--dark"_s, u"photo.jpg"_s,
         u"plumo://update"_s});
    ASSERT_TRUE(o.snapshot.has_value());
    EXPECT_EQ(*o.snapshot, u"a.png"_s);
    EXPECT_EQ(o.size, QSize(1920, 1200));
    EXPECT_TRUE(o.dark);
    // What is not a switch or a switch's value is kept in its order, files and plumo: addresses
    // alike.
    EXPECT_EQ(o.operands, (QStringList{u"photo.jpg"_s, u"plumo://update"_s}));
    EXPECT_FALSE(o.error.has_value());

    // The size used when --size is not given.
    EXPECT_EQ(StartOptions::parse({u"--snapshot"_s, u"a.png"_s}).size, QSize(1000, 820));
    // Without a path the switch is ignored.
    EXPECT_FALSE(StartOptions::parse({u"--snapshot"_s}).snapshot.has_value());
    EXPECT_TRUE(StartOptions::parse({u"-h"_s}).help);
    EXPECT_TRUE(StartOptions::parse({u"x.jpg"_s, u"--version"_s}).version);
}

TEST(StartOptions, ASizeThatIsNotWidthByHeightIsAUsageError) {
    // The values lack a height or a width, are zero, fall just short (99) or far beyond (99999)
    // what is accepted, are negative, or are no numbers at all.
    for (const QString& size : {u"1920"_s, u"x1200"_s, u"0x0"_s, u"99x820"_s, u"1920x99999"_s,
                                u"-5x10"_s, u"abc"_s}) {
        const StartOptions o = StartOptions::parse({u"--size"_s, size});
        ASSERT_TRUE(o.error.has_value()) << size.toStdString();
        EXPECT_TRUE(o.error->contains(u"1920x1200"_s));
        // A refused size must not slip through as an operand, or it would be taken for a file to
        // open.
        EXPECT_TRUE(o.operands.isEmpty()) << size.toStdString();
    }
    // Unlike --snapshot, which is ignored without its value, --size with nothing after it is an
    // error.
    EXPECT_TRUE(StartOptions::parse({u"--size"_s}).error.has_value());
    // The multiplication sign is accepted as well as the letter x.
    EXPECT_EQ(StartOptions::parse({u"--size"_s, u"860×560"_s}).size, QSize(860, 560));
}

TEST(StartOptions, TheDisplayComesFromTheEnvironment) {
    // A null pointer stands for a variable that has no value in that case.
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool has;
    };
    // QT_QPA_PLATFORM, when given, decides which display counts: xcb with only a Wayland display
    // is a no, and so is wayland with only DISPLAY. A list such as "wayland;xcb" needs just one
    // usable entry, and offscreen needs no display at all. An empty display= after xcb gives
    // nothing to connect to.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},     {":0", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true},  {nullptr, nullptr, "offscreen", true},
        {nullptr, "wayland-0", "xcb", false},   {":0", nullptr, "wayland", false},
        {nullptr, nullptr, "xcb:display=", false}, {":0", nullptr, "wayland;xcb", true},
    };
    for (const Case& c : cases) {
        const auto value = [](const char* v) { return v ? QString::fromUtf8(v) : QString(); };
        // These three live for one turn of the loop, so a case does not inherit the values of the
        // one before.
        test::ScopedEnv display("DISPLAY", value(c.display));
        test::ScopedEnv wayland("WAYLAND_DISPLAY", value(c.wayland));
        test::ScopedEnv platform("QT_QPA_PLATFORM", value(c.platform));
        EXPECT_EQ(hasDisplay(), c.has) << (c.display ? c.display : "-") << " "
                                       << (c.wayland ? c.wayland : "-") << " "
                                       << (c.platform ? c.platform : "-");
    }
}

// The program itself, with no display: help and version print and end, even while a Plumo owns
// the name on the bus (they hand nothing over); anything else says why it cannot start.
TEST(StartOptions, HelpAndVersionPrintWithoutADisplayOrAHandOver) {
    if (test::which(u"dbus-daemon"_s).isEmpty()) PLUMO_SKIP_MISSING("dbus-daemon is not installed");
    ASSERT_FALSE(qEnvironmentVariable("PLUMO_APP").isEmpty());
    test::TempHome home;
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Set before the service claims the name, and handed to the child process below, so that both
    // use the same private bus.
    test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    int requests = 0;
    // The three callbacks share one counter: whichever kind of request arrives, requests stops
    // being 0.
    InstanceService service({[&] { ++requests; }, [&](const QStringList&) { ++requests; },
                             [&](const QString&) { ++requests; }});
    ASSERT_EQ(service.claim(AppInfo::bundleID()), InstanceService::Claim::owned);

    // Runs the program and returns its exit code, or -1 if it crashed, so that a crash cannot pass
    // for a normal status. Both outputs are replaced on each run.
    const auto run = [&](const QStringList& arguments, QByteArray& out, QByteArray& err) {
        QProcess plumo;
        QProcessEnvironment environment = test::withoutDisplay();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        plumo.setProcessEnvironment(environment);
        plumo.start(qEnvironmentVariable("PLUMO_APP"), arguments);
        // The instance's answers come from this thread's events: run them while it waits. The
        // state, not waitForFinished(), says it ended: once the event loop has seen the exit,
        // waitForFinished() returns false at once, for ever.
        const bool ended = test::waitUntil([&] { return plumo.state() == QProcess::NotRunning; });
        EXPECT_TRUE(ended) << arguments.join(u' ').toStdString();
        // A program still running after the wait is killed and waited for without limit, so that
        // its output can be read and no process is left behind.
        if (!ended) {
            plumo.kill();
            plumo.waitForFinished(-1);
        }
        out = plumo.readAllStandardOutput();
        err = plumo.readAllStandardError();
        return plumo.exitStatus() == QProcess::NormalExit ? plumo.exitCode() : -1;
    };
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(run({u"--help"_s}, out, err), 0) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(out).startsWith(u"Utilisation : plumo"_s)) << out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(out).contains(u"--size LxH"_s));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(run({u"photo.jpg"_s, u"--version"_s}, out, err), 0) << err.toStdString();
    // The pattern covers the whole output, a single line: "plumo 1.2" or "plumo 1.2.3" would both
    // match, but a line before or after it would not.
    EXPECT_TRUE(QString::fromUtf8(out).contains(QRegularExpression(u"^plumo \\d+\\.\\d+\\S*\n$"_s)))
        << out.toStdString();
    // Counted after help and version, the two runs that must hand nothing over although an
    // instance owns the name.
    EXPECT_EQ(requests, 0);
    // Status 2, not 1: the bad size is reported before the lack of a display is.
    EXPECT_EQ(run({u"--snapshot"_s, u"a.png"_s, u"--size"_s, u"big"_s}, out, err), 2);
    EXPECT_TRUE(QString::fromUtf8(err).startsWith(u"--size attend"_s)) << err.toStdString();
}

TEST(StartOptions, WithoutADisplayOneFrenchLineAndStatus1) {
    test::TempHome home;
    QByteArray out;
    QByteArray err;
    const int status = test::runPlumo({}, &out, &err);
    EXPECT_EQ(status, 1) << err.toStdString();
    // A comparison of the whole text, so a warning from Qt or a second line on the error output
    // would fail it.
    EXPECT_EQ(QString::fromUtf8(err), noDisplayMessage() + u"\n"_s);
    EXPECT_TRUE(out.isEmpty());
    // A file to open does not change the outcome: same status, same line.
    EXPECT_EQ(test::runPlumo({home.file(u"Images/a.jpg"_s)}, &out, &err), 1);
    EXPECT_EQ(QString::fromUtf8(err), noDisplayMessage() + u"\n"_s);
}

// What it prints before any window speaks the chosen language too.
TEST(StartOptions, ItsLinesFollowTheLanguage) {
    struct Case {
        QString lang, language, usage, sizeError, noDisplay;
    };
    // LANGUAGE outranks LANG, so "fr:en" gives French under an English locale. With LANGUAGE
    // empty, LANG decides, and C.UTF-8 falls back to English.
    const std::vector<Case> cases = {
        {u"en_US.UTF-8"_s, {}, u"Usage: plumo"_s, u"--size needs"_s, u"Plumo has no screen"_s},
        {u"C.UTF-8"_s, {}, u"Usage: plumo"_s, u"--size needs"_s, u"Plumo has no screen"_s},
        {u"en_US.UTF-8"_s, u"fr:en"_s, u"Utilisation : plumo"_s, u"--size attend"_s,
         u"Plumo n’a pas d’écran"_s},
        {u"fr_FR.UTF-8"_s, {}, u"Utilisation : plumo"_s, u"--size attend"_s,
         u"Plumo n’a pas d’écran"_s},
    };
    test::TempHome home;
    for (const Case& c : cases) {
        const auto run = [&](const QStringList& arguments, QByteArray& out) {
            QProcess plumo;
            QProcessEnvironment environment = test::withoutDisplay();
            environment.insert(u"LANG"_s, c.lang);
            environment.insert(u"LANGUAGE"_s, c.language);
            // LC_ALL and LC_MESSAGES take precedence over LANG; left in place, the settings of the
            // machine running the tests would override the case.
            environment.remove(u"LC_ALL"_s);
            environment.remove(u"LC_MESSAGES"_s);
            // Without a bus address from the tester's session, the file below is not offered to a
            // Plumo already running there.
            environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
            plumo.setProcessEnvironment(environment);
            plumo.start(qEnvironmentVariable("PLUMO_APP"), arguments);
            plumo.waitForFinished(-1);
            // Joined because help goes to the standard output and errors to the error output; one
            // startsWith() then serves for both.
            out = plumo.readAllStandardOutput() + plumo.readAllStandardError();
            return plumo.exitCode();
        };
        const std::string where = (u"LANG="_s + c.lang + u" LANGUAGE="_s + c.language).toStdString();
        QByteArray out;
        EXPECT_EQ(run({u"--help"_s}, out), 0) << where;
        EXPECT_TRUE(QString::fromUtf8(out).startsWith(c.usage)) << where << "\n" << out.toStdString();
        EXPECT_EQ(run({u"--snapshot"_s, u"a.png"_s, u"--size"_s, u"big"_s}, out), 2) << where;
        EXPECT_TRUE(QString::fromUtf8(out).startsWith(c.sizeError)) << where << "\n" << out.toStdString();
        // The size error above comes first with status 2; here the command line is valid, so the
        // missing display is what stops the program.
        EXPECT_EQ(run({home.file(u"Images/a.jpg"_s)}, out), 1) << where;
        EXPECT_TRUE(QString::fromUtf8(out).startsWith(c.noDisplay)) << where << "\n" << out.toStdString();
    }
}
