/*
 * Keeps the state of the snapshot modes and decides on each tick whether to take a picture.
 * SetCameraSnapshotMode arms a mode but leaves it inactive, ModeBeginsNow stamps the start time
 * and loads the burst, and ShouldTakePictureNow then answers from the elapsed time, the burst
 * count or the action sampler's progress.
 */
#include "app/CameraMode.h"

#include "Carbon/Timer.h"

#include <algorithm>
#include <utility>

namespace {

double SystemMicroseconds()
{
    UnsignedWide t{};
    Microseconds(&t);
    return static_cast<double>(t.hi) * 4294967296.0 + static_cast<double>(t.lo);
}

} // namespace

CameraMode::CameraMode() : CameraMode(Clock(SystemMicroseconds)) {}

// mClock is declared before mStartTime and so is initialised first, which the call to mClock()
// needs. An empty clock is replaced, since calling an empty std::function throws.
CameraMode::CameraMode(Clock clock)
    : mClock(clock ? std::move(clock) : Clock(SystemMicroseconds)), mStartTime(mClock())
{
}

void CameraMode::SetCameraSnapshotMode(CameraSnapshotMode mode, int32_t burstCount)
{
    mSnapshotMode = mode;
    mBurstCount = burstCount;
    mModeActive = false;
    mBurstRemaining = 0;
}

void CameraMode::SetTimerDelay(double seconds)
{
    mTimerDelay = seconds > 0 ? seconds : kDefaultTimerDelay;
}

CameraMode* CameraMode::SetCameraActionMode(CameraActionMode mode)
{
    mActionMode = mode;
    return this;
}

void CameraMode::ModeBeginsNow()
{
    mStartTime = mClock();
    mModeActive = true;
    mBurstRemaining = mBurstCount;
}

CameraMode* CameraMode::ModeEndsNow()
{
    mModeActive = false;
    mBurstRemaining = 0;
    return this;
}

void CameraMode::ModeToggleActive()
{
    if (mModeActive)
        ModeEndsNow();
    else
        ModeBeginsNow();
}

double CameraMode::ElapsedSeconds() const
{
    // Divided in two steps, as the stopwatch does, so that whole seconds of whole microseconds
    // come out exact and a countdown fires on the tick at its deadline.
    return (mClock() - mStartTime) / 1000 / 1000;
}

double CameraMode::TimedPercentRemaining() const
{
    if (!mModeActive)
        return 100;
    const double elapsed = std::clamp(ElapsedSeconds(), 0.0, mTimerDelay);
    // SetTimerDelay keeps the delay above 0, so the division is defined: 1.5 s into a 3 s delay
    // gives 50.
    return elapsed / mTimerDelay * 100;
}

bool CameraMode::ShouldTakePictureNow(bool endOfActionSet, bool isActionCam)
{
    if (!mModeActive)
        return false;

    switch (mSnapshotMode) {
    case kCameraSnapshotTimed:
        if (ElapsedSeconds() < mTimerDelay)
            return false;
        // One picture per start: the next one needs ModeBeginsNow again.
        mModeActive = false;
        mBurstRemaining = 0;
        return true;

    case kCameraSnapshotBurst:
    case kCameraSnapshotContinuous:
        if (mSnapshotMode == kCameraSnapshotBurst && mBurstRemaining <= 0)
            return false;
        // With the action sampler on, wait for it to finish a grid.
        if (isActionCam && mActionMode != kCameraActionIgnoreSet && !endOfActionSet)
            return false;
        // Counted only when a picture is taken, so ticks spent waiting for a grid cost nothing. A
        // burst of 3 goes 3, 2, 1, 0, and later ticks answer false.
        if (mSnapshotMode == kCameraSnapshotBurst)
            --mBurstRemaining;
        return true;

    default:
        return false;
    }
}
