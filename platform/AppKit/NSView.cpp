/*
 * Maps a y-up frame and bounds system onto a Qt widget and carries Qt's paint, resize, parent and
 * mouse events through it. mFrame is the authority: setters change it, applyQtGeometry turns it
 * into whole widget pixels, and a resize from outside is written back into it. Drawing, event
 * points and subview placement share one pair of bounds-to-widget conversions, so a change there
 * moves all three. Focus locks live on a single stack shared by all views, which unlockFocus, the
 * destructor and the image reads at the end consult. Widget geometry has to be current before
 * subviews are placed, as their flip uses the live widget height.
 */
#include "AppKit/NSView.h"

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/PlatformLog.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Rounds to the nearest integer, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
int Round(double value)
{
    return int(std::lround(value));
}

// Counts presses of one button that follow each other closely in time and place, as the
// platform's clickCount does. Qt's own double-click event comes after a second press, so it is
// not counted again.
class ClickCounter {
public:
    NSInteger press(const QMouseEvent* event)
    {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPointF where = event->globalPosition();
        // Time and place are compared with the previous press, not the first of the run, so a run
        // may go on as long as each gap is short enough. With a 400 ms interval, left presses at
        // 0, 300 and 600 ms in one spot count 1, 2, 3; a right press next starts again at 1. The
        // clock is invalid before the first press, which therefore counts 1.
        const bool again = mClock.isValid() && event->button() == mButton &&
                           mClock.elapsed() <= hints->mouseDoubleClickInterval() &&
                           std::abs(where.x() - mWhere.x()) <= hints->mouseDoubleClickDistance() &&
                           std::abs(where.y() - mWhere.y()) <= hints->mouseDoubleClickDistance();
        mCount = again ? mCount + 1 : 1;
        mButton = event->button();
        mWhere = where;
        mClock.start();
        return mCount;
    }

private:
    QElapsedTimer mClock;
    Qt::MouseButton mButton = Qt::NoButton;
    QPointF mWhere;
    NSInteger mCount = 0;
};

// One counter serves all views, so a press in one view is compared with the last press in any
// other. Each view then keeps the resulting count in mClickCount for its own drags and release.
ClickCounter& Clicks()
{
    static ClickCounter counter;
    return counter;
}

// One focus lock: the grabbed picture of the view and the context drawing into it. Members are
// destroyed in reverse: the scope first (the previous context is current again), then the
// context, the painter and the picture.
struct FocusLock {
    QPointer<NSView> view;
    QImage image;
    double pixelRatio = 1;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<NSGraphicsContext> context;
    std::unique_ptr<NSGraphicsContextScope> scope;
};

// Locks are held by pointer because each painter refers to the image inside its own lock; the lock
// must stay at one address while the vector grows or erases.
std::vector<std::unique_ptr<FocusLock>>& FocusStack()
{
    static std::vector<std::unique_ptr<FocusLock>> stack;
    return stack;
}

// One axis of autoresizing: the change of the superview's length spread evenly over the flexible
// parts (low margin, length, high margin).
void Autoresize(CGFloat& origin, CGFloat& length, CGFloat delta, bool lowFlexible,
                bool lengthFlexible, bool highFlexible)
{
    // The high margin is not stored, so its share is simply not applied. Example: delta 90 with
    // all three parts flexible gives 30 to the origin and 30 to the length, leaving 30 for the
    // high margin; with only the low margin and the length flexible each takes 45. A negative
    // delta shrinks in the same way.
    const int flexible = int(lowFlexible) + int(lengthFlexible) + int(highFlexible);
    if (flexible == 0 || delta == 0)
        return;
    const CGFloat share = delta / CGFloat(flexible);
    if (lowFlexible)
        origin += share;
    if (lengthFlexible)
        length += share;
}

} // namespace

NSView::NSView(NSRect frame, QWidget* parent) : QWidget(parent), mFrame(frame)
{
    // The ParentChange handling in event() is not reached while the QWidget base is being built,
    // so its steps are done here by hand. The show() is needed because Qt leaves a child added to
    // an already visible parent hidden.
    if (parent != nullptr) {
        watchParent();
        show();
        followWindowMouseTracking();
    }
    applyQtGeometry();
}

void NSView::followWindowMouseTracking()
{
    const NSWindow* w = window();
    if (w == nullptr || !w->acceptsMouseMovedEvents())
        return;
    setMouseTracking(true);
    // Qt keeps mouse tracking per widget and children do not inherit it, so the whole subtree is
    // switched on. This method turns tracking on and never off.
    for (QWidget* child : findChildren<QWidget*>())
        child->setMouseTracking(true);
}

NSView::~NSView()
{
    auto& stack = FocusStack();
    // A view destroyed while its focus is locked takes its locks with it.
    for (auto it = stack.begin(); it != stack.end();) {
        if ((*it)->view.isNull() || (*it)->view.data() == this)
            it = stack.erase(it);
        else
            ++it;
    }
}

// ---- Geometry ----

NSRect NSView::bounds() const
{
    return mBoundsSet ? mBounds : NSRect{{0, 0}, mFrame.size};
}

// Goes through the two virtual setters, so a subclass that overrides either one sees whole-frame
// changes too. Each setter returns early when its part is unchanged.
void NSView::setFrame(NSRect frame)
{
    setFrameOrigin(frame.origin);
    setFrameSize(frame.size);
}

void NSView::setFrameOrigin(NSPoint origin)
{
    if (origin.x == mFrame.origin.x && origin.y == mFrame.origin.y)
        return;
    mFrame.origin = origin;
    applyQtGeometry();
}

void NSView::setFrameSize(NSSize size)
{
    const NSSize old = mFrame.size;
    if (size.width == old.width && size.height == old.height)
        return;
    mFrame.size = size;
    // Keeps the bounds-to-frame ratio: bounds 50 wide in a frame going from 100 to 200 become 100
    // wide, so the scale stays 2. An old length of 0 has no ratio, so the bounds take the new
    // length.
    if (mBoundsSet) {
        mBounds.size.width =
            old.width != 0 ? mBounds.size.width * (size.width / old.width) : size.width;
        mBounds.size.height =
            old.height != 0 ? mBounds.size.height * (size.height / old.height) : size.height;
    }
    // The order matters: the widget takes its new height first, since subviews are flipped against
    // height(). The masks then change the subviews' frames, and placeSubviews also moves those
    // whose frame stayed the same. Example: when the height grows from 100 to 150, an unscaled
    // subview at y 20 with height 30 keeps its frame, but its top edge moves from pixel 50 to 100.
    applyQtGeometry();
    if (mAutoresizesSubviews)
        resizeSubviewsWithOldSize(old);
    placeSubviews();
}

void NSView::setBounds(NSRect bounds)
{
    // A zero size would make scaleX or scaleY divide by zero, so the old bounds stay in force.
    if (bounds.size.width == 0 || bounds.size.height == 0) {
        PlatformLog("-[NSView setBounds:]: a bounds size of 0 is refused\n");
        return;
    }
    mBounds = bounds;
    mBoundsSet = true;
    placeSubviews();
    update();
}

void NSView::setBoundsOrigin(NSPoint origin)
{
    // Starts from bounds(), so the first call on a view without set bounds fixes their size at the
    // current frame size. From then on mBoundsSet is true and setFrameSize scales them. On a view
    // with an empty frame setBounds refuses the call.
    NSRect b = bounds();
    b.origin = origin;
    setBounds(b);
}

void NSView::setBoundsSize(NSSize size)
{
    NSRect b = bounds();
    b.size = size;
    setBounds(b);
}

void NSView::resizeSubviewsWithOldSize(NSSize oldSize)
{
    for (NSView* view : subviews())
        view->resizeWithOldSuperviewSize(oldSize);
}

void NSView::resizeWithOldSuperviewSize(NSSize oldSize)
{
    NSSize now;
    // Runs after the superview has taken its new size, so the change is the current size minus
    // oldSize. A parent that is no view is measured by its widget size, and a view without a
    // parent has nothing to follow.
    if (const NSView* view = superview())
        now = view->frame().size;
    else if (const QWidget* parent = parentWidget())
        now = NSSize{CGFloat(parent->width()), CGFloat(parent->height())};
    else
        return;
    NSRect f = mFrame;
    const NSUInteger mask = mAutoresizingMask;
    Autoresize(f.origin.x, f.size.width, now.width - oldSize.width, mask & NSViewMinXMargin,
               mask & NSViewWidthSizable, mask & NSViewMaxXMargin);
    Autoresize(f.origin.y, f.size.height, now.height - oldSize.height, mask & NSViewMinYMargin,
               mask & NSViewHeightSizable, mask & NSViewMaxYMargin);
    setFrame(f);
}

void NSView::applyQtGeometry()
{
    const NSRect shown{
        mFrame.origin,
        {std::max<CGFloat>(mFrame.size.width, 0), std::max<CGFloat>(mFrame.size.height, 0)}};
    QWidget* parent = parentWidget();
    // Qt can deliver the resize event inside the resize or setGeometry call. The flag makes
    // resizeEvent ignore it, so whole pixels do not overwrite a fractional frame.
    mApplyingGeometry = true;
    if (parent == nullptr) {
        resize(Round(shown.size.width), Round(shown.size.height));
    } else {
        QRectF r;
        if (const NSView* view = qobject_cast<NSView*>(parent)) {
            r = view->widgetRectFromBounds(shown);
        } else {
            // Records the size this placement was made against; eventFilter takes it as the old
            // size at the next parent resize.
            mParentSize = parent->size();
            // Flips y against the parent's height: in a parent 200 high, a frame at y 20 with
            // height 50 gets its top at 200 - 20 - 50 = 130.
            r = QRectF(shown.origin.x, parent->height() - shown.origin.y - shown.size.height,
                       shown.size.width, shown.size.height);
        }
        // Edges are rounded and the size is taken from them, so neighbours that share an edge meet
        // without a gap. Spans 0 to 10.5 and 10.5 to 21 both round the shared edge to 11, giving
        // widths of 11 and 10.
        const int x0 = Round(r.left());
        const int y0 = Round(r.top());
        setGeometry(x0, y0, std::max(0, Round(r.right()) - x0),
                    std::max(0, Round(r.bottom()) - y0));
    }
    mApplyingGeometry = false;
}

void NSView::placeSubviews()
{
    for (NSView* view : subviews())
        view->applyQtGeometry();
}

// Called again on every parent change; the filter is taken off the old parent first, so at most
// one parent is watched.
void NSView::watchParent()
{
    QWidget* parent = parentWidget();
    if (parent == mWatchedParent)
        return;
    if (mWatchedParent != nullptr)
        mWatchedParent->removeEventFilter(this);
    mWatchedParent = nullptr;
    // Views place their subviews themselves and windows size their content view; any other
    // parent is followed through its resize events.
    if (parent != nullptr && qobject_cast<NSView*>(parent) == nullptr &&
        qobject_cast<NSWindow*>(parent) == nullptr) {
        mWatchedParent = parent;
        parent->installEventFilter(this);
    }
}

bool NSView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWatchedParent && event->type() == QEvent::Resize) {
        // Measured against the size the view was last placed in: a hidden parent's resize
        // events wait until it is shown and then carry no old size.
        const QSize old = mParentSize;
        if (old.isValid() && old != mWatchedParent->size())
            resizeWithOldSuperviewSize(NSSize{CGFloat(old.width()), CGFloat(old.height())});
        // Needed even when the mask changed nothing: the frame's y counts from the bottom, so a
        // new parent height moves the widget. It also brings mParentSize up to date for the next
        // resize.
        applyQtGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

double NSView::scaleX() const
{
    const NSRect b = bounds();
    // Equal lengths answer exactly 1 rather than a ratio of whole pixels to a fractional length: a
    // frame 100.4 wide shown 100 pixels wide would otherwise scale by 0.996. The test also covers
    // a frame shrunk to 0, whose bounds shrink to 0 with it, before the division.
    if (!mBoundsSet || b.size.width == mFrame.size.width)
        return 1;
    return width() / double(b.size.width);
}

double NSView::scaleY() const
{
    const NSRect b = bounds();
    if (!mBoundsSet || b.size.height == mFrame.size.height)
        return 1;
    return height() / double(b.size.height);
}

QPointF NSView::widgetPointFromBounds(NSPoint point) const
{
    const NSRect b = bounds();
    // In a widget 100 high with bounds origin y 10 and scale 2, bounds y 30 becomes 100 - 20 * 2 =
    // 60. boundsPointFromWidget undoes it: (100 - 60) / 2 + 10 = 30. The two must change together.
    return QPointF((point.x - b.origin.x) * scaleX(), height() - (point.y - b.origin.y) * scaleY());
}

NSPoint NSView::boundsPointFromWidget(QPointF point) const
{
    const NSRect b = bounds();
    return NSPoint{CGFloat(point.x() / scaleX() + b.origin.x),
                   CGFloat((height() - point.y()) / scaleY() + b.origin.y)};
}

QRectF NSView::widgetRectFromBounds(NSRect rect) const
{
    const QPointF a = widgetPointFromBounds(rect.origin);
    const QPointF c = widgetPointFromBounds(
        NSPoint{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    return QRectF(QPointF(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                  QPointF(std::max(a.x(), c.x()), std::max(a.y(), c.y())));
}

NSRect NSView::boundsRectFromWidget(const QRectF& rect) const
{
    const NSPoint a = boundsPointFromWidget(rect.topLeft());
    const NSPoint c = boundsPointFromWidget(rect.bottomRight());
    // The flip makes the height negative: in an unscaled view 100 high, widget y 10 to 30 gives
    // corners at 90 and 70, so height -20. Standardizing turns that into origin 70, height 20.
    return CGRectStandardize(NSRect{a, {c.x - a.x, c.y - a.y}});
}

// ---- Hierarchy ----

NSView* NSView::superview() const
{
    return qobject_cast<NSView*>(parentWidget());
}

QList<NSView*> NSView::subviews() const
{
    QList<NSView*> views;
    for (QObject* child : children()) {
        if (auto* view = qobject_cast<NSView*>(child))
            views.append(view);
    }
    return views;
}

void NSView::addSubview(NSView* view)
{
    if (view == nullptr || view == this)
        return;
    // isHidden() is also true for a widget that was never shown, so the explicit flag is needed to
    // tell a view hidden on purpose. It is read before setParent, which itself hides the widget.
    const bool hidden = view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->isHidden();
    view->setParent(this);
    if (!hidden)
        view->show();
    // setParent does not reorder a view that is already a child here, so raise() is what brings it
    // to the front.
    view->raise();
}

void NSView::removeFromSuperview()
{
    if (parentWidget() == nullptr)
        return;
    const bool hidden = testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden();
    setParent(nullptr);
    // Out of its window the view is not shown; it keeps whether it was hidden for the next
    // superview.
    if (!hidden)
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

NSWindow* NSView::window() const
{
    return qobject_cast<NSWindow*>(QWidget::window());
}

NSResponder* NSView::naturalNextResponder() const
{
    // Climbs past plain Qt widgets that are no responders, so a view nested inside one still
    // reaches the next responder above it.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (NSResponder* responder = NSResponderOf(w))
            return responder;
    }
    return nullptr;
}

// ---- Drawing ----

void NSView::drawRect(NSRect) {}

void NSView::setNeedsDisplay(bool flag)
{
    // Clearing the flag stops displayIfNeeded from repainting, but does not cancel an update()
    // already queued with Qt.
    mNeedsDisplay = flag;
    if (flag)
        update();
}

void NSView::setNeedsDisplayInRect(NSRect rect)
{
    mNeedsDisplay = true;
    update(widgetRectFromBounds(rect).toAlignedRect());
}

void NSView::display()
{
    mNeedsDisplay = true;
    repaint();
}

void NSView::displayIfNeeded()
{
    if (mNeedsDisplay) {
        display();
        return;
    }
    for (NSView* view : subviews())
        view->displayIfNeeded();
}

void NSView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    CGContextRef port = CGContextCreateWithQPainter(&painter, height());
    const NSRect b = bounds();
    // Scaling comes before the translation so that the origin is subtracted in bounds units: a
    // point p lands at (p - origin) * scale. With origin x 10 and scale 2, x 35 lands at 50.
    CGContextScaleCTM(port, CGFloat(scaleX()), CGFloat(scaleY()));
    CGContextTranslateCTM(port, -b.origin.x, -b.origin.y);
    {
        NSGraphicsContext context(port, false);
        // Gives up the reference from creation; the drawing below relies on the context object
        // holding its own.
        CGContextRelease(port);
        NSGraphicsContextScope scope(&context);
        drawRect(boundsRectFromWidget(QRectF(event->rect())));
    }
    mNeedsDisplay = false;
}

// ---- Coordinates ----

NSPoint NSView::convertPoint_fromView(NSPoint point, const NSView* view) const
{
    if (view == nullptr)
        return boundsPointFromWidget(NSWidgetPointFromBase(this, point));
    // Goes through global pixels, so the two views need no common superview.
    const QPointF global = view->mapToGlobal(view->widgetPointFromBounds(point));
    return boundsPointFromWidget(mapFromGlobal(global));
}

NSPoint NSView::convertPoint_toView(NSPoint point, const NSView* view) const
{
    const QPointF local = widgetPointFromBounds(point);
    if (view == nullptr)
        return NSBasePointFromWidget(this, local);
    return view->boundsPointFromWidget(view->mapFromGlobal(mapToGlobal(local)));
}

NSRect NSView::convertRect_fromView(NSRect rect, const NSView* view) const
{
    const NSPoint a = convertPoint_fromView(rect.origin, view);
    const NSPoint c = convertPoint_fromView(
        NSPoint{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view);
    // Converts two opposite corners and rebuilds the rect, which carries any difference in scale
    // between the two views into its size.
    return CGRectStandardize(NSRect{a, {c.x - a.x, c.y - a.y}});
}

NSRect NSView::convertRect_toView(NSRect rect, const NSView* view) const
{
    const NSPoint a = convertPoint_toView(rect.origin, view);
    const NSPoint c = convertPoint_toView(
        NSPoint{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view);
    return CGRectStandardize(NSRect{a, {c.x - a.x, c.y - a.y}});
}

// ---- Focus locks ----

bool NSView::canDraw() const
{
    if (width() <= 0 || height() <= 0)
        return false;
    // Hidden views and views of hidden superviews cannot draw; the window itself need not be
    // on screen (grabs of a hidden window are what snapshots read).
    for (const QWidget* w = this; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        // Both attributes are needed: widgets in a window that was never shown are marked hidden
        // too, without anyone having hidden them.
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
            w->testAttribute(Qt::WA_WState_Hidden))
            return false;
    }
    return true;
}

void NSView::lockFocus()
{
    auto lock = std::make_unique<FocusLock>();
    lock->view = this;
    QWidget* top = QWidget::window();
    const QRect area(mapTo(top, QPoint(0, 0)), size());
    if (!area.isEmpty()) {
        const QPixmap grabbed = top->grab(area);
        lock->pixelRatio = grabbed.devicePixelRatio();
        lock->image = grabbed.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // From here the image is treated as plain device pixels and the ratio goes into the
        // context's scale instead. At ratio 2 a view of 100 by 50 gives an image of 200 by 100,
        // and bounds of the same size as the view are scaled by 2.
        lock->image.setDevicePixelRatio(1);
    }
    if (!lock->image.isNull()) {
        lock->painter = std::make_unique<QPainter>(&lock->image);
        CGContextRef port = CGContextCreateWithQPainter(lock->painter.get(), lock->image.height());
        const NSRect b = bounds();
        CGContextScaleCTM(port, CGFloat(lock->pixelRatio * scaleX()),
                          CGFloat(lock->pixelRatio * scaleY()));
        CGContextTranslateCTM(port, -b.origin.x, -b.origin.y);
        lock->context = std::make_unique<NSGraphicsContext>(port, false);
        CGContextRelease(port);
        lock->scope = std::make_unique<NSGraphicsContextScope>(lock->context.get());
    } else {
        // An empty view: no context, but the lock still pairs with its unlockFocus.
        lock->scope = std::make_unique<NSGraphicsContextScope>(nullptr);
    }
    FocusStack().push_back(std::move(lock));
}

bool NSView::lockFocusIfCanDraw()
{
    if (!canDraw())
        return false;
    lockFocus();
    return true;
}

void NSView::unlockFocus()
{
    auto& stack = FocusStack();
    // Only the innermost lock can be ended, so nested locks have to be released in reverse order.
    // Popping it destroys the lock, and its image with it, so pixels must be read before this
    // call.
    if (stack.empty() || stack.back()->view.data() != this) {
        PlatformLog("-[NSView unlockFocus]: the focus is not locked on this view\n");
        return;
    }
    stack.pop_back();
}

NSView* NSView::focusView()
{
    const auto& stack = FocusStack();
    return stack.empty() ? nullptr : stack.back()->view.data();
}

QImage NSView::focusedImageInRect(NSRect rect)
{
    const auto& stack = FocusStack();
    if (stack.empty() || stack.back()->view.isNull() || stack.back()->image.isNull())
        return QImage();
    const FocusLock& lock = *stack.back();
    const QRectF inWidget = lock.view->widgetRectFromBounds(CGRectStandardize(rect));
    // The image holds device pixels, so widget coordinates are multiplied by the ratio: 10 to 20
    // becomes 20 to 40 at ratio 2. Partly covered pixels are included, and the result is clipped
    // to the image, so it can be smaller than the rect asked for.
    const QRectF inImage(inWidget.topLeft() * lock.pixelRatio,
                         inWidget.bottomRight() * lock.pixelRatio);
    const QRect pixels = inImage.toAlignedRect().intersected(lock.image.rect());
    if (pixels.isEmpty())
        return QImage();
    return lock.image.copy(pixels);
}

// ---- Events ----

bool NSView::acceptsFirstMouse(NSEvent*)
{
    return false;
}

bool NSView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Virtual answers are only asked once the object is whole.
        setFocusPolicy(acceptsFirstResponder() ? Qt::ClickFocus : Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
        break;
    case QEvent::ParentChange:
        watchParent();
        // The same frame means another place under a new parent, because the flip and scale come
        // from that parent.
        applyQtGeometry();
        followWindowMouseTracking();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void NSView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Skips resizes made by applyQtGeometry and those of a view inside another view, whose frame
    // is not taken from Qt.
    if (mApplyingGeometry || superview() != nullptr)
        return;
    // Resized from outside (a window manager, a Qt layout): the frame follows.
    const QSize expected(Round(std::max<CGFloat>(mFrame.size.width, 0)),
                         Round(std::max<CGFloat>(mFrame.size.height, 0)));
    // Compares with the rounded frame, so a late event for the view's own size keeps the fraction:
    // a frame 100.4 wide is left alone by an event of width 100.
    if (event->size() == expected)
        return;
    if (parentWidget() != nullptr) {
        const QRect g = geometry();
        // QRect's bottom() is the last row inside, hence the extra 1: in a parent 200 high, a top
        // of 130 and height 50 give bottom() 179 and an origin of 200 - 179 - 1 = 20.
        setFrameOrigin(NSPoint{CGFloat(g.x()), CGFloat(parentWidget()->height() - g.bottom() - 1)});
    }
    // Uses the event's size because setFrameOrigin may just have placed the widget with the old
    // frame size.
    setFrameSize(NSSize{CGFloat(event->size().width()), CGFloat(event->size().height())});
}

void NSView::mousePressEvent(QMouseEvent* event)
{
    NSEventType type;
    if (event->button() == Qt::LeftButton)
        type = NSLeftMouseDown;
    else if (event->button() == Qt::RightButton)
        type = NSRightMouseDown;
    else {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Kept in the view so that the drags and the release that follow report the same count as
    // their press.
    mClickCount = Clicks().press(event);
    auto made = NSEvent::fromQMouseEvent(type, event, this, mClickCount);
    NSEventDispatchScope scope(made.get());
    if (type == NSLeftMouseDown)
        mouseDown(made.get());
    else
        rightMouseDown(made.get());
}

void NSView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // With both buttons down the left one wins. A move with only some other button held is
    // accepted but calls no responder method.
    if (event->buttons() & Qt::LeftButton) {
        auto made = NSEvent::fromQMouseEvent(NSLeftMouseDragged, event, this, mClickCount);
        NSEventDispatchScope scope(made.get());
        mouseDragged(made.get());
    } else if (event->buttons() & Qt::RightButton) {
        auto made = NSEvent::fromQMouseEvent(NSRightMouseDragged, event, this, mClickCount);
        NSEventDispatchScope scope(made.get());
        rightMouseDragged(made.get());
    } else if (event->buttons() == Qt::NoButton) {
        auto made = NSEvent::fromQMouseEvent(NSMouseMoved, event, this, 0);
        NSEventDispatchScope scope(made.get());
        mouseMoved(made.get());
    }
}

void NSView::mouseReleaseEvent(QMouseEvent* event)
{
    NSEventType type;
    if (event->button() == Qt::LeftButton)
        type = NSLeftMouseUp;
    else if (event->button() == Qt::RightButton)
        type = NSRightMouseUp;
    else {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    auto made = NSEvent::fromQMouseEvent(type, event, this, mClickCount);
    NSEventDispatchScope scope(made.get());
    if (type == NSLeftMouseUp)
        mouseUp(made.get());
    else
        rightMouseUp(made.get());
}

void NSView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press has already been handed out with a click count of 2.
    event->accept();
}

void NSView::keyPressEvent(QKeyEvent* event)
{
    deliverKeyEvent(event, this);
}

void NSView::keyReleaseEvent(QKeyEvent* event)
{
    deliverKeyEvent(event, this);
}

// The bitmap side of focus grabs lives here, beside the focus stack it reads.
bool NSBitmapImageRep::initWithFocusedViewRect(NSRect rect)
{
    const QImage pixels = NSView::focusedImageInRect(rect);
    if (pixels.isNull())
        return false;
    // The size comes from the clipped device pixels, not from the rect, so at ratio 2 the
    // representation has twice the view's units each way.
    if (!initWithBitmapDataPlanes(nullptr, pixels.width(), pixels.height(), 8, 4, true, false,
                                  NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, 0, 32))
        return false;
    // Premultiplied ARGB32 is the representation's alpha-first, premultiplied word.
    const auto rowBytes = std::size_t(pixels.width()) * 4;
    // Copies row by row because the two buffers may pad their rows differently; only the pixel
    // bytes of each row are taken.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(bitmapData() + std::size_t(y) * std::size_t(bytesPerRow()),
                    pixels.constScanLine(y), rowBytes);
    return true;
}
