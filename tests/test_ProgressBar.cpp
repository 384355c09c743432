#include "ProgressBar.h"

#include "support/Missing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace plumo::cli;

TEST(ProgressBar, LineNeverWiderThanTheTerminal) {
    ProgressState state;
    state.done = 7;
    state.total = 120;
    state.current = u"un très long nom de fichier de vacances en Bretagne, été 2023.mov"_s;
    state.fraction = 0.42;
    state.secondsLeft = 75;
    state.underWay = 0.42;
    for (int columns = 1; columns <= 160; ++columns) {
        const QString line = progressLine(state, columns);
        EXPECT_LT(line.size(), columns) << columns << ": " << line.toStdString();
    }
    // Wide: everything; narrower: the name shortens, then the details go, then the bar.
    EXPECT_EQ(progressLine(state, 160),
              u"[#.......................] 7/120  "_s + state.current + u"  42 %  reste 1:15"_s);
    const QString mid = progressLine(state, 60);
    EXPECT_TRUE(mid.contains(u"…  42 %  reste 1:15"_s)) << mid.toStdString();
    EXPECT_TRUE(progressLine(state, 30).startsWith(u"["_s));
    EXPECT_FALSE(progressLine(state, 30).contains(u"reste"_s));
    EXPECT_EQ(progressLine(state, 8), u"7/120"_s);
}

TEST(ProgressBar, FilesUnderWayMoveTheBar) {
    ProgressState state;
    state.done = 1;
    state.total = 4;
    EXPECT_EQ(progressLine(state, 80), u"[######..................] 1/4"_s);
    state.underWay = 1.5;  // two files, half and all but done
    EXPECT_EQ(progressLine(state, 80), u"[###############.........] 1/4"_s);
    state.total = 0;
    EXPECT_EQ(progressLine(state, 80), u"[########################] 1/0"_s);
}

TEST(ProgressBar, Durations) {
    const struct {
        qint64 seconds;
        QString text;
    } cases[] = {
        {0, u"0:00"_s}, {9, u"0:09"_s}, {75, u"1:15"_s}, {3723, u"1:02:03"_s}, {-5, u"0:00"_s}};
    for (const auto& c : cases) EXPECT_EQ(duration(c.seconds), c.text);
}

namespace {

// Standard error on a pseudo-terminal of the given width for as long as it lives; what was
// drawn can be read back.
class Terminal {
public:
    explicit Terminal(int columns) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        ok_ = ::openpty(&master_, &slave_, nullptr, nullptr, &size) == 0;
        if (!ok_) return;
        ::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(slave_, STDERR_FILENO);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        if (!ok_) return;
        ::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(slave_);
        ::close(master_);
    }
    bool ok() const { return ok_; }
    void resize(int columns) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    // Everything drawn since the last call.
    QString drawn() {
        ::fflush(stderr);
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
        return QString::fromUtf8(bytes);
    }

private:
    bool ok_ = false;
    int master_ = -1, slave_ = -1, saved_ = -1;
};

// The last line drawn: the text after the last "erase line".
QString lastLine(const QString& drawn) { return drawn.section(u"\033[K"_s, -1); }

}  // namespace

TEST(ProgressBar, OnATerminalFollowsTheFileAndTheWidth) {
    Terminal terminal(100);
    if (!terminal.ok()) PLUMO_SKIP_MISSING("no pseudo-terminal");
    qint64 now = 0;
    {
        ProgressBar bar(3, {[&now] { return now; }});
        bar.started(0, u"vacances en Bretagne, été 2023.mov"_s);
        now = 10000;
        bar.progressed(0, 0.5);
        EXPECT_EQ(
            lastLine(terminal.drawn()),
            u"[####....................] 0/3  vacances en Bretagne, été 2023.mov  50 %  reste 0:50"_s);
        // The batch's time left: half a file in 10 s leaves two and a half files, 50 s.
        // Narrower: the line is drawn again within the new width.
        terminal.resize(40);
        bar.resized();
        const QString narrow = lastLine(terminal.drawn());
        EXPECT_LT(narrow.size(), 40) << narrow.toStdString();
        EXPECT_TRUE(narrow.startsWith(u"["_s));
        bar.print(u"message"_s, true);
        EXPECT_TRUE(terminal.drawn().contains(u"message\r\n"_s));
        bar.finished(0);
        EXPECT_TRUE(lastLine(terminal.drawn()).contains(u" 1/3"_s));
    }
    // Gone at the end.
    EXPECT_TRUE(terminal.drawn().endsWith(u"\r\033[K"_s));
}

TEST(ProgressBar, TimeLeftIsTheBatchsSmoothedThroughput) {
    TimeLeft left;
    left.sample(0, 0);
    EXPECT_FALSE(left.seconds(10));  // nothing measured yet
    left.sample(500, 0.5);
    EXPECT_FALSE(left.seconds(10));  // too soon to tell
    left.sample(1000, 1);
    ASSERT_TRUE(left.seconds(9));
    EXPECT_EQ(*left.seconds(9), 9);  // one file a second
    // Steps shorter than a quarter of a second are gathered into the next one.
    left.sample(1100, 5);
    EXPECT_EQ(*left.seconds(9), 9);
    // A burst of quick files moves the estimate, but only part of the way.
    left.sample(1500, 5);
    const qint64 afterBurst = *left.seconds(9);
    EXPECT_LT(afterBurst, 9);
    EXPECT_GT(afterBurst, 1);
    // A long pause (a video with no progress told) slows it down again.
    left.sample(11500, 5);
    EXPECT_GT(*left.seconds(9), afterBurst);
    EXPECT_EQ(*left.seconds(0), 0);
}

TEST(ProgressBar, NothingIsDrawnAfterTheLastLine) {
    Terminal terminal(100);
    if (!terminal.ok()) PLUMO_SKIP_MISSING("no pseudo-terminal");
    qint64 now = 0;
    {
        ProgressBar bar(3, {[&now] { return now; }});
        bar.started(0, u"a.jpg"_s);
        now = 2000;
        bar.progressed(0, 0.5);
        bar.end();
        std::fputs("2 convertis, 1 arrêté\n", stderr);
        std::fflush(stderr);
        bar.finished(0);
        bar.print(u"late"_s, true);
    }
    EXPECT_TRUE(terminal.drawn().endsWith(u"2 convertis, 1 arrêté\r\nlate\r\n"_s))
        << terminal.drawn().toStdString();
}
