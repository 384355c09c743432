#include "ProgressBar.h"

#include <gtest/gtest.h>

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
