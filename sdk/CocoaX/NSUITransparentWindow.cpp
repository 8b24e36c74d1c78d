/*
 * Keeps a borderless, see-through window lined up with another window, the underlay. Setting the
 * underlay registers for its resize and move notifications, and the handlers copy its frame or
 * origin to this window. mUnderlayWindow is the window wanted, while mBoundWindow is the one the
 * registrations were made for; the two differ for a moment during a change. The show and hide
 * methods alter opacity and the hidden flag of the overlay view, and do not order the window in or
 * out. The companion view clears its area so that what lies behind shows through.
 */
#include "CocoaX/NSUITransparentWindow.h"

#include "AppKit/NSGraphicsContext.h"
#include "CocoaX/CocoaXVerify.h"
#include "CoreGraphics/CGContext.h"

NS_REGISTER_CLASS(NSUITransparentWindow);
NS_REGISTER_CLASS(NSUITransparentWindowView);

// The style, backing and defer arguments are ignored: the window is borderless, buffered and not
// deferred whatever the caller asks. A clear background has to go with setOpaque(false), or the
// window would not be composited as transparent.
NSUITransparentWindow::NSUITransparentWindow(NSRect contentRect, NSWindowStyleMask,
                                             NSBackingStoreType, bool, QWidget* parent)
    : NSWindow(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false, parent)
{
    setBackgroundColor(NSColor::clearColor());
    setLevel(CGWindowLevelForKey(kCGStatusWindowLevelKey));
    setAlphaValue(1);
    setOpaque(false);
    setHasShadow(false);
}

// Unbinding here keeps the notification centre from holding an observer that is gone.
NSUITransparentWindow::~NSUITransparentWindow()
{
    unbindFromUnderlayWindow();
}

void NSUITransparentWindow::awakeFromNib()
{
    // Binding again after an earlier setUnderlayWindow is harmless, since it replaces the old
    // registrations.
    if (mUnderlayWindow != nullptr)
        bindToUnderlayWindow();
}

void NSUITransparentWindow::setUnderlayWindow(NSWindow* window)
{
    // Assigned first because binding reads it. Going from window A to B, the unbind inside still
    // finds A through mBoundWindow. The frame is not copied here: the overlay lines up at the next
    // notification or explicit sync.
    mUnderlayWindow = window;
    if (window != nullptr)
        bindToUnderlayWindow();
    else
        unbindFromUnderlayWindow();
}

void NSUITransparentWindow::setUnderlayWindowObject(QObject* sender)
{
    // The class check is what makes the static_cast below valid.
    if (!CocoaXVerifyText(isKindOfClass(sender, NSClassOf<NSWindow>()),
                          " code : [sender isKindOfClass:[NSWindow class]]"))
        return;
    setUnderlayWindow(static_cast<NSWindow*>(sender));
}

void NSUITransparentWindow::unbindFromUnderlayWindow()
{
    if (mBoundWindow == nullptr)
        return;
    auto* center = NSNotificationCenter::defaultCenter();
    // Removal must name the same window that was registered, hence mBoundWindow and not
    // mUnderlayWindow, which may already hold the new one.
    center->removeObserver(this, NSWindowDidResizeNotification, mBoundWindow);
    center->removeObserver(this, NSWindowDidMoveNotification, mBoundWindow);
    mBoundWindow = nullptr;
}

void NSUITransparentWindow::bindToUnderlayWindow()
{
    if (!CocoaXVerifyText(mUnderlayWindow != nullptr, " code : mUnderlayWindow"))
        return;
    // One registration per underlay: binding again, or to another window, replaces the old one.
    unbindFromUnderlayWindow();
    auto* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, SEL("windowDidResize:"), NSWindowDidResizeNotification,
                        mUnderlayWindow);
    center->addObserver(this, SEL("windowDidMove:"), NSWindowDidMoveNotification, mUnderlayWindow);
    mBoundWindow = mUnderlayWindow;
}

void NSUITransparentWindow::windowDidResize(NSNotification* note)
{
    // The middle test matters when the underlay has been cleared: a note without an object would
    // otherwise compare equal to a null underlay.
    if (note != nullptr && note->object() != nullptr && note->object() == mUnderlayWindow)
        syncronizeWindowSizes();
}

void NSUITransparentWindow::windowWillMove(NSNotification* note)
{
    if (note != nullptr && note->object() != nullptr && note->object() == mUnderlayWindow)
        syncronizeWindowPositions();
}

void NSUITransparentWindow::windowDidMove(NSNotification* note)
{
    if (note != nullptr && note->object() != nullptr && note->object() == mUnderlayWindow)
        syncronizeWindowPositions();
}

void NSUITransparentWindow::syncronizeWindowSizes()
{
    if (!CocoaXVerifyText(mUnderlayWindow != nullptr, " code : mUnderlayWindow"))
        return;
    // Copies the origin as well as the size, because dragging a left edge moves both: a frame at x
    // 100, width 400, pulled 50 to the left becomes x 50, width 450.
    setFrame_display(mUnderlayWindow->frame(), true);
}

void NSUITransparentWindow::syncronizeWindowPositions()
{
    if (!CocoaXVerifyText(mUnderlayWindow != nullptr, " code : mUnderlayWindow"))
        return;
    // A move leaves the size alone, so only the origin is copied.
    setFrameOrigin(mUnderlayWindow->frame().origin);
}

void NSUITransparentWindow::syncOverlayPositionFromUnderlayPosition()
{
    syncronizeWindowPositions();
}

void NSUITransparentWindow::syncUnderlayWindowSizePosition(QObject*)
{
    // With no underlay, each of the two calls logs its own failed check.
    syncronizeWindowSizes();
    syncronizeWindowPositions();
}

void NSUITransparentWindow::showOverlayView(QObject* sender)
{
    setHasShadow(false);
    if (mUIOverlayView != nullptr)
        mUIOverlayView->setHidden(false);
    smoothShowWindow(sender);
}

void NSUITransparentWindow::hideOverlayView(QObject* sender)
{
    setHasShadow(false);
    if (mUIOverlayView != nullptr)
        mUIOverlayView->setHidden(true);
    smoothShowWindow(sender);
}

void NSUITransparentWindow::smoothShowWindow(QObject*)
{
    setSmoothShowHideWindowOpacity(0.99f);
}

void NSUITransparentWindow::smoothHideWindow(QObject*)
{
    setSmoothShowHideWindowOpacity(0.1f);
}

void NSUITransparentWindow::setSmoothShowHideWindowOpacity(float opacity)
{
    // The opacity is set in a single call with no steps in between; 0.99 and 0.1 are the two
    // levels used by the callers above.
    setAlphaValue(opacity);
}

NSUITransparentWindowView::~NSUITransparentWindowView() = default;

void NSUITransparentWindowView::awakeFromNib()
{
    setNeedsDisplay(true);
}

void NSUITransparentWindowView::drawRect(NSRect)
{
    // As a window's content view it clears the window's area. Laid over another view, clearing
    // would wipe what that view drew (the backing store is shared), so it draws nothing there.
    if (superview() != nullptr)
        return;
    if (CGContextRef port = NSCurrentCGContext())
        CGContextClearRect(port, bounds());
}

void NSUITransparentWindowView::ensureOverlayVisible(QObject* sender)
{
    // The cast gives null when the view sits in another kind of window; then only the view's own
    // hidden flag changes.
    if (auto* window = qobject_cast<NSUITransparentWindow*>(NSView::window()))
        window->smoothShowWindow(sender);
    if (isHidden())
        setHidden(false);
}

void NSUITransparentWindowView::ensureOverlayHidden(QObject* sender)
{
    if (auto* window = qobject_cast<NSUITransparentWindow*>(NSView::window()))
        window->smoothShowWindow(sender);
    // Tested first so that a view already hidden is not hidden again.
    if (!isHidden())
        setHidden(true);
}

bool import_NSUITransparentWindow()
{
    return true;
}
