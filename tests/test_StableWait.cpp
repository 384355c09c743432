/*
 * Checks how Watch::waitUntilStable decides that a file has stopped changing, has to be given up,
 * or can no longer be reported on. Most tests pass it a fake sleep that continues immediately, so
 * minutes of waiting take no real time and the pauses can be counted. The last two use real timers
 * and the event loop, to check that the answer comes later and that destroying the context
 * silences it.
 */
#include "watch/StableWait.h"

#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace plumo;

namespace {

// A sleep that does not wait: it notes each pause, runs `during` (what the world does meanwhile)
// and goes on at once.
struct FakeSleep {
    int pauses = 0;
    std::chrono::milliseconds slept{0};
    // Gets the number of the pause, counted from 1. It runs before the wait goes on, so a change
    // it makes to the file is there for the next reading.
    std::function<void(int pause)> during;

    Watch::Sleep sleep() {
        // The returned function keeps a pointer to this object, so the FakeSleep has to outlive
        // the wait.
        return [this](std::chrono::milliseconds delay, std::function<void()> then) {
            ++pauses;
            slept += delay;
            if (during) during(pauses);
            then();
        };
    }
};

// Uses pauses of 1 s and a default limit of 120 s. Since the fake sleep continues inside the call,
// the answer is already set on return; an empty optional would mean that the callback was never
// run.
std::optional<bool> wait(const QString& path, FakeSleep& fake,
                         std::chrono::milliseconds timeout = 120s) {
    std::optional<bool> answer;
    Watch::waitUntilStable(path, 1s, timeout, fake.sleep(),
                           [&](bool settled) { answer = settled; });
    return answer;
}

}  // namespace

TEST(WaitUntilStable, AnUntouchedFileSettlesAfterTwoPauses) {
    test::Sandbox box;
    const QString photo = box.write(u"photo.jpg"_s, "pixels");
    FakeSleep fake;
    EXPECT_EQ(wait(photo, fake), true);
    EXPECT_EQ(fake.pauses, 2);
}

TEST(WaitUntilStable, AGrowingFileIsWaitedForUntilItStops) {
    test::Sandbox box;
    const QString photo = box.write(u"photo.jpg"_s, "p");
    FakeSleep fake;
    // Grows during each of the first 200 pauses: longer than the timeout, yet never given up.
    fake.during = [&](int pause) {
        // The file grows in pauses 1 to 200, which makes 200 s against a limit of 120 s. It is
        // then left alone and needs the usual two quiet pauses, hence 202.
        if (pause > 200) return;
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("p");
    };
    EXPECT_EQ(wait(photo, fake), true);
    EXPECT_EQ(fake.pauses, 202);
}

TEST(WaitUntilStable, AnEmptyFileIsGivenUpAfterTheTimeout) {
    test::Sandbox box;
    const QString empty = box.write(u"photo.jpg"_s, "");
    FakeSleep fake;
    EXPECT_EQ(wait(empty, fake), false);
    // An empty file never counts as settled, however still it is, so the whole limit is used up:
    // 120 pauses of 1 s.
    EXPECT_EQ(fake.slept, 120s);
}

TEST(WaitUntilStable, AFileDeletedWhileWaitingIsGivenUpAtTheNextReading) {
    test::Sandbox box;
    const QString photo = box.write(u"photo.jpg"_s, "pixels");
    FakeSleep fake;
    fake.during = [&](int) { QFile::remove(photo); };
    EXPECT_EQ(wait(photo, fake), false);
    EXPECT_EQ(fake.pauses, 1);
}

TEST(WaitUntilStable, NoTimeoutMeansNoAtOnce) {
    test::Sandbox box;
    const QString photo = box.write(u"photo.jpg"_s, "pixels");
    FakeSleep fake;
    // Even a file that is ready gets a no, without a single pause.
    EXPECT_EQ(wait(photo, fake, 0s), false);
    EXPECT_EQ(fake.pauses, 0);
}

TEST(WaitUntilStable, RealTimersAnswerOnTheEventLoop) {
    test::Sandbox box;
    const QString photo = box.write(u"photo.jpg"_s, "pixels");
    QObject context;
    std::optional<bool> answer;
    Watch::waitUntilStable(photo, 10ms, 1s, Watch::timerSleep(&context),
                           [&](bool settled) { answer = settled; });
    // With real timers nothing may be answered inside the call itself; the answer needs the event
    // loop to run.
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

TEST(WaitUntilStable, NothingIsToldOnceTheContextIsGone) {
    test::Sandbox box;
    const QString photo = box.write(u"photo.jpg"_s, "pixels");
    auto context = std::make_unique<QObject>();
    bool told = false;
    Watch::waitUntilStable(photo, 10ms, 1s, Watch::timerSleep(context.get()),
                           [&](bool) { told = true; });
    // Destroyed before any timer could fire. The 100 ms that follow are ample for the two pauses
    // of 10 ms after which an untouched file would have been answered.
    context.reset();
    test::spin(100ms);
    EXPECT_FALSE(told);
}
