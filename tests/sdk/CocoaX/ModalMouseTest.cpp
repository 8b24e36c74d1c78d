// Modal mouse tracking and mouse capture, driven by real mouse events: the order of the
// callbacks for plain and Shift drags, the points they see, and captures that cannot start.
#include "CocoaX/NSView_ModalMouse.h"
#include "CocoaX/protocol_MouseCapture.h"

#include "AppKit/NSWindow.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

void Press(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m);
}
void Drag(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, m);
}
void Release(QWidget* w, QPoint p)
{
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}
// One pass of the event loop: the tracking's idle moment.
void Settle()
{
    QCoreApplication::processEvents();
}

// A dial-like view: starts modal tracking on mouse-down and records every callback.
class TrackingView : public NSView, public NSView_ModalMouse {
public:
    using NSView::NSView;
    std::vector<std::string> calls;
    std::vector<NSPoint> points;
    std::vector<NSPoint> lastPoints;
    NSView* redisplay = nullptr;
    int ownDrags = 0;

    void mouseDown(NSEvent* event) override
    {
        NSViewModalMouse m;
        m.view = redisplay;
        mouseDown_withEvent(&m, event);
    }
    void mouseDragged(NSEvent*) override { ++ownDrags; }
    void mouseUp(NSEvent*) override { ++ownDrags; }

    void note(const char* call, NSViewModalMouse* m)
    {
        calls.push_back(call);
        points.push_back(m->current);
        lastPoints.push_back(m->last);
    }
    void modalMouseBegin(NSViewModalMouse* m) override { note("begin", m); }
    void modalMouseMove(NSViewModalMouse* m) override
    {
        note("move", m);
        NSView_ModalMouse::modalMouseMove(m);
    }
    void modalMouseIdle(NSViewModalMouse* m) override
    {
        note("idle", m);
        NSView_ModalMouse::modalMouseIdle(m);
    }
    void modalMouseUp(NSViewModalMouse* m) override { note("up", m); }
    void modalMouseEnd(NSViewModalMouse* m) override { note("end", m); }
};

using Calls = std::vector<std::string>;

// A window that captures the mouse on mouse-down, as the window mover does.
class CapturingWindow : public NSWindow, public protocol_MouseCapture {
public:
    using NSWindow::NSWindow;
    std::vector<std::string> calls;
    std::vector<NSPoint> points;
    std::vector<bool> idleFlags;

    void mouseDown(NSEvent* event) override
    {
        self_MouseCapture capture;
        protocol_MouseCaptureEventLoop(self_MouseCapture_Construct(&capture, event));
    }
    void note(const char* call, self_MouseCapture* c)
    {
        calls.push_back(call);
        points.push_back(c->current);
        idleFlags.push_back(c->idle);
    }
    void mouseCaptureBegin(self_MouseCapture* c) override { note("begin", c); }
    void mouseCaptureMove(self_MouseCapture* c) override { note("move", c); }
    void mouseCaptureIdle(self_MouseCapture* c) override { note("idle", c); }
    void mouseCaptureUp(self_MouseCapture* c) override { note("up", c); }
    void mouseCaptureEnd(self_MouseCapture* c) override { note("end", c); }
};

class CapturingView : public NSView, public protocol_MouseCapture {
public:
    using NSView::NSView;
    std::vector<std::string> calls;
    std::vector<NSPoint> points;
    void mouseDown(NSEvent* event) override
    {
        self_MouseCapture capture;
        protocol_MouseCaptureEventLoop(self_MouseCapture_Construct(&capture, event));
    }
    void mouseCaptureBegin(self_MouseCapture* c) override
    {
        calls.push_back("begin");
        points.push_back(c->current);
    }
    void mouseCaptureMove(self_MouseCapture* c) override
    {
        calls.push_back("move");
        points.push_back(c->current);
    }
    void mouseCaptureIdle(self_MouseCapture*) override { calls.push_back("idle"); }
    void mouseCaptureUp(self_MouseCapture*) override { calls.push_back("up"); }
    void mouseCaptureEnd(self_MouseCapture*) override { calls.push_back("end"); }
};

} // namespace

TEST(ModalMouse, APlainDragReportsOneMovePerMouseEvent)
{
    TrackingView view(NSMakeRect(0, 0, 100, 100));
    Press(&view, QPoint(10, 90));
    EXPECT_TRUE(view.isModalMouseTracking());
    // Three drags in one batch, then the idle moment, then the release.
    Drag(&view, QPoint(20, 80));
    Drag(&view, QPoint(30, 70));
    Drag(&view, QPoint(40, 60));
    Settle();
    Release(&view, QPoint(50, 50));
    EXPECT_FALSE(view.isModalMouseTracking());
    EXPECT_EQ(view.calls, (Calls{"begin", "move", "move", "move", "idle", "move", "up", "end"}));
    // Points are y-up in the view: the press at Qt (10, 90) is (10, 10).
    ASSERT_EQ(view.points.size(), 8u);
    EXPECT_EQ(view.points[0].x, 10);
    EXPECT_EQ(view.points[0].y, 10);
    EXPECT_EQ(view.points[3].y, 40);
    EXPECT_EQ(view.points[5].x, 50);
    EXPECT_EQ(view.points[5].y, 50);
    // The view's own drag and up methods heard nothing: the tracking took the events.
    EXPECT_EQ(view.ownDrags, 0);
    // After the end the view takes its events again.
    Drag(&view, QPoint(1, 1));
    EXPECT_EQ(view.ownDrags, 1);
}

TEST(ModalMouse, AShiftDragReportsBeginIdleUpEndAndNeverAMove)
{
    TrackingView view(NSMakeRect(0, 0, 100, 100));
    NSView other(NSMakeRect(0, 0, 10, 10));
    view.redisplay = &other;
    other.setNeedsDisplay(false);
    Press(&view, QPoint(10, 90), Qt::ShiftModifier);
    Drag(&view, QPoint(20, 90), Qt::ShiftModifier);
    Settle();
    Drag(&view, QPoint(30, 90)); // Shift let go: the drag stays deferred
    Drag(&view, QPoint(35, 90));
    Settle();
    EXPECT_TRUE(other.needsDisplay()); // the idle marks the record's view
    other.setNeedsDisplay(false);
    Release(&view, QPoint(40, 90));
    EXPECT_EQ(view.calls, (Calls{"begin", "idle", "idle", "up", "end"}));
    // At each idle the last settled point is the current point.
    EXPECT_EQ(view.points[1].x, 20);
    EXPECT_EQ(view.lastPoints[1].x, 20);
    EXPECT_EQ(view.points[2].x, 35);
    EXPECT_EQ(view.lastPoints[2].x, 35);
    // The release updates the current point; leaving deferred mode marks the record's view.
    EXPECT_EQ(view.points[3].x, 40);
    EXPECT_EQ(view.lastPoints[3].x, 35);
    EXPECT_TRUE(other.needsDisplay());
}

TEST(ModalMouse, WindowCapturePointsAreYUpScreenPoints)
{
    CapturingWindow window(NSMakeRect(100, 100, 200, 150));
    QWidget* content = window.contentView();
    // The content view passes its mouse-down up to the window.
    Press(content, QPoint(50, 100)); // base (50, 50): screen (150, 150)
    Drag(content, QPoint(50, 80));   // up 20 pixels: y 170
    Drag(content, QPoint(60, 60));   // y 190
    Settle();
    Release(content, QPoint(60, 60));
    EXPECT_EQ(window.calls, (Calls{"begin", "move", "move", "idle", "move", "up", "end"}));
    ASSERT_EQ(window.points.size(), 7u);
    EXPECT_EQ(window.points[0].x, 150);
    EXPECT_EQ(window.points[0].y, 150);
    EXPECT_EQ(window.points[1].y, 170);
    EXPECT_EQ(window.points[2].x, 160);
    EXPECT_EQ(window.points[2].y, 190);
    // The idle flag is set only during the idle call of a capture that is not deferred.
    EXPECT_EQ(window.idleFlags,
              (std::vector<bool>{false, false, false, true, false, false, false}));

    // Moving the window between events (as the window mover does) does not shift the points.
    window.calls.clear();
    window.points.clear();
    Press(content, QPoint(50, 100));
    window.setFrameOrigin(NSPoint{300, 300});
    SendMouse(content, QEvent::MouseMove, QPoint(50, 100), Qt::NoButton, Qt::LeftButton);
    Release(content, QPoint(50, 100));
    ASSERT_EQ(window.points.size(), 5u);
    EXPECT_EQ(window.points[1].x, 350); // the same place in the moved window
    EXPECT_EQ(window.points[1].y, 350);

    // A Shift capture: begin, idle, up, end, never a move.
    window.calls.clear();
    Press(content, QPoint(10, 10), Qt::ShiftModifier);
    Drag(content, QPoint(20, 10));
    Settle();
    Release(content, QPoint(30, 10));
    EXPECT_EQ(window.calls, (Calls{"begin", "idle", "up", "end"}));
}

TEST(ModalMouse, ViewCapturesNeedAWindowAndSeeViewPoints)
{
    // No window: the capture returns at once, with no callback.
    CapturingView lonely(NSMakeRect(0, 0, 50, 50));
    Press(&lonely, QPoint(5, 5));
    Drag(&lonely, QPoint(6, 6));
    Settle();
    Release(&lonely, QPoint(6, 6));
    EXPECT_TRUE(lonely.calls.empty());
    EXPECT_FALSE(lonely.isMouseCaptureTracking());

    // In a window: points in the view's coordinates.
    NSWindow window(NSMakeRect(0, 0, 100, 100));
    auto* view = new CapturingView(NSMakeRect(20, 10, 50, 50));
    window.contentView()->addSubview(view);
    Press(view, QPoint(0, 49)); // the view's bottom-left pixel: (0, 1)
    Drag(view, QPoint(10, 39));
    Release(view, QPoint(10, 39));
    EXPECT_EQ(view->calls, (Calls{"begin", "move", "move", "up", "end"}));
    ASSERT_EQ(view->points.size(), 3u);
    EXPECT_EQ(view->points[0].x, 0);
    EXPECT_EQ(view->points[0].y, 1);
    EXPECT_EQ(view->points[1].x, 10);
    EXPECT_EQ(view->points[1].y, 11);

    // A capture record given no receiver kind: (0, 0).
    struct Plain : protocol_MouseCapture {
    } plain;
    self_MouseCapture capture;
    capture.start = NSPoint{7, 7};
    self_MouseCapture_Construct(&capture, nullptr);
    EXPECT_EQ(capture.start.x, 7); // Construct keeps the start point
    plain.protocol_MouseCaptureEventLoop(&capture);
    EXPECT_EQ(capture.start.x, 0);
    EXPECT_FALSE(plain.isMouseCaptureTracking());
    EXPECT_TRUE(import_protocol_MouseCapture());
    EXPECT_TRUE(import_NSView_ModalMouse());
}
