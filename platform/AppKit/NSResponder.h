// The responder: an object that takes mouse and key events and passes on what it does not handle.
//
// NSResponder is a mix-in, not a QObject: views and windows are QWidgets and the application is
// a QObject, and each of them is also a responder (the QObject base first, see NSObjCRuntime.h).
// The event methods are virtual C++ methods named after the selectors ("mouseDown:" is
// mouseDown); each one, unless a subclass overrides it, passes the event to the next responder,
// and an event that reaches the end of the chain is dropped (the platform would beep).
//
// The next responder of a view is the nearest enclosing widget that is a responder (its
// superview, or its window for a window's content view); a window and the application have
// none unless one is set. Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"

#include <QPointer>

class NSEvent;
class QKeyEvent;
class QWidget;

class NSResponder {
public:
    NSResponder() = default;
    NSResponder(const NSResponder&) = delete;
    NSResponder& operator=(const NSResponder&) = delete;
    virtual ~NSResponder();

    // The QObject this responder is (the view, window or application).
    virtual QObject* responderObject() = 0;

    // The responder set with setNextResponder while it lives, else the natural one (see above).
    virtual NSResponder* nextResponder() const;
    // Sets the next responder; it is held weakly (nil once destroyed). Nil returns to the
    // natural one.
    void setNextResponder(NSResponder* responder);

    virtual void mouseDown(NSEvent* event);
    virtual void mouseDragged(NSEvent* event);
    virtual void mouseUp(NSEvent* event);
    virtual void mouseMoved(NSEvent* event);
    virtual void rightMouseDown(NSEvent* event);
    virtual void rightMouseDragged(NSEvent* event);
    virtual void rightMouseUp(NSEvent* event);
    virtual void keyDown(NSEvent* event);
    virtual void keyUp(NSEvent* event);
    virtual void flagsChanged(NSEvent* event);

    // NO: a responder takes no keyboard focus unless it says so.
    virtual bool acceptsFirstResponder() { return false; }
    // YES: asked when the responder is about to become (or stop being) the focus.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

protected:
    // Hands a Qt key press or release (of `widget`, this responder) to keyDown:, keyUp: or
    // flagsChanged:. A held key repeats as key-downs only, as on the platform.
    void deliverKeyEvent(QKeyEvent* event, const QWidget* widget);

    // The responder the chain continues with when none is set (nil for this base).
    virtual NSResponder* naturalNextResponder() const { return nullptr; }

private:
    using Pass = void (NSResponder::*)(NSEvent*);
    void passOn(Pass method, NSEvent* event);

    QPointer<QObject> mNextResponder;
    bool mNextResponderSet = false;
};

// The responder a QObject is (a view, window or application); null for any other object.
NSResponder* NSResponderOf(QObject* object);
