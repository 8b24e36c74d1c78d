// Timers over QTimer with Qt::PreciseTimer: a precise timer never fires before its interval has
// passed (a coarse one may fire up to 5% early), which the camera tick and the count-down need.
//
// Intervals are rounded to whole milliseconds, at least 1 (1/30 s is 33 ms). Qt timers also fire
// inside menus, modal dialogs and nested event loops, so the run-loop modes of the platform are
// accepted and need nothing.
//
// Ownership: a timer with a target is a QObject child of the target, so it never outlives it; a
// block timer has no parent. Once started, a timer runs until it is invalidated; a non-repeating
// timer invalidates itself after firing. invalidate() stops the timer and deletes it from the
// event loop (deleteLater): holders keep a QPointer<NSTimer>, which reads nil once it is gone.
// A block timer made but never started belongs to its maker until NSRunLoop::addTimer.
//
// Timers fire on the thread that made them, from its event loop: make them on the main thread.
#pragma once

#include "AppKit/NSObjCRuntime.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>

using NSTimeInterval = double;

using NSRunLoopMode = const char*;
inline constexpr NSRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr NSRunLoopMode NSRunLoopCommonModes = "kCFRunLoopCommonModes";
inline constexpr NSRunLoopMode NSModalPanelRunLoopMode = "NSModalPanelRunLoopMode";
inline constexpr NSRunLoopMode NSEventTrackingRunLoopMode = "NSEventTrackingRunLoopMode";

class NSTimer : public QObject {
    Q_OBJECT
public:
    using Block = std::function<void(NSTimer* timer)>;

    // A started timer that sends `selector` to `target` every `seconds` (or once), with the timer
    // as the argument when the selector takes one. Null (logged) for a nil target or a null
    // selector.
    static NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval seconds, QObject* target,
                                                   const SEL& selector, const QVariant& userInfo,
                                                   bool repeats);
    // The same, not started: NSRunLoop::addTimer (or fire) starts it.
    static NSTimer* timerWithTimeInterval(NSTimeInterval seconds, QObject* target,
                                          const SEL& selector, const QVariant& userInfo,
                                          bool repeats);
    // A started timer that calls `block`.
    static NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval seconds, bool repeats,
                                                   Block block);

    ~NSTimer() override;

    // Sends the message (or calls the block) now. A non-repeating timer is then invalidated; a
    // repeating one keeps its schedule. Nothing for an invalid timer. A timer whose target has
    // been destroyed invalidates itself instead.
    Q_INVOKABLE void fire();
    // Stops the timer for good and deletes it from the event loop.
    Q_INVOKABLE void invalidate();
    Q_INVOKABLE bool isValid() const { return mValid; }
    // The interval asked for, in seconds.
    Q_INVOKABLE double timeInterval() const { return mInterval; }
    Q_INVOKABLE QVariant userInfo() const { return mUserInfo; }
    // The interval the timer runs at.
    int intervalMilliseconds() const { return mTimer.interval(); }
    bool isScheduled() const { return mTimer.isActive(); }

    // Starts a valid timer that is not running yet; the modes need nothing.
    void schedule();

private:
    NSTimer(NSTimeInterval seconds, QObject* target, const SEL& selector, const QVariant& userInfo,
            bool repeats);
    void Tick();

    QTimer mTimer;
    NSTimeInterval mInterval = 0;
    QPointer<QObject> mTarget;
    bool mHasTarget = false;
    SEL mSelector;
    QVariant mUserInfo;
    Block mBlock;
    bool mRepeats = false;
    bool mValid = true;
};

// The run loop is the Qt event loop of the thread; it only starts timers.
class NSRunLoop {
public:
    static NSRunLoop* currentRunLoop();
    static NSRunLoop* mainRunLoop();

    // Starts the timer if it is not running yet; the mode needs nothing (every mode runs it).
    void addTimer(NSTimer* timer, NSRunLoopMode mode);
};
