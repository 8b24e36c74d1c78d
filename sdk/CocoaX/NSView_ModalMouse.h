// Modal mouse tracking of a view: from a mouse-down to the matching mouse-up, the drag is
// reported through a fixed set of callbacks that the tracking class overrides.
//
// A view class takes the category by inheriting NSView_ModalMouse beside NSView, and starts a
// drag from its mouseDown: with mouseDown_withEvent. The drag is followed event by event (the
// event loop keeps running): each left-button drag or release is one event, and once no mouse
// event is waiting the view hears modalMouseIdle. With Shift held at the mouse-down the drag is
// deferred: only the begin, idle, up and end callbacks come, and at each idle the last settled
// point is the current point. Points are in the view's bounds coordinates (y upward).
//
// Work that follows the tracking loop belongs in modalMouseEnd. The record handed to the
// callbacks is the tracking's own copy of the caller's, alive until the next drag begins.
// Main thread only.
#pragma once

#include "AppKit/NSEvent.h"
#include "AppKit/NSEventTracking.h"
#include "AppKit/NSView.h"

#include <QPointer>

#include <memory>

// The state of one modal mouse drag; all zero when made.
struct NSViewModalMouse {
    bool deferred = false;
    // The mouse now, in the view's coordinates.
    NSPoint current{0, 0};
    // Where a deferred drag began.
    NSPoint start{0, 0};
    // The point settled at the last idle of a deferred drag.
    NSPoint last{0, 0};
    // The view to mark for display in deferred mode (nil: none).
    QPointer<NSView> view;
};

class NSView_ModalMouse {
public:
    NSView_ModalMouse();
    NSView_ModalMouse(const NSView_ModalMouse&) = delete;
    NSView_ModalMouse& operator=(const NSView_ModalMouse&) = delete;
    virtual ~NSView_ModalMouse();

    // mouseDown:withEvent: begins tracking the drag that `event` (a left mouse-down) starts,
    // from a copy of `m`, and returns; modalMouseBegin comes before it returns. The events are
    // those of the view's top-level widget. Nothing happens for a nil record or event.
    void mouseDown_withEvent(NSViewModalMouse* m, NSEvent* event);
    // YES from the begin to the end of a drag.
    bool isModalMouseTracking() const;

    // Nothing by default.
    virtual void modalMouseBegin(NSViewModalMouse* m);
    // Mark for display m's view in deferred mode (nothing when nil), otherwise the receiver.
    virtual void modalMouseMove(NSViewModalMouse* m);
    virtual void modalMouseIdle(NSViewModalMouse* m);
    // Nothing by default.
    virtual void modalMouseUp(NSViewModalMouse* m);
    virtual void modalMouseEnd(NSViewModalMouse* m);

private:
    void markForDisplay(NSViewModalMouse* m);
    void trackEvent(NSEvent* event);
    void trackIdle();

    NSViewModalMouse mRecord;
    std::unique_ptr<NSEventTrackingLoop> mLoop;
};

// Link-in function; true.
bool import_NSView_ModalMouse();
