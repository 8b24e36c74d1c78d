/*
 * Presents a top-level Qt widget in AppKit's bottom-left, y-up coordinates; frame and
 * setFrame_display do the flipping. Both setters and Qt's own move and resize events end in
 * frameChanged, which compares the frame with the last one announced, so a change seen twice is
 * posted once. It also carries the child windows along before observers hear of a move. Focus
 * changes go through makeFirstResponder, which asks the responders before it touches Qt's focus.
 */
#include "AppKit/NSWindow.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSNotificationCenter.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Halves round away from zero, on either side of the origin: 2.5 gives 3 and -2.5 gives -3.
int Round(double value)
{
    return int(std::lround(value));
}

// Qt keeps mouse tracking per widget, so the window's flag alone would not reach its views. The
// search is recursive but covers only the widgets present at the call; setContentView repeats it
// for a new content view.
void SetMouseTracking(QWidget* widget, bool flag)
{
    widget->setMouseTracking(flag);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setMouseTracking(flag);
}

// Exact comparison is enough here: the frames compared come from whole-pixel geometry, not from
// accumulated arithmetic.
bool SameOrigin(NSRect a, NSRect b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y;
}

bool SameSize(NSRect a, NSRect b)
{
    return a.size.width == b.size.width && a.size.height == b.size.height;
}

} // namespace

const QString NSWindowDidMoveNotification = QStringLiteral("NSWindowDidMoveNotification");
const QString NSWindowDidResizeNotification = QStringLiteral("NSWindowDidResizeNotification");

// Several keys share a level: the base, minimum, desktop, backstop and normal keys all fall to the
// default and give 0.
CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key)
{
    switch (key) {
    case kCGFloatingWindowLevelKey:
    case kCGTornOffMenuWindowLevelKey:
        return NSFloatingWindowLevel;
    case kCGDockWindowLevelKey:
        return 20;
    case kCGMainMenuWindowLevelKey:
        return NSMainMenuWindowLevel;
    case kCGStatusWindowLevelKey:
        return NSStatusWindowLevel;
    case kCGModalPanelWindowLevelKey:
        return NSModalPanelWindowLevel;
    case kCGPopUpMenuWindowLevelKey:
        return NSPopUpMenuWindowLevel;
    default:
        return NSNormalWindowLevel;
    }
}

NSWindow::NSWindow(NSRect contentRect, QWidget* parent)
    : NSWindow(contentRect,
               NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask |
                   NSResizableWindowMask,
               NSBackingStoreBuffered, false, parent)
{
}

NSWindow::NSWindow(NSRect contentRect, NSWindowStyleMask styleMask, NSBackingStoreType, bool,
                   QWidget* parent)
    : QWidget(parent, Qt::Window), mStyleMask(styleMask)
{
    if (styleMask == NSBorderlessWindowMask)
        setWindowFlag(Qt::FramelessWindowHint, true);
    // The first frame is not a change: nothing is posted for a window being made.
    mNotifying = true;
    // The content view must exist before the frame is set, since setFrame_display sizes it along
    // with the window.
    setContentView(new NSView(NSRect{{0, 0}, contentRect.size}));
    setFrame_display(contentRect, false);
    mNotifying = false;
    // The baseline for frameChanged. Without it the first later change would be measured from the
    // zero rect, and child windows would jump by the window's whole origin.
    mNotifiedFrame = frame();
}

NSWindow::~NSWindow() = default;

void NSWindow::setContentView(NSView* view)
{
    if (view == nullptr || view == mContentView)
        return;
    // Pointers to the old view dangle after this. The weak member clears itself, and deleting null
    // is harmless the first time.
    delete mContentView.data();
    mContentView = view;
    // Qt hides a widget when it is given a new parent, hence the show() below.
    view->setParent(this);
    view->setFrame(NSRect{{0, 0}, {CGFloat(width()), CGFloat(height())}});
    view->show();
    if (mAcceptsMouseMoved)
        SetMouseTracking(view, true);
}

// Qt's y runs down from the top, so the bottom edge is subtracted from the primary screen's
// height: with a height of 1080, a window at y 100 and 300 high has its origin at 1080 - 400 =
// 680.
NSRect NSWindow::frame() const
{
    const QRect g = geometry();
    return NSRect{{CGFloat(g.x()), NSPrimaryScreenHeight() - CGFloat(g.y() + g.height())},
                  {CGFloat(g.width()), CGFloat(g.height())}};
}

void NSWindow::setFrame_display(NSRect frame, bool display)
{
    const int w = std::max(0, Round(frame.size.width));
    const int h = std::max(0, Round(frame.size.height));
    const int x = Round(frame.origin.x);
    // The inverse of frame(): 1080 - 680 - 300 gives y 100 again. The bottom edge is rounded first
    // and the whole-pixel height taken off after, so rounding the size cannot shift the origin.
    const int y = Round(NSPrimaryScreenHeight() - frame.origin.y) - h;
    setGeometry(x, y, w, h);
    // The content view follows at once, not only when Qt delivers the resize event (which
    // waits until a hidden window is shown).
    if (mContentView != nullptr)
        mContentView->setFrame(NSRect{{0, 0}, {CGFloat(w), CGFloat(h)}});
    if (display)
        update();
    // Announces the change now; when Qt delivers its own event for the same geometry, the
    // comparison there finds nothing new.
    frameChanged();
}

void NSWindow::setFrame_display_animate(NSRect frame, bool display, bool)
{
    setFrame_display(frame, display);
}

void NSWindow::setFrameOrigin(NSPoint origin)
{
    NSRect f = frame();
    f.origin = origin;
    setFrame_display(f, false);
}

void NSWindow::setContentSize(NSSize size)
{
    // The top edge stays where it is, as on the platform.
    NSRect f = frame();
    // With y up, keeping the top means moving the origin: a frame at y 680 and 300 high has its
    // top at 980, and shrinking to 200 puts the origin at 780.
    f.origin.y += f.size.height - size.height;
    f.size = size;
    setFrame_display(f, true);
}

// Both systems are y-up, so a shift is enough: (10, 20) in a window at (100, 680) is (110, 700) on
// the screen.
NSPoint NSWindow::convertBaseToScreen(NSPoint point) const
{
    const NSRect f = frame();
    return NSPoint{point.x + f.origin.x, point.y + f.origin.y};
}

NSPoint NSWindow::convertScreenToBase(NSPoint point) const
{
    const NSRect f = frame();
    return NSPoint{point.x - f.origin.x, point.y - f.origin.y};
}

NSScreen* NSWindow::screen() const
{
    QScreen* best = nullptr;
    int bestArea = 0;
    const QRect g = geometry();
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(g);
        const int area = common.width() * common.height();
        // Strictly greater, so the earlier screen wins a tie, and a window outside every screen,
        // with overlap 0, leaves best null.
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    return best != nullptr ? NSScreen::screenFor(best) : NSScreen::mainScreen();
}

NSColor NSWindow::backgroundColor() const
{
    // setBackgroundColor sets this attribute for any colour whose 8-bit alpha is below 255, so
    // such a colour reads back as clear and not as the palette entry.
    if (testAttribute(Qt::WA_TranslucentBackground))
        return NSColor::clearColor();
    const QColor c = palette().color(QPalette::Window);
    return NSColor::colorWithCalibratedRed(CGFloat(c.redF()), CGFloat(c.greenF()),
                                           CGFloat(c.blueF()), CGFloat(c.alphaF()));
}

void NSWindow::setBackgroundColor(const NSColor& color)
{
    if (color.isNil())
        return;
    const QColor c = color.qColor();
    const bool clear = c.alpha() < 255;
    if (clear != testAttribute(Qt::WA_TranslucentBackground)) {
        // Translucency is chosen when the native window is made: a window that has one already
        // gets a new one, and is shown again if it was visible.
        const bool wasVisible = QWidget::isVisible();
        setAttribute(Qt::WA_TranslucentBackground, clear);
        if (wasVisible)
            show();
    }
    // Filling must be off for a translucent window, or the palette colour would be painted where
    // the views draw nothing.
    setAutoFillBackground(!clear);
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    update();
}

void NSWindow::setAlphaValue(CGFloat alpha)
{
    // NaN passes through std::clamp unchanged, because its comparisons are all false, so it is
    // turned into 0 first.
    if (std::isnan(alpha))
        alpha = 0;
    mAlphaValue = std::clamp(alpha, CGFloat(0), CGFloat(1));
    setWindowOpacity(double(mAlphaValue));
}

void NSWindow::invalidateShadow()
{
    // The window manager draws shadows from the window's shape; nothing to recompute here (and
    // a redraw would loop when a view asks for this from its drawRect:).
}

void NSWindow::setLevel(NSWindowLevel level)
{
    mLevel = level;
    Qt::WindowFlags flags = windowFlags();
    // Levels 3 and 101 set the same flag; the exact number survives only in mLevel.
    flags.setFlag(Qt::WindowStaysOnTopHint, level > NSNormalWindowLevel);
    applyWindowFlags(flags);
}

void NSWindow::applyWindowFlags(Qt::WindowFlags flags)
{
    // Setting equal flags would hide and show the window for nothing, for example when the level
    // goes from 3 to 25.
    if (flags == windowFlags())
        return;
    // Qt hides a window whose flags change.
    const bool wasVisible = QWidget::isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

void NSWindow::display()
{
    repaint();
}

void NSWindow::displayIfNeeded()
{
    // The weak pointer is null if the content view was destroyed from elsewhere.
    if (mContentView == nullptr)
        return;
    mContentView->displayIfNeeded();
    for (NSView* view : mContentView->findChildren<NSView*>())
        view->displayIfNeeded();
}

void NSWindow::addChildWindow_ordered(NSWindow* child, NSWindowOrderingMode place)
{
    if (child == nullptr || child == this || mChildWindows.contains(child))
        return;
    // A window has one parent at a time; left in two lists, it would be moved by both parents.
    if (NSWindow* oldParent = child->parentWindow())
        oldParent->removeChildWindow(child);
    mChildWindows.append(child);
    child->mParentWindow = this;
    if (QWidget::isVisible() && child->QWidget::isVisible() && place == NSWindowAbove)
        child->raise();
}

void NSWindow::removeChildWindow(NSWindow* child)
{
    if (child == nullptr)
        return;
    // The back link is cleared only if it names this window, so a link to another parent survives.
    if (mChildWindows.removeAll(child) > 0 && child->mParentWindow == this)
        child->mParentWindow = nullptr;
}

// Destroyed children leave null entries in the list, which are skipped. The result is a separate
// list, so frameChanged can walk it while observers attach or detach children.
QList<NSWindow*> NSWindow::childWindows() const
{
    QList<NSWindow*> result;
    for (const QPointer<NSWindow>& child : mChildWindows) {
        if (child != nullptr)
            result.append(child.data());
    }
    return result;
}

// Repeats until a pass finds the frame equal to the last one announced. Moves by observers during
// a pass return early from the nested call and are picked up by the next pass.
void NSWindow::frameChanged()
{
    // Posting may move windows again (an observer that follows this one); each change is
    // posted once, from the outermost call.
    if (mNotifying)
        return;
    mNotifying = true;
    while (true) {
        const NSRect now = frame();
        const NSRect before = mNotifiedFrame;
        if (SameOrigin(now, before) && SameSize(now, before))
            break;
        // Recorded before anything is posted, so a change made by an observer is measured from
        // this frame and not counted twice.
        mNotifiedFrame = now;
        if (!SameOrigin(now, before)) {
            const CGFloat dx = now.origin.x - before.origin.x;
            const CGFloat dy = now.origin.y - before.origin.y;
            // Children shift by the same difference: a parent going from x 100 to 110 takes a
            // child from 300 to 310. Each child's own frameChanged then moves its children in
            // turn.
            for (NSWindow* child : childWindows()) {
                const NSRect f = child->frame();
                child->setFrameOrigin(NSPoint{f.origin.x + dx, f.origin.y + dy});
            }
            NSNotificationCenter::defaultCenter()->postNotificationName(NSWindowDidMoveNotification,
                                                                        this);
        }
        // Uses the two frames read at the start of the pass, so a move observer that resizes the
        // window does not alter this decision.
        if (!SameSize(now, before))
            NSNotificationCenter::defaultCenter()->postNotificationName(
                NSWindowDidResizeNotification, this);
    }
    mNotifying = false;
}

bool NSWindow::canBecomeKeyWindow() const
{
    return mStyleMask != NSBorderlessWindowMask;
}

// Shown first, because activating a hidden window has no effect in Qt.
void NSWindow::makeKeyAndOrderFront(QObject*)
{
    show();
    raise();
    if (canBecomeKeyWindow())
        activateWindow();
}

void NSWindow::orderFront(QObject*)
{
    show();
    raise();
}

void NSWindow::orderOut(QObject*)
{
    hide();
}

NSResponder* NSWindow::firstResponder()
{
    // focusWidget() remembers the window's focus child even while the window is inactive, so the
    // answer does not depend on activation.
    for (QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        if (NSResponder* responder = NSResponderOf(w))
            return responder;
    }
    return this;
}

bool NSWindow::makeFirstResponder(NSResponder* responder)
{
    NSResponder* current = firstResponder();
    if (responder == current)
        return true;
    auto* widget =
        responder != nullptr ? qobject_cast<QWidget*>(responder->responderObject()) : nullptr;
    // Checked before anyone is asked to resign, so a view from another window is refused without
    // disturbing the current responder.
    if (widget != nullptr && widget != this && widget->window() != this)
        return false;
    if (current != nullptr && current != this && !current->resignFirstResponder())
        return false;
    // Nil, the window itself and a responder that is not a widget all end here: the focus child
    // gives up focus and the window becomes first responder.
    if (widget == nullptr || widget == this) {
        if (QWidget* focus = focusWidget())
            focus->clearFocus();
        return true;
    }
    // Acceptance is asked first; a responder that declines is never told to become first
    // responder. Qt's focus moves only after both answers are yes.
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

void NSWindow::setAcceptsMouseMovedEvents(bool flag)
{
    // Remembered so that setContentView can turn tracking on for a view installed later.
    mAcceptsMouseMoved = flag;
    SetMouseTracking(this, flag);
}

void NSWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    frameChanged();
}

void NSWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content view is resized before the notification goes out, so observers of the resize
    // find it at its new size.
    if (mContentView != nullptr)
        mContentView->setFrameSize(
            NSSize{CGFloat(event->size().width()), CGFloat(event->size().height())});
    frameChanged();
}

// Runs when the window itself has the focus, or when a focused child ignored the key and Qt passed
// it up to its parents.
void NSWindow::keyPressEvent(QKeyEvent* event)
{
    deliverKeyEvent(event, this);
}

void NSWindow::keyReleaseEvent(QKeyEvent* event)
{
    deliverKeyEvent(event, this);
}
