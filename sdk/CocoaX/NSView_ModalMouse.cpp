/*
 * Turns a mouse-down into a drag followed through callbacks. Starting a drag copies the caller's
 * record, starts the event loop and then calls modalMouseBegin; the loop feeds later events to
 * trackEvent and its idle moments to trackIdle. Both update the one shared record before passing
 * it on.
 */
#include "CocoaX/NSView_ModalMouse.h"

NSView_ModalMouse::NSView_ModalMouse() : mLoop(std::make_unique<NSEventTrackingLoop>()) {}

NSView_ModalMouse::~NSView_ModalMouse() = default;

void NSView_ModalMouse::mouseDown_withEvent(NSViewModalMouse* m, NSEvent* event)
{
    auto* self = dynamic_cast<NSView*>(this);
    if (m == nullptr || event == nullptr || self == nullptr)
        return;
    mRecord = *m;
    mRecord.current = self->convertPoint_fromView(event->locationInWindow(), nullptr);
    mRecord.deferred = (event->modifierFlags() & NSShiftKeyMask) != 0;
    if (mRecord.deferred) {
        mRecord.start = mRecord.current;
        mRecord.last = mRecord.current;
    }
    mLoop->adoptEvent(event);
    // When the loop does not start, no callback is made, modalMouseBegin included.
    if (!mLoop->start(
            self, [this](NSEvent* next) { trackEvent(next); }, [this] { trackIdle(); }))
        return;
    modalMouseBegin(&mRecord);
}

bool NSView_ModalMouse::isModalMouseTracking() const
{
    return mLoop->isRunning();
}

void NSView_ModalMouse::trackEvent(NSEvent* event)
{
    auto* self = dynamic_cast<NSView*>(this);
    if (self == nullptr)
        return;
    mRecord.current = self->convertPoint_fromView(event->locationInWindow(), nullptr);
    // The release passes through here as well, so a drag that is not deferred gets a last move at
    // the final point before modalMouseUp.
    if (!mRecord.deferred)
        modalMouseMove(&mRecord);
    if (event->type() != NSLeftMouseUp)
        return;
    modalMouseUp(&mRecord);
    if (mRecord.deferred) {
        // Cleared between the two callbacks: modalMouseUp still sees a deferred drag as deferred,
        // modalMouseEnd does not.
        mRecord.deferred = false;
        if (!mRecord.view.isNull())
            mRecord.view->setNeedsDisplay(true);
    }
    modalMouseEnd(&mRecord);
}

void NSView_ModalMouse::trackIdle()
{
    // Set before the callback, so an override of modalMouseIdle already sees the new settled
    // point.
    if (mRecord.deferred)
        mRecord.last = mRecord.current;
    modalMouseIdle(&mRecord);
}

void NSView_ModalMouse::modalMouseBegin(NSViewModalMouse*) {}

void NSView_ModalMouse::markForDisplay(NSViewModalMouse* m)
{
    if (m != nullptr && m->deferred) {
        if (!m->view.isNull())
            m->view->setNeedsDisplay(true);
        return;
    }
    if (auto* self = dynamic_cast<NSView*>(this))
        self->setNeedsDisplay(true);
}

void NSView_ModalMouse::modalMouseMove(NSViewModalMouse* m)
{
    markForDisplay(m);
}

void NSView_ModalMouse::modalMouseIdle(NSViewModalMouse* m)
{
    markForDisplay(m);
}

void NSView_ModalMouse::modalMouseUp(NSViewModalMouse*) {}

void NSView_ModalMouse::modalMouseEnd(NSViewModalMouse*) {}

bool import_NSView_ModalMouse()
{
    return true;
}
