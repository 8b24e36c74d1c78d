#include "CocoaX/protocol_MouseCapture.h"

#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

self_MouseCapture* self_MouseCapture_Construct(self_MouseCapture* capture, NSEvent* event)
{
    if (capture == nullptr)
        return nullptr;
    capture->event = event;
    capture->deferred = false;
    capture->idle = false;
    capture->current = NSPoint{0, 0};
    capture->deferredStart = NSPoint{0, 0};
    capture->last = NSPoint{0, 0};
    return capture;
}

protocol_MouseCapture::protocol_MouseCapture() : mLoop(std::make_unique<NSEventTrackingLoop>()) {}

protocol_MouseCapture::~protocol_MouseCapture() = default;

NSPoint protocol_MouseCapture::mouseCaptureLocation(self_MouseCapture* capture)
{
    if (dynamic_cast<NSWindow*>(this) != nullptr)
        return mouseCaptureScreenLocation(capture);
    if (dynamic_cast<NSView*>(this) != nullptr)
        return mouseCaptureWindowLocation(capture);
    return NSPoint{0, 0};
}

NSPoint protocol_MouseCapture::mouseCaptureScreenLocation(self_MouseCapture* capture)
{
    auto* window = dynamic_cast<NSWindow*>(this);
    if (capture == nullptr || capture->event == nullptr || window == nullptr)
        return NSPoint{0, 0};
    // The event's place on the screen, which is its window location converted with
    // convertBaseToScreen: when the event was made. Taken from the event rather than from the
    // window's frame now: a window mover moves the window between events, and an event made
    // before the move must not be measured from the moved frame.
    return capture->event->screenLocation();
}

NSPoint protocol_MouseCapture::mouseCaptureWindowLocation(self_MouseCapture* capture)
{
    auto* view = dynamic_cast<NSView*>(this);
    if (capture == nullptr || capture->event == nullptr || view == nullptr)
        return NSPoint{0, 0};
    return view->convertPoint_fromView(capture->event->locationInWindow(), nullptr);
}

void protocol_MouseCapture::protocol_MouseCaptureEventLoop(self_MouseCapture* capture)
{
    if (capture == nullptr)
        return;
    capture->start = mouseCaptureLocation(capture);
    capture->current = capture->start;

    QWidget* window = dynamic_cast<NSWindow*>(this);
    if (window == nullptr) {
        if (auto* view = dynamic_cast<NSView*>(this))
            window = view->window();
    }
    if (window == nullptr)
        return;

    if (capture->event != nullptr && (capture->event->modifierFlags() & NSShiftKeyMask) != 0) {
        capture->deferred = true;
        capture->deferredStart = capture->start;
        capture->last = capture->start;
    }
    // The caller's record and event live on its stack, gone once its mouseDown: returns: the
    // capture goes on with copies of its own.
    mRecord = *capture;
    mLoop->adoptEvent(capture->event);
    mRecord.event = mLoop->currentEvent();
    if (!mLoop->start(
            window, [this](NSEvent* next) { trackEvent(next); }, [this] { trackIdle(); }))
        return;
    mouseCaptureBegin(&mRecord);
}

bool protocol_MouseCapture::isMouseCaptureTracking() const
{
    return mLoop->isRunning();
}

void protocol_MouseCapture::trackEvent(NSEvent* event)
{
    self_MouseCapture* capture = &mRecord;
    capture->idle = false;
    capture->event = event;
    capture->current = mouseCaptureLocation(capture);
    if (!capture->deferred)
        mouseCaptureMove(capture);
    if (event->type() != NSLeftMouseUp)
        return;
    mouseCaptureUp(capture);
    capture->deferred = false;
    mouseCaptureEnd(capture);
}

void protocol_MouseCapture::trackIdle()
{
    self_MouseCapture* capture = &mRecord;
    if (capture->deferred)
        capture->last = capture->current;
    else
        capture->idle = true;
    mouseCaptureIdle(capture);
    capture->idle = false;
}

void protocol_MouseCapture::mouseCaptureBegin(self_MouseCapture*) {}

void protocol_MouseCapture::mouseCaptureMove(self_MouseCapture*) {}

void protocol_MouseCapture::mouseCaptureIdle(self_MouseCapture*) {}

void protocol_MouseCapture::mouseCaptureUp(self_MouseCapture*) {}

void protocol_MouseCapture::mouseCaptureEnd(self_MouseCapture*) {}

bool import_protocol_MouseCapture()
{
    return true;
}
