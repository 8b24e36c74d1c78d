/*
 * Sends its action for a snapshot, either at once or after a count of three seconds.
 * beginCountDown clears any earlier count, then fires directly or starts a repeating timer whose
 * ticks read the elapsed time and show a number or fire. countDownReset restarts the clock and
 * drops the timer together, so both describe the same count. After a timed shot the end of the
 * shutter sound brings back the idle picture.
 */
#include "CocoaX/NSUICamTimedSnapper.h"

#include "AppKit/NSButtonCell.h"
#include "AppKit/NSImage.h"
#include "CoreX/CoreMachDebug.h"

#include <cmath>

const QString NSUICamTimedSnapper_kSoundCameraShutter = QStringLiteral("CameraClick.aiff");
const QString NSUICamTimedSnapper_kSoundCountClick = QStringLiteral("CountClick.aiff");
const QString NSUICamTimedSnapper_kButtonSnapshotTimer = QStringLiteral("ButtonSnapshotTimer");
const QString NSUICamTimedSnapper_kButtonSnapshotOne = QStringLiteral("ButtonSnapshotOne");
const QString NSUICamTimedSnapper_kButtonSnapshotTwo = QStringLiteral("ButtonSnapshotTwo");
const QString NSUICamTimedSnapper_kButtonSnapshotFire = QStringLiteral("ButtonSnapshotFire");
const QString NSUICamTimedSnapper_kButtonSnapshotNormal = QStringLiteral("ButtonSnapshotNormal");

NS_REGISTER_CLASS(NSUICamTimedSnapper);

NSUICamTimedSnapper::NSUICamTimedSnapper(QWidget* parent) : NSUITargetActionView(parent) {}

NSUICamTimedSnapper::~NSUICamTimedSnapper()
{
    // The repeating timer has this view as its target and must not outlive it.
    stopCountDown();
}

void NSUICamTimedSnapper::awakeFromNib()
{
    showCountDown(4);
}

bool NSUICamTimedSnapper::countdownEnabled() const
{
    // Without the switch outlet the count is off, so beginCountDown fires at once.
    return _enabled != nullptr && _enabled->intValue() != 0;
}

void NSUICamTimedSnapper::setCountdownEnabled(bool flag)
{
    if (_enabled != nullptr)
        _enabled->setState(flag ? NSOnState : NSOffState);
}

void NSUICamTimedSnapper::timedEnableButtonChanged(QObject*)
{
    // Turning the switch on starts nothing. Turning it off matters only while a timer runs;
    // otherwise the picture is left alone, for instance during the shutter sound.
    if (!countdownEnabled() && _countDownTimer != nullptr) {
        countDownReset();
        showCountDown(4);
    }
}

void NSUICamTimedSnapper::showCountDown(int count)
{
    // 0, 1 and 2 are whole seconds elapsed and 3 is the moment of firing. Any other number keeps
    // the idle picture; the callers here use 4.
    const QString* name = &NSUICamTimedSnapper_kButtonSnapshotNormal;
    switch (count) {
    case 0:
        name = &NSUICamTimedSnapper_kButtonSnapshotTimer;
        break;
    case 1:
        name = &NSUICamTimedSnapper_kButtonSnapshotOne;
        break;
    case 2:
        name = &NSUICamTimedSnapper_kButtonSnapshotTwo;
        break;
    case 3:
        name = &NSUICamTimedSnapper_kButtonSnapshotFire;
        break;
    default:
        break;
    }
    if (_snapshot == nullptr)
        return;
    // A missing picture shows nothing; the count goes on.
    _snapshot->setImage(NSImage::imageNamed(*name));
    _snapshot->setNeedsDisplay(true);
    // Draws immediately. A shot without a count shows the fire picture and replaces it within one
    // call, so a mere request to redraw later would never show it.
    _snapshot->display();
}

void NSUICamTimedSnapper::playCountTickSound()
{
    if (NSSound* sound = NSSound::soundNamed(NSUICamTimedSnapper_kSoundCountClick))
        (void)sound->play();
}

QString NSUICamTimedSnapper::cameraClickSoundFile() const
{
    return NSUICamTimedSnapper_kSoundCameraShutter;
}

void NSUICamTimedSnapper::setClockForTesting(std::function<double()> clock)
{
    mClock = std::move(clock);
    // The start is read from the new clock, so that elapsed time begins at zero. An empty function
    // goes back to the built-in clock.
    mClockStart = mClock ? mClock() : 0;
}

double NSUICamTimedSnapper::elapsedSeconds() const
{
    return mClock ? mClock() - mClockStart : _elapsed.ElapsedSeconds();
}

void NSUICamTimedSnapper::beginCountDown(QObject* sender)
{
    // Pressing again during a count starts it over; without the reset the old timer would go on
    // ticking beside the new one.
    countDownReset();
    if (countdownEnabled()) {
        // The timer first ticks after a second, so the start gives the first click itself: clicks
        // at 0, 1 and 2 seconds, the shot at 3.
        playCountTickSound();
        showCountDown(0);
        startCountDownTimer();
    } else {
        showCountDown(3);
        fireCountDown(sender);
        // Here the idle picture returns as soon as the action is done, even if the shutter sound
        // is still playing.
        showCountDown(4);
    }
}

void NSUICamTimedSnapper::startCountDownTimer()
{
    _countDownTimer =
        NSTimer::timerWithTimeInterval(1.0, this, SEL("countDownTimer:"), QVariant(), true);
    if (!CoreVerifyNil(_countDownTimer))
        return;
    NSTimer* timer = _countDownTimer.data();
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    // A timer fires only in the modes it was added to. The other two keep the count going while a
    // modal panel is open or the mouse is being tracked.
    loop->addTimer(timer, NSDefaultRunLoopMode);
    loop->addTimer(timer, NSModalPanelRunLoopMode);
    loop->addTimer(timer, NSEventTrackingRunLoopMode);
}

void NSUICamTimedSnapper::countDownTimer(QObject*)
{
    if (!countdownEnabled()) {
        // Switched off without the switch's action (set from code): the count ends here.
        countDownReset();
        showCountDown(4);
        return;
    }
    const double elapsed = elapsedSeconds();
    // Time is measured, not counted in ticks: after a tick at 1.0 and a late one at 3.4, the shot
    // comes without showing 2. A tick at 2.999 still counts as 2, and the shot waits for the next.
    // The cap keeps the conversion within int.
    const int seconds = std::isfinite(elapsed) && elapsed > 0 ? int(std::min(elapsed, 1e6)) : 0;
    if (seconds < 3) {
        playCountTickSound();
        showCountDown(seconds);
    } else {
        showCountDown(3);
        fireCountDown(this);
    }
}

void NSUICamTimedSnapper::fireCountDown(QObject*)
{
    bool playing = false;
    if (NSSound* shutter = NSSound::soundNamed(cameraClickSoundFile())) {
        // Set before playing, so that the end of the sound reaches sound_didFinishPlaying.
        shutter->setDelegate(this);
        playing = shutter->play();
    }
    performTargetActionWithObject(NSObjectToVariant(this));
    // Ends the repeating timer; otherwise a tick a second later could fire again.
    countDownReset();
    // Without a shutter sound playing no end of it will come: the idle picture now.
    if (!playing)
        showCountDown(4);
}

void NSUICamTimedSnapper::stopCountDown()
{
    // Clearing the pointer alone would leave the run loop's timer ticking. The null pointer then
    // marks that no count is running.
    if (_countDownTimer != nullptr)
        _countDownTimer->invalidate();
    _countDownTimer = nullptr;
}

void NSUICamTimedSnapper::countDownReset()
{
    // Both clocks restart, since elapsedSeconds may read either.
    _elapsed.Restart();
    if (mClock)
        mClockStart = mClock();
    stopCountDown();
}

void NSUICamTimedSnapper::sound_didFinishPlaying(QObject*, bool)
{
    // The flag is ignored: a sound that was cut short brings back the idle picture too.
    showCountDown(4);
}

bool import_NSUICamTimedSnapper()
{
    const bool imported = import_NSUITargetActionView();
    CoreVerify(imported);
    return imported;
}
