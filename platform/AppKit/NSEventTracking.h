// Not a platform class: the event-driven form of a modal mouse-tracking loop.
//
// On the platform a view follows a drag by taking the window's mouse events itself until the
// button comes up (nextEventMatchingMask: with left-mouse-up and left-mouse-dragged). Here the
// event loop keeps running: a started NSEventTrackingLoop takes every mouse event of one window
// (before any widget sees it, so nothing else is dispatched while the button is down) and hands
// the left-button drags and the release to its handler as NSEvents. After each batch of events,
// once no mouse event is waiting, it calls the idle handler. The release ends the loop before
// its handler runs, so the handler may start a new one.
//
// A move that arrives with the left button no longer held (the release was lost, for example
// to another application's grab) ends the loop as a release at that place, so no drag stays
// open for ever.
//
// Main thread only.
#pragma once

#include "AppKit/NSEvent.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class NSEventTrackingLoop : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(NSEvent* event)>;
    using IdleHandler = std::function<void()>;

    NSEventTrackingLoop();
    ~NSEventTrackingLoop() override;

    // Starts following the mouse events of `window` (a top-level widget). False, with nothing
    // started, for a null window. A loop already running is stopped first.
    bool start(QWidget* window, EventHandler onEvent, IdleHandler onIdle);
    // Stops following; no handler is called after this.
    void stop();
    bool isRunning() const { return mRunning; }

    // The event being handed out, or the last one (kept until the next one or the loop's end);
    // nil before the first.
    NSEvent* currentEvent() const { return mEvent.get(); }
    // Keeps a copy of `event` as the current event (the mouse-down that started the drag).
    void adoptEvent(const NSEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void idle();

    QPointer<QWidget> mWindow;
    EventHandler mOnEvent;
    IdleHandler mOnIdle;
    QTimer mIdleTimer;
    std::unique_ptr<NSEvent> mEvent;
    bool mRunning = false;
};
