// Mouse capture of a window or a view: from a mouse-down to the matching mouse-up, the drag is
// reported through callbacks that the capturing class overrides (the window mover uses it).
//
// A window or view class takes the protocol by inheriting protocol_MouseCapture beside NSWindow
// or NSView; its mouseDown: builds a capture with self_MouseCapture_Construct and starts it
// with protocol_MouseCaptureEventLoop, which returns at once: the drag is followed event by
// event while the event loop runs (see NSEventTrackingLoop). Each left-button drag or release
// is one event; once no mouse event is waiting the receiver hears mouseCaptureIdle. With Shift
// held at the start the capture is deferred: only begin, idle, up and end come.
//
// Points are y-up screen points for a window (the primary screen's bottom-left is the origin)
// and the view's bounds coordinates for a view. Work that follows the capture belongs in
// mouseCaptureEnd. Main thread only.
#pragma once

#include "AppKit/NSEvent.h"
#include "AppKit/NSEventTracking.h"

#include <memory>

// The state of one capture.
struct self_MouseCapture {
    // Shift was down at the start.
    bool deferred = false;
    // True while an idle call is made in a capture that is not deferred.
    bool idle = false;
    NSPoint start{0, 0};
    NSPoint current{0, 0};
    NSPoint deferredStart{0, 0};
    NSPoint last{0, 0};
    // The current event: the mouse-down until the capture starts, then the capture's own copy
    // of each event (valid until the next one, and after the end until the next capture).
    NSEvent* event = nullptr;
};

// Stores the event, clears both flags and zeroes every point but the start point; returns the
// capture.
self_MouseCapture* self_MouseCapture_Construct(self_MouseCapture* capture, NSEvent* event);

class protocol_MouseCapture {
public:
    protocol_MouseCapture();
    protocol_MouseCapture(const protocol_MouseCapture&) = delete;
    protocol_MouseCapture& operator=(const protocol_MouseCapture&) = delete;
    virtual ~protocol_MouseCapture();

    // Starts the capture whose event is the mouse-down (see above) and returns, after setting
    // the caller's start and current points. The callbacks get the capture's own copy of the
    // record (alive until the next capture starts). A receiver that is neither a window nor a
    // view in a window, or a nil capture, gets no callback.
    void protocol_MouseCaptureEventLoop(self_MouseCapture* capture);
    // YES from the begin to the end of a capture.
    bool isMouseCaptureTracking() const;

    // The location of the capture's event: screen points for a window, the view's coordinates
    // for a view, (0, 0) for anything else.
    NSPoint mouseCaptureLocation(self_MouseCapture* capture);
    NSPoint mouseCaptureScreenLocation(self_MouseCapture* capture);
    NSPoint mouseCaptureWindowLocation(self_MouseCapture* capture);

    // Nothing by default.
    virtual void mouseCaptureBegin(self_MouseCapture* capture);
    virtual void mouseCaptureMove(self_MouseCapture* capture);
    virtual void mouseCaptureIdle(self_MouseCapture* capture);
    virtual void mouseCaptureUp(self_MouseCapture* capture);
    virtual void mouseCaptureEnd(self_MouseCapture* capture);

private:
    void trackEvent(NSEvent* event);
    void trackIdle();

    self_MouseCapture mRecord;
    std::unique_ptr<NSEventTrackingLoop> mLoop;
};

// Link-in function; true.
bool import_protocol_MouseCapture();
