/*
 * Follows a left-button drag by filtering the whole application's events between start() and
 * stop(). Mouse events of the followed window are swallowed: moves go to the event handler as
 * drags, the release ends the loop, and other presses and releases are dropped. After a drag, a
 * timer runs the idle handler.
 */
#include "AppKit/NSEventTracking.h"

#include <QApplication>
#include <QMouseEvent>

NSEventTrackingLoop::NSEventTrackingLoop()
{
    mIdleTimer.setSingleShot(true);
    // A zero-interval timer fires once Qt has worked through its waiting events, and restarting it
    // at each drag folds a burst of moves into one idle call.
    mIdleTimer.setInterval(0);
    connect(&mIdleTimer, &QTimer::timeout, this, &NSEventTrackingLoop::idle);
}

NSEventTrackingLoop::~NSEventTrackingLoop()
{
    stop();
}

bool NSEventTrackingLoop::start(QWidget* window, EventHandler onEvent, IdleHandler onIdle)
{
    stop();
    if (window == nullptr)
        return false;
    mWindow = window->window();
    mOnEvent = std::move(onEvent);
    mOnIdle = std::move(onIdle);
    mRunning = true;
    // Application-wide, so that the events are taken whichever widget of the window Qt would
    // give them to (the pressed one keeps them, and it may be a subview).
    qApp->installEventFilter(this);
    return true;
}

void NSEventTrackingLoop::stop()
{
    if (!mRunning)
        return;
    mRunning = false;
    mIdleTimer.stop();
    // qApp is null if this object outlives the application, for instance when destroyed during
    // shutdown.
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

void NSEventTrackingLoop::adoptEvent(const NSEvent* event)
{
    mEvent = event != nullptr ? event->copyEvent() : nullptr;
}

bool NSEventTrackingLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (!mRunning || !watched->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (mWindow.isNull() || widget->window() != mWindow.data())
        return false;

    const auto* mouse = static_cast<QMouseEvent*>(event);
    bool up = false;
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        up = true;
    else if (type == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton))
        up = true; // the release was lost
    else if (type != QEvent::MouseMove)
        return true; // other buttons wait until the drag is over

    mEvent = NSEvent::fromQMouseEvent(up ? NSLeftMouseUp : NSLeftMouseDragged, mouse, widget, 1);
    // Tells afterwards whether the handler deleted this loop, in which case neither mRunning nor
    // the timer may be touched.
    QPointer<NSEventTrackingLoop> alive(this);
    if (up) {
        // The handler is copied and the loop stopped first because the handler may call start(),
        // which replaces mOnEvent and sets mRunning again.
        const EventHandler handler = mOnEvent;
        stop();
        NSEventDispatchScope scope(mEvent.get());
        if (handler)
            handler(mEvent.get());
        return true;
    }
    {
        NSEventDispatchScope scope(mEvent.get());
        if (mOnEvent)
            mOnEvent(mEvent.get());
    }
    if (!alive.isNull() && mRunning)
        mIdleTimer.start();
    return true;
}

void NSEventTrackingLoop::idle()
{
    if (mRunning && mOnIdle)
        mOnIdle();
}
