// The overlay: a borderless, transparent window at the status level that floats above an
// underlay window and follows it, taking the underlay's frame when it resizes and its origin
// when it moves. Its content view (NSUITransparentWindowView) draws nothing of its own; the
// controls on it are what shows.
//
// The underlay is not owned: it is held weakly, and the overlay hears its move and resize
// notifications only while both live. A new underlay replaces the old one's notifications; the
// overlay's destruction ends them.
//
// Once shown or hidden through showOverlayView:/hideOverlayView: or the view's ensure... calls,
// the window stays at alpha 0.99; only its content view is shown and hidden.
//
// Main thread only.
#pragma once

#include "AppKit/NSNotificationCenter.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

#include <QPointer>

class NSUITransparentWindowView;

class NSUITransparentWindow : public NSWindow {
    Q_OBJECT
public:
    // Borderless, buffered and made at once whatever is asked for.
    explicit NSUITransparentWindow(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                   NSWindowStyleMask styleMask = NSBorderlessWindowMask,
                                   NSBackingStoreType backing = NSBackingStoreBuffered,
                                   bool defer = false, QWidget* parent = nullptr);
    ~NSUITransparentWindow() override;

    // Binds to the underlay window when one is set.
    Q_INVOKABLE virtual void awakeFromNib();
    bool canBecomeKeyWindow() const override { return true; }

    NSWindow* underlayWindow() const { return mUnderlayWindow.data(); }
    // Follows `window` from now on (nil: none).
    void setUnderlayWindow(NSWindow* window);
    // setUnderlayWindow: for a window; anything else is reported and ignored.
    Q_INVOKABLE void setUnderlayWindowObject(QObject* sender);
    // Registers for the underlay's resize and move notifications (reported without one).
    Q_INVOKABLE void bindToUnderlayWindow();

    NSUITransparentWindowView* overlayView() const { return mUIOverlayView.data(); }
    void setOverlayView(NSUITransparentWindowView* view) { mUIOverlayView = view; }

    Q_INVOKABLE void windowDidResize(NSNotification* note);
    Q_INVOKABLE void windowWillMove(NSNotification* note);
    Q_INVOKABLE void windowDidMove(NSNotification* note);
    // The underlay's frame, or its origin (reported without an underlay).
    Q_INVOKABLE void syncronizeWindowSizes();
    Q_INVOKABLE void syncronizeWindowPositions();
    Q_INVOKABLE void syncOverlayPositionFromUnderlayPosition();
    Q_INVOKABLE void syncUnderlayWindowSizePosition(QObject* sender);

    // Shadow off, the overlay view shown or hidden, then smoothShowWindow:.
    Q_INVOKABLE void showOverlayView(QObject* sender);
    Q_INVOKABLE void hideOverlayView(QObject* sender);
    // Alpha 0.99 or 0.1.
    Q_INVOKABLE void smoothShowWindow(QObject* sender);
    Q_INVOKABLE void smoothHideWindow(QObject* sender);
    Q_INVOKABLE void setSmoothShowHideWindowOpacity(float opacity);

private:
    void unbindFromUnderlayWindow();

    QPointer<NSWindow> mUnderlayWindow;
    // The window whose notifications are heard (the underlay at the last bind).
    QPointer<NSWindow> mBoundWindow;
    QPointer<NSUITransparentWindowView> mUIOverlayView;
};

class NSUITransparentWindowView : public NSView {
    Q_OBJECT
public:
    using NSView::NSView;
    ~NSUITransparentWindowView() override;

    // Marks the view for display.
    Q_INVOKABLE virtual void awakeFromNib();
    // Clears the view's frame: what is beneath shows through. A view laid over another view
    // (with a superview) draws nothing, which lets that view show through.
    void drawRect(NSRect dirtyRect) override;
    // smoothShowWindow: on the window, then the view shown (or hidden) unless it is already.
    Q_INVOKABLE void ensureOverlayVisible(QObject* sender);
    Q_INVOKABLE void ensureOverlayHidden(QObject* sender);
};

// Link-in function; true.
bool import_NSUITransparentWindow();
