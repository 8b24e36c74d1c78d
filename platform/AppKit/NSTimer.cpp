/*
 * Runs a QTimer whose timeout goes through fire, which sends a selector to a target or calls a
 * block. invalidate is the one way a timer ends itself: it clears mValid, stops the QTimer and
 * leaves deletion to the event loop.
 */
#include "AppKit/NSTimer.h"

#include "CoreFoundation/PlatformLog.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cmath>

namespace {

int Milliseconds(NSTimeInterval seconds)
{
    // 0.0004 s rounds to 0 and is raised to 1, because a zero-interval QTimer would fire on every
    // pass of the event loop.
    return std::max(1, SaturatingCast<int>(std::round(seconds * 1000.0)));
}

} // namespace

NSTimer::NSTimer(NSTimeInterval seconds, QObject* target, const SEL& selector,
                 const QVariant& userInfo, bool repeats)
    : mInterval(seconds), mTarget(target), mHasTarget(target != nullptr), mSelector(selector),
      mUserInfo(userInfo), mRepeats(repeats)
{
    // Qt does not allow a parent that lives in another thread.
    if (target != nullptr && target->thread() == thread())
        setParent(target);
    mTimer.setTimerType(Qt::PreciseTimer);
    mTimer.setSingleShot(!repeats);
    mTimer.setInterval(Milliseconds(seconds));
    connect(&mTimer, &QTimer::timeout, this, &NSTimer::Tick);
}

NSTimer::~NSTimer() = default;

NSTimer* NSTimer::timerWithTimeInterval(NSTimeInterval seconds, QObject* target,
                                        const SEL& selector, const QVariant& userInfo, bool repeats)
{
    if (target == nullptr || selector.isNull()) {
        PlatformLog("NSTimer: a timer needs a target and a selector\n");
        return nullptr;
    }
    return new NSTimer(seconds, target, selector, userInfo, repeats);
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval seconds, QObject* target,
                                                 const SEL& selector, const QVariant& userInfo,
                                                 bool repeats)
{
    NSTimer* timer = timerWithTimeInterval(seconds, target, selector, userInfo, repeats);
    if (timer != nullptr)
        timer->schedule();
    return timer;
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval seconds, bool repeats, Block block)
{
    auto* timer = new NSTimer(seconds, nullptr, SEL(), QVariant(), repeats);
    timer->mBlock = std::move(block);
    timer->schedule();
    return timer;
}

void NSTimer::schedule()
{
    // Starting a running QTimer again would restart its interval from zero.
    if (mValid && !mTimer.isActive())
        mTimer.start();
}

void NSTimer::Tick()
{
    fire();
}

void NSTimer::fire()
{
    if (!mValid)
        return;
    // The message may destroy the timer (with its target, say): nothing of it is touched after.
    const QPointer<NSTimer> self(this);
    // mTarget reads null once the target is destroyed, so mHasTarget is what still tells such a
    // timer from a block timer.
    if (mHasTarget) {
        QObject* target = mTarget.data();
        if (target == nullptr) {
            invalidate();
            return;
        }
        NSInvokeSelector(target, mSelector, {this});
    } else if (mBlock) {
        // The block may delete the timer and mBlock with it; the local copy keeps the running
        // callable alive.
        const Block block = mBlock;
        block(this);
    }
    if (!self.isNull() && !mRepeats)
        invalidate();
}

void NSTimer::invalidate()
{
    if (!mValid)
        return;
    // Cleared first, so further calls return early and deleteLater is asked for once.
    mValid = false;
    mTimer.stop();
    deleteLater();
}

NSRunLoop* NSRunLoop::currentRunLoop()
{
    static NSRunLoop runLoop;
    return &runLoop;
}

NSRunLoop* NSRunLoop::mainRunLoop()
{
    return currentRunLoop();
}

void NSRunLoop::addTimer(NSTimer* timer, NSRunLoopMode)
{
    if (timer != nullptr)
        timer->schedule();
}
