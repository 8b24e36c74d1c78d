/*
 * Runs a CameraMode through its normal, timed, burst and continuous modes and checks on which
 * ticks it asks for a picture. A test chooses a mode, which leaves it armed but inactive, then
 * starts it with ModeBeginsNow and polls ShouldTakePictureNow, whose answers also use up the burst
 * or end the timer. The fixture feeds the mode a clock in microseconds that the tests move by
 * hand, so the timing results are exact. The last test alone leaves the mode on its own clock.
 */
#include "app/CameraMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A camera mode on a clock that moves only when the test says so.
class CameraModeTest : public ::testing::Test {
protected:
    // The clock counts microseconds, hence the factor 1e6. A negative argument steps it back.
    void AdvanceSeconds(double seconds) { mNow += seconds * 1e6; }

    // The decisions of `ticks` successive ticks, as a string of 1 (picture) and 0.
    std::string Ticks(int ticks, bool endOfSet = false, bool actionCam = false)
    {
        std::string decisions;
        // Asking is not a plain read: a yes uses up one picture of a burst, so two calls of Ticks
        // in a row continue from each other.
        for (int i = 0; i < ticks; ++i)
            decisions += mMode.ShouldTakePictureNow(endOfSet, actionCam) ? '1' : '0';
        return decisions;
    }

    double mNow = 5e9; // far from 0, as a real clock is
    // The lambda reads mNow afresh at each call, so a change to mNow shows at once. mNow is
    // declared first so that it already has its value when the mode is constructed.
    CameraMode mMode{[this] { return mNow; }};
};

TEST_F(CameraModeTest, StartsInertInNormalMode)
{
    EXPECT_FALSE(mMode.IsActive());
    EXPECT_EQ(mMode.SnapshotMode(), kCameraSnapshotNormal);
    EXPECT_EQ(mMode.TimerDelay(), CameraMode::kDefaultTimerDelay);
    EXPECT_EQ(mMode.TimedPercentRemaining(), 100);
    EXPECT_EQ(Ticks(3), "000");

    // Normal mode (and any unknown mode) never takes a picture, even when started.
    for (int32_t mode : {0, 4, -1}) {
        // A count of 5 is given on purpose: even with pictures to spend, modes 0, 4 and -1 must
        // stay silent.
        mMode.SetCameraSnapshotMode(static_cast<CameraSnapshotMode>(mode), 5);
        mMode.ModeBeginsNow();
        EXPECT_EQ(Ticks(3), "000") << "mode " << mode;
    }
}

TEST_F(CameraModeTest, TimerDelayRefusesValuesNotAboveZero)
{
    // The cases run in order on one object. NaN comes after 10 has been stored and still yields
    // 3.0, so a refused value puts 3.0 in place rather than keeping the previous delay.
    const std::vector<std::pair<double, double>> cases = {
        {0, 3.0}, {-1, 3.0}, {0.5, 0.5}, {10, 10}, {std::nan(""), 3.0}};
    for (const auto& [given, stored] : cases) {
        mMode.SetTimerDelay(given);
        EXPECT_EQ(mMode.TimerDelay(), stored) << given;
    }
}

TEST_F(CameraModeTest, TimedModeCountsDownThenFiresOnce)
{
    mMode.SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    mMode.SetTimerDelay(3.0);
    EXPECT_EQ(mMode.TimedPercentRemaining(), 100) << "armed but not started";
    mMode.ModeBeginsNow();

    struct Step {
        double at; // seconds since the start
        double percent;
        bool picture;
    };
    // With a delay of 3 s, 1.5 s is 50 percent, and 2.999999 s is one microsecond too early. The
    // time 3.0 stands twice: the first ask takes the picture and ends the mode, the second finds
    // it inactive, which reads as 100 percent and no picture.
    const std::vector<Step> steps = {
        {0.0, 0, false},  {1.5, 50, false},  {2.999999, 100 * 2.999999 / 3, false},
        {3.0, 100, true}, {3.0, 100, false}, {4.0, 100, false},
    };
    const double start = mNow;
    for (const Step& step : steps) {
        mNow = start + step.at * 1e6;
        // The percentage is read before the decision, because the decision may end the mode.
        EXPECT_NEAR(mMode.TimedPercentRemaining(), step.percent, 1e-6) << "at " << step.at;
        EXPECT_EQ(mMode.ShouldTakePictureNow(false, false), step.picture) << "at " << step.at;
    }
    EXPECT_FALSE(mMode.IsActive());

    // The sampler never holds a timed picture back.
    mMode.ModeBeginsNow();
    // The new start counts from the present clock, 4 s after the first one, and the 3 s delay is
    // still stored.
    AdvanceSeconds(3.0);
    EXPECT_TRUE(mMode.ShouldTakePictureNow(false, true));
}

TEST_F(CameraModeTest, TimedProgressStaysInRangeWhenTheClockStepsBack)
{
    mMode.SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    mMode.ModeBeginsNow();
    // The elapsed time is now -2 s, which unclamped would give a negative percentage.
    AdvanceSeconds(-2);
    EXPECT_EQ(mMode.TimedPercentRemaining(), 0);
    EXPECT_FALSE(mMode.ShouldTakePictureNow(false, false));
}

TEST_F(CameraModeTest, BurstFiresItsCountThenStaysActiveAndSilent)
{
    mMode.SetCameraSnapshotMode(kCameraSnapshotBurst, 3);
    EXPECT_EQ(Ticks(2), "00") << "armed, not started";
    mMode.ModeBeginsNow();
    EXPECT_EQ(Ticks(5), "11100");
    EXPECT_TRUE(mMode.IsActive());
    EXPECT_EQ(mMode.BurstRemaining(), 0);

    // Starting again reloads the full count of 3, so the chosen count has to be kept apart from
    // the remaining one.
    mMode.ModeBeginsNow();
    EXPECT_EQ(Ticks(5), "11100") << "started again";

    mMode.SetCameraSnapshotMode(kCameraSnapshotBurst, 0);
    mMode.ModeBeginsNow();
    EXPECT_EQ(Ticks(2), "00") << "empty burst";
}

TEST_F(CameraModeTest, ContinuousRunsUntilAModeIsChosen)
{
    mMode.SetCameraSnapshotMode(kCameraSnapshotContinuous, 0);
    mMode.ModeBeginsNow();
    AdvanceSeconds(100);
    EXPECT_EQ(Ticks(6), "111111");
    EXPECT_TRUE(mMode.IsActive());

    // Choosing a mode stops the running one even when it is the same mode.
    mMode.SetCameraSnapshotMode(kCameraSnapshotContinuous, 0);
    EXPECT_FALSE(mMode.IsActive());
    EXPECT_EQ(Ticks(3), "000");
}

TEST_F(CameraModeTest, ActionCameraHoldsBurstAndContinuousUntilTheEndOfASet)
{
    struct Case {
        CameraSnapshotMode mode;
        CameraActionMode action;
        bool endOfSet;
        bool actionCam;
        bool picture;
    };
    // A picture is held back only when the action camera is on, the set has not ended and the
    // action is not kCameraActionIgnoreSet. The action cast from 2 holds back as well.
    const std::vector<Case> cases = {
        {kCameraSnapshotBurst, kCameraActionWaitForSet, false, true, false},
        {kCameraSnapshotBurst, kCameraActionWaitForSet, true, true, true},
        {kCameraSnapshotBurst, kCameraActionWaitForSet, false, false, true},
        {kCameraSnapshotBurst, kCameraActionIgnoreSet, false, true, true},
        {kCameraSnapshotContinuous, kCameraActionWaitForSet, false, true, false},
        {kCameraSnapshotContinuous, kCameraActionWaitForSet, true, true, true},
        {kCameraSnapshotContinuous, kCameraActionIgnoreSet, false, true, true},
        {kCameraSnapshotContinuous, static_cast<CameraActionMode>(2), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " action " << c.action << " E "
                                        << c.endOfSet << " A " << c.actionCam);
        mMode.SetCameraSnapshotMode(c.mode, 2);
        mMode.SetCameraActionMode(c.action);
        mMode.ModeBeginsNow();
        EXPECT_EQ(mMode.ShouldTakePictureNow(c.endOfSet, c.actionCam), c.picture);
        // A held-back burst picture is not used up.
        if (c.mode == kCameraSnapshotBurst) {
            EXPECT_EQ(mMode.BurstRemaining(), c.picture ? 1 : 2);
        }
    }

    // A burst spread over sampler sets: only the ends of sets count.
    mMode.SetCameraActionMode(kCameraActionWaitForSet);
    // Choosing the mode leaves it inactive, so ModeBeginsNow has to come after it.
    mMode.SetCameraSnapshotMode(kCameraSnapshotBurst, 2);
    mMode.ModeBeginsNow();
    std::string decisions;
    for (bool endOfSet : {false, false, true, false, true, true})
        decisions += mMode.ShouldTakePictureNow(endOfSet, true) ? '1' : '0';
    // The third and fifth ticks end a set and take the two pictures. The sixth ends a set too, but
    // the burst is spent.
    EXPECT_EQ(decisions, "001010");
}

TEST_F(CameraModeTest, EndAndToggle)
{
    mMode.SetCameraSnapshotMode(kCameraSnapshotBurst, 2);
    mMode.ModeToggleActive();
    EXPECT_TRUE(mMode.IsActive());
    EXPECT_EQ(mMode.BurstRemaining(), 2);
    mMode.ModeToggleActive();
    EXPECT_FALSE(mMode.IsActive());
    // Ending drops the pictures not yet taken, here both of them.
    EXPECT_EQ(mMode.BurstRemaining(), 0);

    mMode.ModeBeginsNow();
    EXPECT_EQ(mMode.ModeEndsNow(), &mMode);
    EXPECT_EQ(Ticks(2), "00");
}

TEST(CameraModeSystemClock, RunsOnTheMicrosecondClock)
{
    CameraMode mode;
    mode.SetCameraSnapshotMode(kCameraSnapshotTimed, 0);
    // A delay of 1000 s makes one percent last 10 s, so a slow machine still passes. A clock
    // counting nanoseconds would pass one percent after only 10 ms.
    mode.SetTimerDelay(1000);
    mode.ModeBeginsNow();
    const double percent = mode.TimedPercentRemaining();
    EXPECT_GE(percent, 0);
    EXPECT_LT(percent, 1);
    EXPECT_FALSE(mode.ShouldTakePictureNow(false, false));
}

} // namespace
