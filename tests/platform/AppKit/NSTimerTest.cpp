// Timers: precise (never early), whole milliseconds, invalidation, and timers that go with their
// target.
#include "AppKit/NSTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Timer target that counts its ticks and notes when the first one came. A test that reads
// firstTickMs must start the clock before it makes the timer.
class Ticker : public QObject {
    Q_OBJECT
public:
    int ticks = 0;
    NSTimer* lastTimer = nullptr;
    qint64 firstTickMs = -1;
    QElapsedTimer clock;
    bool invalidateOnTick = false;

    Q_INVOKABLE void cameraTimer(NSTimer* timer)
    {
        // -1 means no tick yet, so later ticks do not overwrite the first time.
        if (firstTickMs < 0)
            firstTickMs = clock.elapsed();
        ++ticks;
        lastTimer = timer;
        // Invalidates the timer while its own callback is still running. The object goes only
        // later, through a deferred delete, which the tests then deliver themselves.
        if (invalidateOnTick)
            timer->invalidate();
    }
};

// Runs the event loop until `done` or `ms` have passed.
template <class Done>
void RunUntil(Done&& done, int ms)
{
    // Reaching the time limit is not reported, so callers check afterwards whether the condition
    // came true.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace

TEST(NSTimer, APreciseOneSecondTimerNeverFiresEarly)
{
    Ticker ticker;
    ticker.clock.start();
    // QPointer becomes null when the timer is destroyed, which is how the test sees it go.
    QPointer<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(
        1.0, &ticker, SEL("cameraTimer:"), QVariant(), false);
    ASSERT_FALSE(timer.isNull());
    NSTimer* const made = timer.data();
    EXPECT_EQ(timer->intervalMilliseconds(), 1000);
    RunUntil([&] { return ticker.ticks > 0; }, 3000);
    ASSERT_EQ(ticker.ticks, 1);
    // The lower bound is strict, because a precise timer may not be early. The upper one leaves
    // 500 ms for a busy machine.
    EXPECT_GE(ticker.firstTickMs, 1000);
    EXPECT_LT(ticker.firstTickMs, 1500);
    EXPECT_EQ(ticker.lastTimer, made);
    // Fired once and invalidated itself; gone after the next event pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
}

TEST(NSTimer, IntervalsAreWholeMillisecondsAndModesNeedNothing)
{
    Ticker ticker;
    // A float thirtieth of a second is about 33.3 ms and becomes 33. Half a millisecond, zero and
    // negative intervals all become 1, the shortest interval.
    const struct {
        double seconds;
        int ms;
    } cases[] = {{double(1.0f / 30.0f), 33}, {1.0, 1000}, {0.0005, 1}, {0.0, 1}, {-4.0, 1}};
    for (const auto& c : cases) {
        NSTimer* timer =
            NSTimer::timerWithTimeInterval(c.seconds, &ticker, SEL("cameraTimer:"), 7, true);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->intervalMilliseconds(), c.ms) << c.seconds;
        EXPECT_FALSE(timer->isScheduled());
        EXPECT_EQ(timer->userInfo().toInt(), 7);
        NSRunLoop::currentRunLoop()->addTimer(timer, NSEventTrackingRunLoopMode);
        EXPECT_TRUE(timer->isScheduled());
        timer->invalidate();
    }
    // Without a target or a selector there is nothing to call, so no timer is made.
    EXPECT_EQ(NSTimer::timerWithTimeInterval(1, nullptr, SEL("cameraTimer:"), {}, false), nullptr);
    EXPECT_EQ(NSTimer::timerWithTimeInterval(1, &ticker, SEL(), {}, false), nullptr);
}

TEST(NSTimer, RepeatsUntilInvalidatedFromItsOwnTick)
{
    Ticker ticker;
    ticker.clock.start();
    QPointer<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(
        0.01, &ticker, SEL("cameraTimer:"), QVariant(), true);
    RunUntil([&] { return ticker.ticks >= 3; }, 2000);
    EXPECT_GE(ticker.ticks, 3);
    ticker.invalidateOnTick = true;
    // No events run between setting the flag and this line, so the very next tick is the one that
    // invalidates.
    const int before = ticker.ticks;
    RunUntil([&] { return ticker.ticks > before; }, 2000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
    const int after = ticker.ticks;
    // Long enough for about five more ticks at 10 ms, had the timer survived.
    QTest::qWait(50);
    EXPECT_EQ(ticker.ticks, after);
}

TEST(NSTimer, FireRunsNowAndAOneShotTimerThenStops)
{
    Ticker ticker;
    ticker.clock.start();
    // With a 60 second interval, a tick seen in this test can only come from fire().
    NSTimer* oneShot =
        NSTimer::scheduledTimerWithTimeInterval(60, &ticker, SEL("cameraTimer:"), {}, false);
    oneShot->fire();
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_FALSE(oneShot->isValid());
    oneShot->fire(); // an invalid timer does nothing
    EXPECT_EQ(ticker.ticks, 1);

    int blockCalls = 0;
    NSTimer* block = NSTimer::scheduledTimerWithTimeInterval(
        60, true, [&blockCalls](NSTimer*) { ++blockCalls; });
    block->fire();
    block->fire();
    EXPECT_EQ(blockCalls, 2);
    EXPECT_TRUE(block->isValid()); // a repeating timer keeps its schedule
    block->invalidate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(NSTimer, ATimerGoesWithItsTarget)
{
    // On the heap, so that the test can destroy the target while its timer is still scheduled.
    auto* ticker = new Ticker;
    QPointer<NSTimer> timer =
        NSTimer::scheduledTimerWithTimeInterval(0.001, ticker, SEL("cameraTimer:"), {}, true);
    delete ticker;
    // The timer is already gone here with no event pass in between, unlike an invalidated one,
    // which waits for its deferred delete.
    EXPECT_TRUE(timer.isNull());
    QTest::qWait(20); // nothing fires into the deleted target
}

#include "NSTimerTest.moc"
