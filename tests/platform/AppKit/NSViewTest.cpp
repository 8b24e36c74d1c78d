// Views: y-up frames placed in Qt's top-down geometry, autoresizing, bounds as a transform of
// drawing and of event points, drawRect: through the current context, focus grabs.
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSBitmapImageRepQt.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Sends one mouse event straight to `widget`, at `pos` in its pixels.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

// A view that fills bounds rects in colours and records the mouse events it takes.
class PaintedView : public NSView {
public:
    using NSView::NSView;

    struct Fill {
        NSRect rect;
        CGFloat r, g, b;
    };
    std::vector<Fill> fills;
    bool frameBounds = false;
    std::vector<NSPoint> downPoints;
    std::vector<NSInteger> clickCounts;
    int drawCount = 0;
    bool opaque = false;

    bool isOpaque() const override { return opaque; }

    void drawRect(NSRect) override
    {
        ++drawCount;
        CGContextRef port = NSCurrentCGContext();
        ASSERT_NE(port, nullptr);
        for (const Fill& fill : fills) {
            CGContextSetRGBFillColor(port, fill.r, fill.g, fill.b, 1);
            NSRectFill(fill.rect);
        }
        if (frameBounds) {
            NSGraphicsContext::saveGraphicsState();
            CGContextSetRGBFillColor(port, 0, 0, 1, 1);
            NSFrameRect(bounds());
            NSGraphicsContext::restoreGraphicsState();
        }
    }

    void mouseDown(NSEvent* event) override
    {
        downPoints.push_back(convertPoint_fromView(event->locationInWindow(), nullptr));
        clickCounts.push_back(event->clickCount());
    }
};

QRect QtGeometry(NSView* view)
{
    return view->geometry();
}

bool Near(QRgb pixel, QRgb want, int tolerance = 2)
{
    return std::abs(qRed(pixel) - qRed(want)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(want)) <= tolerance &&
           std::abs(qAlpha(pixel) - qAlpha(want)) <= tolerance;
}

} // namespace

TEST(NSView, YUpFramesArePlacedAgainstTheSuperviewHeight)
{
    struct Case {
        NSRect frame;
        QRect qt;
    };
    // Qt y = superview height - frame y - frame height.
    const Case cases[] = {
        {NSMakeRect(10, 20, 30, 40), QRect(10, 40, 30, 40)}, // 80 - 40
        {NSMakeRect(10, 30, 30, 5), QRect(10, 65, 30, 5)},   // 70 - 5
        {NSMakeRect(0, 0, 200, 100), QRect(0, 0, 200, 100)}, // fills the superview
        {NSMakeRect(0, 0, 10, 10), QRect(0, 90, 10, 10)},    // bottom-left corner
        {NSMakeRect(5, 90, 10, 10), QRect(5, 0, 10, 10)},    // touches the top
        {NSMakeRect(1.4, 1.6, 9.8, 10.2), QRect(1, 88, 10, 10)},
    };
    NSView parent(NSMakeRect(0, 0, 200, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qt.y());
        auto* child = new NSView(c.frame, &parent);
        EXPECT_EQ(child->superview(), &parent);
        EXPECT_EQ(QtGeometry(child), c.qt);
        EXPECT_TRUE(CGRectEqualToRect(child->frame(), c.frame));
        delete child;
    }

    // addSubview places a parentless view; setFrameOrigin moves it in y-up terms.
    auto* view = new NSView(NSMakeRect(10, 20, 30, 40));
    parent.addSubview(view);
    EXPECT_EQ(QtGeometry(view), QRect(10, 40, 30, 40));
    EXPECT_EQ(parent.subviews(), QList<NSView*>{view});
    view->setFrameOrigin(NSPoint{10, 50});
    EXPECT_EQ(QtGeometry(view), QRect(10, 10, 30, 40));
    view->removeFromSuperview();
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_TRUE(parent.subviews().isEmpty());
    delete view;
}

TEST(NSView, AutoresizingWorksInYUpTerms)
{
    struct Case {
        const char* name;
        NSUInteger mask;
        NSRect after; // parent grows from 100 x 100 to 150 x 200
    };
    const NSRect before = NSMakeRect(10, 20, 30, 40);
    const Case cases[] = {
        {"not sizable keeps the bottom-left distances", NSViewNotSizable, before},
        {"flexible top keeps the bottom distance", NSViewMaxYMargin, before},
        {"flexible bottom keeps the top distance", NSViewMinYMargin, NSMakeRect(10, 120, 30, 40)},
        {"flexible height", NSViewHeightSizable, NSMakeRect(10, 20, 30, 140)},
        {"both vertical margins share", NSViewMinYMargin | NSViewMaxYMargin,
         NSMakeRect(10, 70, 30, 40)},
        {"width and right margin share", NSViewWidthSizable | NSViewMaxXMargin,
         NSMakeRect(10, 20, 55, 40)},
        {"left margin", NSViewMinXMargin, NSMakeRect(60, 20, 30, 40)},
        {"all three share", NSViewMinYMargin | NSViewHeightSizable | NSViewMaxYMargin,
         NSMakeRect(10, 20 + 100.0f / 3, 30, 40 + 100.0f / 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSView parent(NSMakeRect(0, 0, 100, 100));
        auto* child = new NSView(before, &parent);
        child->setAutoresizingMask(c.mask);
        parent.setFrameSize(NSSize{150, 200});
        EXPECT_NEAR(child->frame().origin.x, c.after.origin.x, 1e-4);
        EXPECT_NEAR(child->frame().origin.y, c.after.origin.y, 1e-4);
        EXPECT_NEAR(child->frame().size.width, c.after.size.width, 1e-4);
        EXPECT_NEAR(child->frame().size.height, c.after.size.height, 1e-4);
        // Qt's geometry follows the new height: the bottom distance is what is kept.
        const int bottom = 200 - child->geometry().bottom() - 1;
        EXPECT_EQ(bottom, int(std::lround(c.after.origin.y)));
        // Shrinking back restores the frame exactly.
        parent.setFrameSize(NSSize{100, 100});
        EXPECT_NEAR(child->frame().origin.y, before.origin.y, 1e-4);
        EXPECT_NEAR(child->frame().size.height, before.size.height, 1e-4);
    }

    // autoresizesSubviews NO: the frame stays, Qt's geometry still follows the flip.
    NSView parent(NSMakeRect(0, 0, 100, 100));
    auto* child = new NSView(before, &parent);
    child->setAutoresizingMask(NSViewHeightSizable);
    parent.setAutoresizesSubviews(false);
    parent.setFrameSize(NSSize{100, 200});
    EXPECT_TRUE(CGRectEqualToRect(child->frame(), before));
    EXPECT_EQ(QtGeometry(child), QRect(10, 140, 30, 40));
}

TEST(NSView, WindowClicksReadYUpPointsAndTheTopRowIsTheFullHeight)
{
    NSWindow window(NSMakeRect(100, 100, 120, 80));
    auto* view = new PaintedView(NSMakeRect(20, 10, 50, 40));
    window.contentView()->addSubview(view);
    EXPECT_EQ(view->window(), &window);
    EXPECT_EQ(view->geometry(), QRect(20, 30, 50, 40));

    struct Case {
        QPoint qt; // in the view's pixels
        NSPoint inView;
        NSPoint inWindow;
    };
    const Case cases[] = {
        {QPoint(0, 0), {0, 40}, {20, 50}}, // the view's top row reads its full height
        {QPoint(0, 39), {0, 1}, {20, 11}}, // its bottom row reads 1
        {QPoint(49, 20), {49, 20}, {69, 30}},
    };
    for (const Case& c : cases) {
        SendMouse(view, QEvent::MouseButtonPress, c.qt, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, c.qt, Qt::LeftButton, Qt::NoButton);
        ASSERT_FALSE(view->downPoints.empty());
        const NSPoint location = view->downPoints.back();
        EXPECT_EQ(location.x, c.inView.x);
        EXPECT_EQ(location.y, c.inView.y);
        EXPECT_EQ(view->convertPoint_toView(c.inView, nullptr).x, c.inWindow.x);
        EXPECT_EQ(view->convertPoint_toView(c.inView, nullptr).y, c.inWindow.y);
    }

    // A click on the top row of the window's area reads the window's full height.
    auto* content = window.contentView();
    struct TopProbe : PaintedView {
        using PaintedView::PaintedView;
        NSPoint base{-1, -1};
        void mouseDown(NSEvent* event) override { base = event->locationInWindow(); }
    };
    auto* full = new TopProbe(content->bounds());
    content->addSubview(full);
    SendMouse(full, QEvent::MouseButtonPress, QPoint(3, 0), Qt::LeftButton, Qt::LeftButton);
    SendMouse(full, QEvent::MouseButtonRelease, QPoint(3, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(full->base.x, 3);
    EXPECT_EQ(full->base.y, 80);

    // Window frames are y-up screen rects; base points convert to screen points by the origin.
    const NSRect frame = window.frame();
    EXPECT_EQ(frame.origin.x, 100);
    EXPECT_EQ(frame.origin.y, 100);
    EXPECT_EQ(window.geometry().y(), int(NSPrimaryScreenHeight()) - 100 - 80);
    EXPECT_EQ(window.convertBaseToScreen(NSPoint{3, 80}).y, 180);
}

TEST(NSView, BoundsTransformDrawingEventPointsAndSubviews)
{
    // A 100 x 100 view showing bounds (-50, -50, 200, 200): half scale, origin in the middle.
    PaintedView view(NSMakeRect(0, 0, 100, 100));
    view.setBounds(NSMakeRect(-50, -50, 200, 200));
    view.fills.push_back({NSMakeRect(0, 0, 50, 50), 1, 0, 0});
    const QImage picture = view.grab().toImage();
    picture.save("/tmp/tv/bounds-transform.png");
    // Bounds (0..50, 0..50) is pixels x 25..50, y-up 25..50, that is Qt rows 50..75.
    EXPECT_TRUE(Near(picture.pixel(30, 70), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(picture.pixel(49, 51), qRgb(255, 0, 0)));
    EXPECT_FALSE(Near(picture.pixel(30, 30), qRgb(255, 0, 0)));
    EXPECT_FALSE(Near(picture.pixel(20, 70), qRgb(255, 0, 0)));

    // An event point converts into the bounds: pixel (25, 75) from the top is bounds (0, 0).
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(25, 75), Qt::LeftButton, Qt::LeftButton);
    SendMouse(&view, QEvent::MouseButtonRelease, QPoint(25, 75), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(view.downPoints.size(), 1u);
    EXPECT_FLOAT_EQ(view.downPoints[0].x, 0);
    EXPECT_FLOAT_EQ(view.downPoints[0].y, 0);

    // Subview frames are in the bounds too.
    auto* child = new NSView(NSMakeRect(0, 0, 50, 50), &view);
    EXPECT_EQ(child->geometry(), QRect(25, 50, 25, 25));

    // Between two views the conversion goes through both transforms.
    NSView plain(NSMakeRect(0, 0, 100, 100));
    PaintedView scaled(NSMakeRect(0, 0, 100, 100), &plain);
    scaled.setBounds(NSMakeRect(0, 0, 10, 10));
    const NSPoint p = scaled.convertPoint_fromView(NSPoint{50, 20}, &plain);
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 2);
    const NSRect r = plain.convertRect_fromView(NSMakeRect(1, 1, 2, 3), &scaled);
    EXPECT_TRUE(CGRectEqualToRect(r, NSMakeRect(10, 10, 20, 30)));

    // A bounds size of 0 cannot map onto the view and is refused.
    scaled.setBounds(NSMakeRect(0, 0, 0, 10));
    EXPECT_TRUE(CGRectEqualToRect(scaled.bounds(), NSMakeRect(0, 0, 10, 10)));
    // A frame size change scales the bounds size with it.
    scaled.setFrameSize(NSSize{200, 50});
    EXPECT_TRUE(CGRectEqualToRect(scaled.bounds(), NSMakeRect(0, 0, 20, 5)));
}

TEST(NSView, DrawRectDrawsYUpAndFramesStayInside)
{
    PaintedView view(NSMakeRect(0, 0, 40, 30));
    view.fills.push_back({NSMakeRect(0, 0, 10, 10), 1, 0, 0});
    view.frameBounds = true;
    const QImage picture = view.grab().toImage();
    picture.save("/tmp/tv/drawrect.png");
    // The red square is at the bottom-left: Qt rows 20..29.
    EXPECT_TRUE(Near(picture.pixel(5, 25), qRgb(255, 0, 0)));
    EXPECT_FALSE(Near(picture.pixel(5, 5), qRgb(255, 0, 0)));
    // The frame is one pixel inside every edge, all of it visible.
    for (QPoint edge : {QPoint(20, 0), QPoint(20, 29), QPoint(0, 15), QPoint(39, 15)})
        EXPECT_TRUE(Near(picture.pixel(edge), qRgb(0, 0, 255))) << edge.x() << "," << edge.y();
    EXPECT_FALSE(Near(picture.pixel(20, 1), qRgb(0, 0, 255)));
    // The graphics state saved around the frame was restored, and no context is left current.
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
    EXPECT_GE(view.drawCount, 1);
}

TEST(NSView, NeedsDisplayIsClearedByDrawing)
{
    NSWindow window(NSMakeRect(0, 0, 50, 50));
    auto* view = new PaintedView(NSMakeRect(0, 0, 50, 50));
    window.contentView()->addSubview(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->displayIfNeeded();
    EXPECT_FALSE(view->needsDisplay());
    const int drawn = view->drawCount;
    view->displayIfNeeded();
    EXPECT_EQ(view->drawCount, drawn);
    view->setNeedsDisplay(true);
    EXPECT_TRUE(view->needsDisplay());
    view->displayIfNeeded();
    EXPECT_EQ(view->drawCount, drawn + 1);
    EXPECT_FALSE(view->needsDisplay());
    view->display();
    EXPECT_EQ(view->drawCount, drawn + 2);
}

TEST(NSView, FocusGrabsReadWhatTheViewShows)
{
    NSWindow window(NSMakeRect(0, 0, 60, 40));
    auto* view = new PaintedView(NSMakeRect(10, 5, 30, 20));
    view->fills.push_back({NSMakeRect(0, 0, 30, 20), 0, 1, 0});
    view->fills.push_back({NSMakeRect(0, 0, 5, 5), 1, 0, 0});
    window.contentView()->addSubview(view);

    ASSERT_TRUE(view->lockFocusIfCanDraw());
    EXPECT_EQ(NSView::focusView(), view);
    EXPECT_NE(NSGraphicsContext::currentContext(), nullptr);
    NSBitmapImageRep grab;
    ASSERT_TRUE(grab.initWithFocusedViewRect(view->bounds()));
    view->unlockFocus();
    EXPECT_EQ(NSView::focusView(), nullptr);
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);

    EXPECT_EQ(grab.pixelsWide(), 30);
    EXPECT_EQ(grab.pixelsHigh(), 20);
    const QImage picture = NSBitmapImageRepToQImage(grab);
    picture.save("/tmp/tv/focus-grab.png");
    // The red corner is the bottom-left: the last rows in memory.
    EXPECT_TRUE(Near(picture.pixel(1, 18), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(picture.pixel(20, 5), qRgb(0, 255, 0)));

    // A part of the view: its bottom-left 5 x 5 is all red.
    ASSERT_TRUE(view->lockFocusIfCanDraw());
    NSBitmapImageRep corner;
    ASSERT_TRUE(corner.initWithFocusedViewRect(NSMakeRect(0, 0, 5, 5)));
    NSBitmapImageRep missed;
    EXPECT_FALSE(missed.initWithFocusedViewRect(NSMakeRect(100, 100, 5, 5)));
    view->unlockFocus();
    const QImage cornerPicture = NSBitmapImageRepToQImage(corner);
    ASSERT_EQ(cornerPicture.size(), QSize(5, 5));
    EXPECT_TRUE(Near(cornerPicture.pixel(0, 0), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(cornerPicture.pixel(4, 4), qRgb(255, 0, 0)));

    // Without a lock there is nothing to read; a hidden view cannot draw.
    NSBitmapImageRep none;
    EXPECT_FALSE(none.initWithFocusedViewRect(NSMakeRect(0, 0, 5, 5)));
    view->setHidden(true);
    EXPECT_FALSE(view->canDraw());
    EXPECT_FALSE(view->lockFocusIfCanDraw());
    EXPECT_EQ(NSView::focusView(), nullptr);
}

TEST(NSView, OpaqueViewsAskQtForNoBackground)
{
    PaintedView view(NSMakeRect(0, 0, 10, 10));
    view.opaque = true;
    view.ensurePolished();
    EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));
    PaintedView clear(NSMakeRect(0, 0, 10, 10));
    clear.ensurePolished();
    EXPECT_FALSE(clear.testAttribute(Qt::WA_OpaquePaintEvent));
    clear.setToolTip(QStringLiteral("Opacity"));
    EXPECT_EQ(clear.toolTip(), QStringLiteral("Opacity"));
}

TEST(NSView, ViewsInPlainWidgetsAndMovedBetweenSuperviewsKeepTheirState)
{
    // A plain Qt parent: the view is placed against its height and keeps its bottom distance
    // when the parent grows (its mask has no flexible part).
    QWidget host;
    host.resize(100, 100);
    auto* view = new NSView(NSMakeRect(10, 20, 30, 40), &host);
    EXPECT_EQ(view->geometry(), QRect(10, 40, 30, 40));
    // Resized while hidden: the view follows when the parent is shown.
    host.resize(100, 150);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    EXPECT_TRUE(CGRectEqualToRect(view->frame(), NSMakeRect(10, 20, 30, 40)));
    EXPECT_EQ(view->geometry(), QRect(10, 90, 30, 40));
    // With a flexible height it grows instead.
    view->setAutoresizingMask(NSViewHeightSizable);
    host.resize(100, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(CGRectEqualToRect(view->frame(), NSMakeRect(10, 20, 30, 90)));
    EXPECT_EQ(view->geometry(), QRect(10, 90, 30, 90));

    // Moving views between superviews keeps whether they were hidden.
    NSWindow window(NSMakeRect(0, 0, 100, 100));
    NSView* content = window.contentView();
    auto* shown = new NSView(NSMakeRect(0, 0, 10, 10), content);
    auto* hidden = new NSView(NSMakeRect(0, 0, 10, 10), content);
    hidden->setHidden(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    auto* box = new NSView(NSMakeRect(50, 50, 40, 40), content);
    for (NSView* moved : {shown, hidden}) {
        moved->removeFromSuperview();
        EXPECT_EQ(moved->superview(), nullptr);
        box->addSubview(moved);
        EXPECT_EQ(moved->superview(), box);
        EXPECT_EQ(moved->window(), &window);
    }
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(box->subviews(), (QList<NSView*>{shown, hidden}));
    // A view taken out and never put back is its remover's to free.
    box->removeFromSuperview();
    EXPECT_EQ(box->window(), nullptr);
    EXPECT_FALSE(box->isVisible());
    delete box;
    window.close();
}
