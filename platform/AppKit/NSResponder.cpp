/*
 * Passes mouse and key events along a chain of responders until an override takes them or the
 * chain ends. The default handlers go through passOn, which asks nextResponder for the following
 * link: the one set explicitly while it lives, otherwise the natural one. Key events enter from Qt
 * through deliverKeyEvent, which turns them into an NSEvent and picks the handler.
 */
#include "AppKit/NSResponder.h"

#include "AppKit/NSEvent.h"

#include <QKeyEvent>

NSResponder::~NSResponder() = default;

NSResponder* NSResponder::nextResponder() const
{
    if (mNextResponderSet) {
        NSResponder* set = NSResponderOf(mNextResponder.data());
        if (set != nullptr)
            return set;
    }
    return naturalNextResponder();
}

void NSResponder::setNextResponder(NSResponder* responder)
{
    mNextResponder = responder != nullptr ? responder->responderObject() : nullptr;
    mNextResponderSet = responder != nullptr;
}

void NSResponder::passOn(Pass method, NSEvent* event)
{
    // The call through the member pointer is virtual, so the next responder's override runs. A
    // responder linked to itself ends the chain here instead of recursing for ever.
    NSResponder* next = nextResponder();
    if (next == nullptr || next == this)
        return;
    (next->*method)(event);
}

void NSResponder::mouseDown(NSEvent* event)
{
    passOn(&NSResponder::mouseDown, event);
}

void NSResponder::mouseDragged(NSEvent* event)
{
    passOn(&NSResponder::mouseDragged, event);
}

void NSResponder::mouseUp(NSEvent* event)
{
    passOn(&NSResponder::mouseUp, event);
}

void NSResponder::mouseMoved(NSEvent* event)
{
    passOn(&NSResponder::mouseMoved, event);
}

void NSResponder::rightMouseDown(NSEvent* event)
{
    passOn(&NSResponder::rightMouseDown, event);
}

void NSResponder::rightMouseDragged(NSEvent* event)
{
    passOn(&NSResponder::rightMouseDragged, event);
}

void NSResponder::rightMouseUp(NSEvent* event)
{
    passOn(&NSResponder::rightMouseUp, event);
}

void NSResponder::keyDown(NSEvent* event)
{
    passOn(&NSResponder::keyDown, event);
}

void NSResponder::keyUp(NSEvent* event)
{
    passOn(&NSResponder::keyUp, event);
}

void NSResponder::flagsChanged(NSEvent* event)
{
    passOn(&NSResponder::flagsChanged, event);
}

NSResponder* NSResponderOf(QObject* object)
{
    // A cross-cast: the two classes are unrelated, so the object's run-time type decides. Null in
    // gives null out.
    return dynamic_cast<NSResponder*>(object);
}

void NSResponder::deliverKeyEvent(QKeyEvent* event, const QWidget* widget)
{
    // Accepting stops Qt from also offering the key to the parent widget; passing on is left to
    // the responder chain.
    event->accept();
    const bool press = event->type() == QEvent::KeyPress;
    // Qt reports a held key as repeated release and press pairs; dropping these releases leaves a
    // run of key-downs.
    if (!press && event->isAutoRepeat())
        return;
    auto made = NSEvent::fromQKeyEvent(event, widget);
    NSEventDispatchScope scope(made.get());
    // Tested before press or release, because a modifier key reports both through flagsChanged.
    if (made->type() == NSFlagsChanged)
        flagsChanged(made.get());
    else if (press)
        keyDown(made.get());
    else
        keyUp(made.get());
}
