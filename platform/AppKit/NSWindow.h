// Windows: a top-level QWidget holding one content view that fills it.
//
// This is the part of the window the responder chain, events and mouse capture need; the
// window classes of the application (panels, levels, shadows, animation) build on it.
//
// - The frame is the window's area on the screen in y-up screen coordinates: the origin is the
//   bottom-left corner, measured from the bottom of the primary screen. Window decorations
//   belong to the window manager and are not part of the frame: frame and content rect are the
//   same rect.
// - Base coordinates (NSEvent's locationInWindow) have their origin at the bottom-left of the
//   window's area; convertBaseToScreen: adds the frame origin.
// - The window owns its content view (a QWidget child); a replaced content view is deleted.
// - The delegate is held weakly (nil once destroyed).
//
// Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"
#include "AppKit/NSResponder.h"
#include "AppKit/NSView.h"

#include <QPointer>
#include <QWidget>

class NSEvent;

class NSWindow : public QWidget, public NSResponder {
    Q_OBJECT
public:
    // initWithContentRect: a hidden window with that frame and an empty content view.
    explicit NSWindow(NSRect contentRect = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~NSWindow() override;

    QObject* responderObject() override { return this; }

    NSView* contentView() const { return mContentView; }
    // Puts `view` in place of the content view (the old one is deleted) and sizes it to the
    // window. Nil is ignored.
    void setContentView(NSView* view);

    QObject* delegate() const { return mDelegate.data(); }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }

    NSRect frame() const;
    // Moves and sizes the window; the content view follows (autoresizing its subviews).
    // `display` asks for a redraw, which Qt does anyway.
    void setFrame_display(NSRect frame, bool display);
    void setFrameOrigin(NSPoint origin);
    void setContentSize(NSSize size);

    NSPoint convertBaseToScreen(NSPoint point) const;
    NSPoint convertScreenToBase(NSPoint point) const;

    // Shows, raises and activates the window.
    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender);
    Q_INVOKABLE void orderFront(QObject* sender);
    // Hides the window.
    Q_INVOKABLE void orderOut(QObject* sender);
    bool isKeyWindow() const { return isActiveWindow(); }

    // The responder that has the keyboard focus: the focus widget when it is a responder (else
    // its nearest responder ancestor), or the window.
    NSResponder* firstResponder();
    // Gives the focus to `responder` (a view of this window, or the window itself with nil):
    // the current one is asked to resign and the new one to accept and become. YES when done.
    bool makeFirstResponder(NSResponder* responder);

    // Mouse moves without a button reach mouseMoved: only when this is YES (NO by default).
    void setAcceptsMouseMovedEvents(bool flag);
    bool acceptsMouseMovedEvents() const { return mAcceptsMouseMoved; }

    QString title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPointer<NSView> mContentView;
    QPointer<QObject> mDelegate;
    bool mAcceptsMouseMoved = false;
};
