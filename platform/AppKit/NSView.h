// Views over QWidget, in the platform's bottom-up coordinates.
//
// Geometry. A view's frame is a rect in its superview's coordinate system (the superview's
// bounds), with y upward: a frame at y = 20 keeps 20 units between the view's bottom edge and its
// superview's bottom edge, whatever the superview's height. The view turns its frame into Qt's
// top-down geometry itself (the superview's height flips it), and again whenever the superview
// changes size, so nothing above the stand-in touches QWidget geometry. A view whose parent
// widget is not a view (a window's content area, a plain Qt widget) is placed against that
// widget's height in pixels; a view without a parent keeps its frame origin and only takes its
// size. Sizes below 0 are kept in the frame and shown as empty.
//
// The bounds are the view's own coordinate system, (0, 0, frame size) until setBounds: changes
// them. They map onto the view's area: the bounds origin at the bottom-left corner, the bounds
// size across the whole width and height, y upward. drawRect: draws in bounds coordinates, event
// points convert into them (convertPoint:fromView: with nil), and subviews' frames are placed
// in them. A frame size change scales the bounds size by the same factor.
//
// Autoresizing (autoresizingMask, in y-up terms: MinY is the bottom margin, MaxY the top one):
// when a superview's frame size changes, each subview spreads the change evenly over the
// margins and size that the mask makes flexible; with none flexible on an axis the view keeps
// its origin, that is its left and bottom distances.
//
// Drawing. drawRect: runs inside the widget's paintEvent with the current NSGraphicsContext over
// CGContextCreateWithQPainter, its user space the view's bounds. A view is transparent unless
// isOpaque says YES (then Qt paints nothing behind it). setNeedsDisplay: and display map to
// update() and repaint().
//
// Events. Qt's mouse and key events become NSEvents and go to the responder methods (mouseDown,
// mouseDragged, mouseUp, mouseMoved, the right-button ones, keyDown, keyUp, flagsChanged), which
// pass what they do not handle up the responder chain: superview, ..., window. The view that
// takes the press gets the drags and the release (Qt's implicit grab). clickCount counts presses
// of one button close in time and place. Mouse moves without a button reach mouseMoved only when
// the window accepts mouse-moved events.
//
// Focus. A view that acceptsFirstResponder takes the keyboard focus when clicked; the others
// never take it, so the window's own keys reach the window.
//
// Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"
#include "AppKit/NSResponder.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>

class NSEvent;
class NSWindow;

using NSAutoresizingMaskOptions = NSUInteger;
enum : NSAutoresizingMaskOptions {
    NSViewNotSizable = 0,
    NSViewMinXMargin = 1,
    NSViewWidthSizable = 2,
    NSViewMaxXMargin = 4,
    NSViewMinYMargin = 8,
    NSViewHeightSizable = 16,
    NSViewMaxYMargin = 32,
};

class NSView : public QWidget, public NSResponder {
    Q_OBJECT
public:
    // initWithFrame: a view with that frame, placed in `parent` when one is given (which, when it
    // is a view, is the view's superview).
    explicit NSView(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~NSView() override;

    QObject* responderObject() override { return this; }

    // ---- Geometry ----
    NSRect frame() const { return mFrame; }
    NSRect bounds() const;
    virtual void setFrame(NSRect frame);
    virtual void setFrameOrigin(NSPoint origin);
    virtual void setFrameSize(NSSize size);
    // A bounds size of 0 (either way) is refused: the view's area could not map onto it.
    void setBounds(NSRect bounds);
    void setBoundsOrigin(NSPoint origin);
    void setBoundsSize(NSSize size);

    NSUInteger autoresizingMask() const { return mAutoresizingMask; }
    void setAutoresizingMask(NSUInteger mask) { mAutoresizingMask = mask; }
    // YES by default.
    bool autoresizesSubviews() const { return mAutoresizesSubviews; }
    void setAutoresizesSubviews(bool flag) { mAutoresizesSubviews = flag; }
    // Tells each subview that this view's frame size was `oldSize` (resizeWithOldSuperviewSize:).
    virtual void resizeSubviewsWithOldSize(NSSize oldSize);
    // Applies the autoresizing mask for a superview whose frame size was `oldSize`.
    virtual void resizeWithOldSuperviewSize(NSSize oldSize);

    // ---- Hierarchy ----
    // The superview (the parent widget when it is a view), or nil.
    NSView* superview() const;
    // The views among the child widgets, back to front.
    QList<NSView*> subviews() const;
    // Makes `view` the front-most subview (taking it from its old superview) and places it by
    // its frame. Nil or the view itself is ignored.
    void addSubview(NSView* view);
    // Takes the view out of its superview. The view is not deleted: whoever removes it owns it
    // (a view left without a parent is freed by its owner or by deleteLater).
    void removeFromSuperview();
    // The window the view is in: its top-level widget when that is an NSWindow, else nil.
    // (Hides QWidget::window(), which answers the top-level widget of any kind.)
    NSWindow* window() const;
    // Hidden and tool tips are QWidget's own: isHidden/setHidden, toolTip/setToolTip.

    // ---- Drawing ----
    // NO by default: the superview shows through where the view does not draw.
    virtual bool isOpaque() const { return false; }
    // Draws the part `dirtyRect` (bounds coordinates) of the view; nothing by default.
    virtual void drawRect(NSRect dirtyRect);
    bool needsDisplay() const { return mNeedsDisplay; }
    void setNeedsDisplay(bool flag);
    void setNeedsDisplayInRect(NSRect rect);
    // Draws now (Qt's repaint of a visible view).
    virtual void display();
    // Draws now when marked for display.
    virtual void displayIfNeeded();

    // ---- Coordinates ----
    // A point or rect between this view's bounds and `view`'s bounds; with nil, the window's base
    // coordinates (those of NSEvent's locationInWindow).
    NSPoint convertPoint_fromView(NSPoint point, const NSView* view) const;
    NSPoint convertPoint_toView(NSPoint point, const NSView* view) const;
    NSRect convertRect_fromView(NSRect rect, const NSView* view) const;
    NSRect convertRect_toView(NSRect rect, const NSView* view) const;

    // ---- Focus locks (grabs) ----
    // YES when the view can be drawn: it is not hidden (itself or by a superview) and its area
    // is not empty. The window need not be on screen.
    bool canDraw() const;
    // Locks the focus on the view: what the view shows now (its window's pixels in the view's
    // area: the view, its subviews and whatever shows through) is taken into a focus image,
    // and a context over that image, in bounds coordinates, becomes current. Drawing while the
    // focus is locked lands in the image, not on the screen. Locks nest; each lockFocus needs its
    // unlockFocus.
    void lockFocus();
    // lockFocus when canDraw; NO (and no lock) otherwise.
    bool lockFocusIfCanDraw();
    // Ends the innermost focus lock if it is this view's; anything else is logged and ignored.
    void unlockFocus();
    // The view whose focus is locked innermost, or nil.
    static NSView* focusView();
    // Not a platform call: the pixels of the focus image inside `rect` (bounds coordinates of
    // the focus view), as premultiplied ARGB32; null when no focus is locked or the rect misses
    // the view. What NSBitmapImageRep's initWithFocusedViewRect: reads.
    static QImage focusedImageInRect(NSRect rect);

    // ---- Events ----
    // NO: a click in an inactive window only activates it... except that Qt delivers such
    // clicks (window managers pass them on), so the answer is kept for the classes that ask.
    virtual bool acceptsFirstMouse(NSEvent* event);

protected:
    NSResponder* naturalNextResponder() const override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Places the widget by the frame, against the superview's bounds (or the parent's height).
    void applyQtGeometry();
    // Places every subview again (after a size or bounds change).
    void placeSubviews();
    // Takes mouse moves without a button when the window accepts them.
    void followWindowMouseTracking();
    // Watches a parent widget that is not a view, to follow its height.
    void watchParent();
    // Bounds (y-up) to widget pixels (y-down) and back.
    QPointF widgetPointFromBounds(NSPoint point) const;
    NSPoint boundsPointFromWidget(QPointF point) const;
    QRectF widgetRectFromBounds(NSRect rect) const;
    NSRect boundsRectFromWidget(const QRectF& rect) const;
    double scaleX() const;
    double scaleY() const;

    NSRect mFrame{{0, 0}, {0, 0}};
    NSRect mBounds{{0, 0}, {0, 0}};
    bool mBoundsSet = false;
    NSUInteger mAutoresizingMask = NSViewNotSizable;
    bool mAutoresizesSubviews = true;
    bool mNeedsDisplay = true;
    bool mApplyingGeometry = false;
    QWidget* mWatchedParent = nullptr;
    // The watched parent's size when the view was last placed in it.
    QSize mParentSize;
    NSInteger mClickCount = 1;
};
