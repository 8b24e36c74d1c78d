// The snapshot-mode state machine: decides, tick by tick, whether the camera view saves a picture.
//
// Modes: normal (one picture on demand, never active here), timed (one picture after a delay, with
// a countdown meter), burst (a fixed number of pictures on successive ticks) and continuous (a
// picture on every tick until the mode is chosen again). The camera view holds one as a value
// member; the application controller arms and starts it, the camera tick asks it for the meter
// and the decision. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

enum CameraSnapshotMode : int32_t {
    kCameraSnapshotNormal = 0,
    kCameraSnapshotTimed = 1,
    kCameraSnapshotBurst = 2,
    kCameraSnapshotContinuous = 3,
};

enum CameraActionMode : int32_t {
    // Burst and continuous pictures wait for the action sampler to finish a grid.
    kCameraActionWaitForSet = 0,
    // Burst and continuous pictures fire without waiting for the action sampler.
    kCameraActionIgnoreSet = 1,
};

class CameraMode {
public:
    // The time source: microseconds on a monotonic clock, as a double.
    using Clock = std::function<double()>;

    static constexpr double kDefaultTimerDelay = 3.0;

    // Normal mode, inactive, burst count 0, timer delay 3 s, on the system microsecond clock.
    CameraMode();
    // The same on the given clock (tests drive a manual one).
    explicit CameraMode(Clock clock);

    // Arms a mode (any value; only 1 to 3 ever take pictures) with its burst count; inactive.
    void SetCameraSnapshotMode(CameraSnapshotMode mode, int32_t burstCount);
    // Seconds of the timed mode; a value not above 0 (or NaN) becomes kDefaultTimerDelay.
    void SetTimerDelay(double seconds);
    CameraMode* SetCameraActionMode(CameraActionMode mode);

    // Starts the armed mode now: active, a full burst remaining.
    void ModeBeginsNow();
    // Stops it: inactive, nothing remaining.
    CameraMode* ModeEndsNow();
    void ModeToggleActive();

    // Progress of the timed countdown, 0 to 100, growing while it runs; 100 when inactive.
    double TimedPercentRemaining() const;

    // The per-tick decision; may change the state. `endOfActionSet`: the action sampler has just
    // finished a grid; `isActionCam`: the action sampler is on.
    bool ShouldTakePictureNow(bool endOfActionSet, bool isActionCam);

    bool IsActive() const { return mModeActive; }
    CameraSnapshotMode SnapshotMode() const { return mSnapshotMode; }
    int32_t BurstRemaining() const { return mBurstRemaining; }
    double TimerDelay() const { return mTimerDelay; }

private:
    double ElapsedSeconds() const;

    double mTimerDelay = kDefaultTimerDelay;
    bool mModeActive = false;
    int32_t mBurstRemaining = 0;
    int32_t mBurstCount = 0;
    Clock mClock;
    double mStartTime = 0; // microseconds on mClock
    CameraSnapshotMode mSnapshotMode = kCameraSnapshotNormal;
    CameraActionMode mActionMode = kCameraActionWaitForSet;
};
