// The timed snapper: the camera window's snapshot button paired with a count-down switch.
//
// A click on the snapshot button (beginCountDown:) fires at once when the switch is off: the
// button shows the Fire picture, the shutter sound plays and the snapper's action is performed
// on its target (which takes the picture before the send returns). With the switch on it starts
// a count-down instead: the button shows Timer at once, One after one second and Two after two,
// each with a tick sound, and at three seconds it fires. A click during a count-down starts it
// again from 0.
//
// The button goes back to its idle picture when the shutter sound ends, or at once when the
// sound cannot play (no audio output, no sound resource), so it never stays on Fire. Turning
// the switch off during a count-down stops the count: no further tick, no picture, the idle
// picture back.
//
// Seconds are counted on the elapsed time since the count began, not by counting ticks. The
// timer is a one-second repeating NSTimer owned by the snapper. Main thread only.
#pragma once

#include "AppKit/NSButton.h"
#include "AppKit/NSSound.h"
#include "AppKit/NSTimer.h"
#include "CocoaX/NSUITargetActionView.h"
#include "CoreX/CoreException.h"

#include <QPointer>

#include <functional>

// The bundle resources of the snapper.
extern const QString NSUICamTimedSnapper_kSoundCameraShutter; // "CameraClick.aiff"
extern const QString NSUICamTimedSnapper_kSoundCountClick;    // "CountClick.aiff"
extern const QString NSUICamTimedSnapper_kButtonSnapshotTimer;
extern const QString NSUICamTimedSnapper_kButtonSnapshotOne;
extern const QString NSUICamTimedSnapper_kButtonSnapshotTwo;
extern const QString NSUICamTimedSnapper_kButtonSnapshotFire;
extern const QString NSUICamTimedSnapper_kButtonSnapshotNormal;

class NSUICamTimedSnapper : public NSUITargetActionView {
    Q_OBJECT
public:
    explicit NSUICamTimedSnapper(QWidget* parent = nullptr);
    ~NSUICamTimedSnapper() override;

    // Outlets: the snapshot button and the count-down switch (not owned).
    NSButton* snapshotButton() const { return _snapshot.data(); }
    void setSnapshotButton(NSButton* button) { _snapshot = button; }
    NSButton* enabledSwitch() const { return _enabled.data(); }
    void setEnabledSwitch(NSButton* button) { _enabled = button; }

    // Shows the idle picture.
    Q_INVOKABLE virtual void awakeFromNib();
    // The snapshot button's action.
    Q_INVOKABLE void beginCountDown(QObject* sender);
    // YES when the switch's value is not 0.
    Q_INVOKABLE bool countdownEnabled() const;
    Q_INVOKABLE void setCountdownEnabled(bool flag);
    // The switch's action: turned off during a count-down, it stops the count.
    Q_INVOKABLE void timedEnableButtonChanged(QObject* sender);
    // The picture for count n: 0 Timer, 1 One, 2 Two, 3 Fire, anything else the idle picture;
    // drawn at once.
    Q_INVOKABLE void showCountDown(int count);
    Q_INVOKABLE void playCountTickSound();
    Q_INVOKABLE QString cameraClickSoundFile() const;
    // Starts the one-second repeating timer (logged when it cannot be made).
    Q_INVOKABLE void startCountDownTimer();
    // One tick of the count-down.
    Q_INVOKABLE void countDownTimer(QObject* timer);
    // Plays the shutter sound and performs the action.
    Q_INVOKABLE void fireCountDown(QObject* sender);
    // Restarts the elapsed time and stops a running timer.
    Q_INVOKABLE void countDownReset();
    // The shutter sound's end: the idle picture.
    Q_INVOKABLE void sound_didFinishPlaying(QObject* sound, bool finished);

    // The running count-down timer, or nil.
    NSTimer* countDownTimerObject() const { return _countDownTimer.data(); }
    // Replaces the clock the seconds are counted on (seconds, any origin); an empty function
    // returns to the microsecond clock.
    void setClockForTesting(std::function<double()> clock);

private:
    double elapsedSeconds() const;
    void stopCountDown();

    QPointer<NSButton> _snapshot;
    QPointer<NSButton> _enabled;
    QPointer<NSTimer> _countDownTimer;
    CoreElapsedTime _elapsed;
    std::function<double()> mClock;
    double mClockStart = 0;
};

// Link-in function: the result of import_NSUITargetActionView.
bool import_NSUICamTimedSnapper();
