// Windows and panels: the video-frame window's fit to frame sizes, moving and resizing borderless
// windows with real mouse events, alpha panels, the about box, the overlay that follows its
// underlay, and keys offered to a window's delegate.
#include "ControlTestSupport.h"

#include "AppKit/NSScreen.h"
#include "CocoaX/NSUIAlphaWindow.h"
#include "CocoaX/NSUITransparentWindow.h"
#include "CocoaX/NSUIVideoFrameWindow.h"
#include "CocoaX/NSWindow_MouseMoveSize.h"
#include "CocoaX/NSWindow_delegatedKeyDown.h"
#include "CocoaX/PDFSkinWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

using ControlTest::LogWatch;

namespace {

// ---- Mouse events at y-up screen points ----

void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The content view's pixel under a screen point (wherever the window is now).
QPoint LocalPoint(NSWindow& window, NSPoint screen)
{
    return window.contentView()->mapFromGlobal(NSGlobalPointFromScreen(screen).toPoint());
}

void PressAt(NSWindow& window, NSPoint screen)
{
    SendMouse(window.contentView(), QEvent::MouseButtonPress, LocalPoint(window, screen),
              Qt::LeftButton, Qt::LeftButton);
}

void DragTo(NSWindow& window, NSPoint screen)
{
    SendMouse(window.contentView(), QEvent::MouseMove, LocalPoint(window, screen), Qt::NoButton,
              Qt::LeftButton);
}

void ReleaseAt(NSWindow& window, NSPoint screen)
{
    SendMouse(window.contentView(), QEvent::MouseButtonRelease, LocalPoint(window, screen),
              Qt::LeftButton, Qt::NoButton);
}

void DragFromTo(NSWindow& window, NSPoint from, NSPoint to)
{
    PressAt(window, from);
    DragTo(window, to);
    QCoreApplication::processEvents();
    ReleaseAt(window, to);
}

struct Frame {
    CGFloat x, y, w, h;
    friend bool operator==(const Frame& a, const Frame& b)
    {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }
    friend std::ostream& operator<<(std::ostream& out, const Frame& f)
    {
        return out << "(" << f.x << ", " << f.y << ", " << f.w << ", " << f.h << ")";
    }
};

Frame F(NSRect r)
{
    return Frame{r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// A borderless window that moves from its middle and resizes from its 32 x 32 corners.
class MoveSizeWindow : public NSWindow, public category_NSWindow_MouseMoveSize {
public:
    explicit MoveSizeWindow(NSRect frame)
        : NSWindow(frame, NSBorderlessWindowMask, NSBackingStoreBuffered, false)
    {
    }
    bool freeMove = true;
    int clicks = 0;
    int moves = 0;
    void mouseDown(NSEvent* event) override
    {
        if (freeMove)
            windowMouseMoveSize_FromHitRegion(
                event, windowMouseMoveSize_MouseHitTest(event, NSSize{32, 32}));
        else
            windowMouseMoveSize_StandardBehaviour(event);
    }
    void windowMouseMoveSize_SingleClick() override { ++clicks; }
    void windowMouseMoveSize_OnDragMoved() override { ++moves; }
};

// A camera window laid out as an interface file would: a 640 x 480 video view 30 points from
// the left and 40 from the bottom of a 700 x 560 window, following the window's size.
struct CameraWindow {
    NSUIVideoFramePanel window{NSMakeRect(100, 20, 700, 560)};
    NSView* video = nullptr;
    CameraWindow()
    {
        video = new NSView(NSMakeRect(30, 40, 640, 480));
        video->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        window.contentView()->addSubview(video);
        window.setVideoFrameView(video);
        window.awakeFromNib();
    }
    CGFloat top() const { return window.frame().origin.y + window.frame().size.height; }
};

} // namespace

TEST(NSUIVideoFrameWindow, FitsFrameSizesFromTheRecordedLayout)
{
    struct Case {
        NSSize asked;
        bool answer;
        NSSize window;
        Frame view;
    };
    const Case cases[] = {
        // Smaller: the window keeps its size, the view is centred in the recorded area.
        {{320, 240}, true, {700, 560}, {30 + 160, 40 + 120, 320, 240}},
        // Portrait: the window grows by 0 x 160, a 640 x 640 area with 80-point side margins.
        {{480, 640}, true, {700, 720}, {30 + 80, 40, 480, 640}},
        // Larger: the window grows by 160 x 120 and the view follows it.
        {{800, 600}, true, {860, 680}, {30, 40, 800, 600}},
        // The recorded size: back to the recorded frames, NO.
        {{640, 480}, false, {700, 560}, {30, 40, 640, 480}},
        // Narrower but wider than tall: the area is as wide as the frame, so nothing is clipped.
        {{600, 500}, true, {660, 580}, {30, 40, 600, 500}},
        // Taller only.
        {{640, 600}, true, {700, 680}, {30, 40, 640, 600}},
    };
    CameraWindow camera;
    const CGFloat left = camera.window.frame().origin.x;
    const CGFloat top = camera.top();
    for (const Case& c : cases) {
        EXPECT_EQ(camera.window.resizeWindowForVideoFrameSize(c.asked), c.answer)
            << c.asked.width << "x" << c.asked.height;
        const NSRect f = camera.window.frame();
        EXPECT_EQ(f.size.width, c.window.width) << c.asked.width << "x" << c.asked.height;
        EXPECT_EQ(f.size.height, c.window.height) << c.asked.width << "x" << c.asked.height;
        EXPECT_EQ(F(camera.video->frame()), c.view) << c.asked.width << "x" << c.asked.height;
        EXPECT_FALSE(camera.video->isHidden());
        // Every fit keeps the window's top-left corner where it was.
        EXPECT_EQ(f.origin.x, left);
        EXPECT_EQ(camera.top(), top);
    }
    EXPECT_EQ(camera.window.videoWindowFrameSizeDifference().width, 60);
    EXPECT_EQ(camera.window.videoWindowFrameSizeDifference().height, 80);
}

TEST(NSUIVideoFrameWindow, KeepsAPlaceTheUserChoseButRestoresTheLayoutWhenAsked)
{
    CameraWindow camera;
    ASSERT_TRUE(camera.window.resizeWindowForVideoFrameSize(NSSize{800, 600}));
    camera.window.setFrameOrigin(NSPoint{250, 10});
    const CGFloat top = camera.top();
    ASSERT_TRUE(camera.window.resizeWindowForVideoFrameSize(NSSize{480, 640}));
    EXPECT_EQ(camera.window.frame().origin.x, 250);
    EXPECT_EQ(camera.top(), top);
    ASSERT_TRUE(camera.window.resizeWindowForVideoFrameSize(NSSize{320, 240}));
    EXPECT_EQ(camera.top(), top);

    // The explicit restore goes back to the recorded frame, position included.
    camera.window.restoreDefaultFrameSize();
    EXPECT_EQ(F(camera.window.frame()), (Frame{100, 20, 700, 560}));
}

TEST(NSUIVideoFrameWindow, ReportsAMissingViewOrRecord)
{
    LogWatch log;
    NSUIVideoFrameWindow unrecorded(NSMakeRect(0, 0, 100, 100));
    EXPECT_FALSE(unrecorded.resizeWindowForVideoFrameSize(NSSize{50, 50}));
    EXPECT_TRUE(log.contains(" code : vSelf.mDefaultRecorded"));
    EXPECT_EQ(F(unrecorded.frame()), (Frame{0, 0, 100, 100}));

    NSUIVideoFrameWindow viewless(NSMakeRect(0, 0, 100, 100));
    viewless.awakeFromNib();
    EXPECT_TRUE(log.contains(" code : videoFrameView"));
    EXPECT_TRUE(log.contains(" code : [self videoFrameView]"));
    // The window frame alone was recorded: a fit still sizes the window.
    EXPECT_TRUE(viewless.resizeWindowForVideoFrameSize(NSSize{120, 100}));
    EXPECT_EQ(viewless.frame().size.width, 100 + 120);
}

TEST(NSWindowMouseMoveSize, HitTestsTheContentViewsCorners)
{
    MoveSizeWindow window(NSMakeRect(0, 0, 200, 100));
    struct Case {
        NSPoint base;
        NSWindow_HitTest hit;
    };
    const Case cases[] = {
        {{0, 99}, kNSWindowHitTopLeft},      {{31, 68}, kNSWindowHitTopLeft},
        {{199, 99}, kNSWindowHitTopRight},   {{168, 70}, kNSWindowHitTopRight},
        {{0, 0}, kNSWindowHitBottomLeft},    {{31, 31}, kNSWindowHitBottomLeft},
        {{199, 0}, kNSWindowHitBottomRight}, {{168, 31}, kNSWindowHitBottomRight},
        {{32, 50}, kNSWindowHitNone},        {{100, 32}, kNSWindowHitNone},
        {{167, 0}, kNSWindowHitNone},
    };
    for (const Case& c : cases) {
        auto event = NSEvent::mouseEvent(NSLeftMouseDown, c.base, c.base, 0, 1, &window);
        EXPECT_EQ(window.windowMouseMoveSize_MouseHitTest(event.get(), NSSize{32, 32}), c.hit)
            << c.base.x << "," << c.base.y;
    }
}

TEST(NSWindowMouseMoveSize, CornersResizeUnderTheMouseWithinTheSizeLimits)
{
    struct Case {
        const char* what;
        NSPoint grab; // offset from the window's origin
        NSPoint by;
        Frame result;
    };
    // A 400 x 300 window at (100, 100), limits 300..500 wide and 200..400 tall.
    const Case cases[] = {
        {"bottom-right, free", {395, 5}, {50, -40}, {100, 60, 450, 340}},
        {"top-left, free", {5, 295}, {-30, 20}, {70, 100, 430, 320}},
        {"top-right, free", {395, 295}, {20, -30}, {100, 100, 420, 270}},
        {"bottom-left, free", {5, 5}, {40, 10}, {140, 110, 360, 290}},
        // Past the maximum width by 20: the window slides 20 to the right instead.
        {"bottom-right, max width", {395, 5}, {120, 0}, {120, 100, 500, 300}},
        // Past the minimum height from the top: the window slides down.
        {"top-left, min height", {5, 295}, {0, -150}, {100, 50, 400, 200}},
    };
    for (const Case& c : cases) {
        MoveSizeWindow window(NSMakeRect(100, 100, 400, 300));
        window.setMinSize(NSSize{300, 200});
        window.setMaxSize(NSSize{500, 400});
        window.show();
        const NSPoint from{100 + c.grab.x, 100 + c.grab.y};
        DragFromTo(window, from, NSPoint{from.x + c.by.x, from.y + c.by.y});
        EXPECT_EQ(F(window.frame()), c.result) << c.what;
        EXPECT_EQ(window.clicks, 0) << c.what;
        EXPECT_EQ(window.mouseMoveSizeRecord().mode, kNSWindowMoveSizeIdle) << c.what;
    }

    // The example of a maximum width of 500: from 490 by 30 to the right, 500 wide, the left
    // edge 20 further right.
    MoveSizeWindow window(NSMakeRect(100, 100, 490, 300));
    window.setMaxSize(NSSize{500, 1000});
    window.show();
    DragFromTo(window, NSPoint{580, 110}, NSPoint{610, 110});
    EXPECT_EQ(F(window.frame()), (Frame{120, 100, 500, 300}));
}

TEST(NSWindowMouseMoveSize, MovesKeepTheGrabPointAndStopAtTheTopOfTheScreenUnlessFree)
{
    const NSRect screen = NSScreen::mainScreen()->frame();
    const CGFloat top = screen.origin.y + screen.size.height;
    for (const bool free : {false, true}) {
        MoveSizeWindow window(NSMakeRect(100, 100, 200, 100));
        window.freeMove = free;
        window.show();
        PressAt(window, NSPoint{200, 150});
        DragTo(window, NSPoint{230, 170});
        EXPECT_EQ(F(window.frame()), (Frame{130, 120, 200, 100})) << free;
        // Up past the top of the screen.
        DragTo(window, NSPoint{230, top + 50});
        QCoreApplication::processEvents();
        ReleaseAt(window, NSPoint{230, top + 50});
        const NSRect f = window.frame();
        if (free)
            EXPECT_EQ(f.origin.y, top); // the grab point is 50 above the origin
        else
            EXPECT_EQ(f.origin.y + f.size.height, top);
        EXPECT_EQ(f.origin.x, 130) << free;
        EXPECT_EQ(window.moves, 3) << free; // two drags and the release
        EXPECT_EQ(window.clicks, 0) << free;
    }

    // Without free move the standard behaviour resizes from the bottom-right corner only.
    MoveSizeWindow window(NSMakeRect(100, 100, 200, 100));
    window.freeMove = false;
    window.show();
    DragFromTo(window, NSPoint{105, 195}, NSPoint{95, 205}); // top-left corner: a move
    EXPECT_EQ(F(window.frame()), (Frame{90, 110, 200, 100}));
    DragFromTo(window, NSPoint{285, 115}, NSPoint{305, 105}); // bottom-right: a resize
    EXPECT_EQ(F(window.frame()), (Frame{90, 100, 220, 110}));
}

TEST(NSAlphaPanels, AreBorderlessClearAndDraggedFromAnywhere)
{
    NSAlphaPanelWithShadow withShadow(NSMakeRect(100, 100, 200, 100), NSTitledWindowMask,
                                      NSBackingStoreRetained, true);
    NSAlphaPanelWithoutShadow withoutShadow(NSMakeRect(100, 100, 200, 100));
    NSAlphaWindowWithShadow window(NSMakeRect(0, 0, 10, 10), NSTitledWindowMask);
    NSAlphaWindowWithoutShadow plain(NSMakeRect(0, 0, 10, 10));
    struct Case {
        NSWindow* window;
        bool shadow;
    };
    for (const Case& c : {Case{&withShadow, true}, Case{&withoutShadow, false}, Case{&window, true},
                          Case{&plain, false}}) {
        EXPECT_EQ(c.window->styleMask(), NSBorderlessWindowMask);
        EXPECT_EQ(c.window->hasShadow(), c.shadow);
        EXPECT_EQ(c.window->backgroundColor().alphaComponent(), 0);
        EXPECT_FALSE(c.window->isOpaque());
        EXPECT_EQ(c.window->alphaValue(), 1);
        EXPECT_EQ(c.window->level(), NSNormalWindowLevel);
    }
    EXPECT_TRUE(withShadow.acceptsFirstMouse(nullptr));

    // A drag from a corner moves the panel; it is never resized by the mouse.
    for (NSPanel* panel :
         {static_cast<NSPanel*>(&withShadow), static_cast<NSPanel*>(&withoutShadow)}) {
        panel->show();
        DragFromTo(*panel, NSPoint{295, 105}, NSPoint{345, 85});
        EXPECT_EQ(F(panel->frame()), (Frame{150, 80, 200, 100}));
    }
}

TEST(PDFSkinWindows, TheAboutBoxClosesOnAClickThatDoesNotMoveIt)
{
    PDFSkinAboutBox about(NSMakeRect(100, 100, 200, 150));
    PDFSkinWindow skin(NSMakeRect(100, 100, 200, 150));
    EXPECT_TRUE(about.canBecomeKeyWindow());
    for (PDFSkinWindow* window : {static_cast<PDFSkinWindow*>(&about), &skin}) {
        window->show();
        // A drag moves the window and closes nothing.
        DragFromTo(*window, NSPoint{150, 200}, NSPoint{160, 190});
        EXPECT_EQ(F(window->frame()), (Frame{110, 90, 200, 150}));
        EXPECT_TRUE(window->isVisible());
        // A click without movement.
        PressAt(*window, NSPoint{200, 200});
        ReleaseAt(*window, NSPoint{200, 200});
    }
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(skin.isVisible());
}

TEST(PDFSkinWindows, TheSkinIsThePictureNamedByTheTitle)
{
    PDFSkinAboutBox about(NSMakeRect(100, 100, 300, 200));
    auto* view = new PDFSkinAboutBoxView(NSMakeRect(0, 0, 300, 200));
    about.setContentView(view);
    EXPECT_EQ(view->skinImage(), nullptr);
    EXPECT_TRUE(view->acceptsFirstMouse(nullptr));

    about.setTitle("About");
    EXPECT_FALSE(view->setResourceImageFromWindowTitle());
    about.setTitle("AboutTessamo.pdf");
    view->awakeFromNib();
    ASSERT_NE(view->skinImage(), nullptr);
    EXPECT_FALSE(view->setResourceImage("NoSuchSkin.pdf"));
    EXPECT_EQ(view->skinImage(), nullptr);
    ASSERT_TRUE(view->setResourceImage("AboutTessamo.pdf"));

    // The picture is drawn at the origin; what it leaves is clear.
    const QImage grab = ControlTest::GrabAndSave(*view, "about-box");
    const NSSize size = view->skinImage()->size();
    ASSERT_GT(size.width, 0);
    int painted = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            painted += qAlpha(grab.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(painted, 0);
}

namespace {

class Underlay : public NSWindow {
public:
    using NSWindow::NSWindow;
};

} // namespace

TEST(NSUITransparentWindow, FollowsItsUnderlayAndOutlivesIt)
{
    LogWatch log;
    auto underlay = std::make_unique<Underlay>(NSMakeRect(100, 100, 640, 480));
    NSUITransparentWindow overlay(NSMakeRect(0, 0, 10, 10), NSTitledWindowMask);
    EXPECT_EQ(overlay.level(), NSStatusWindowLevel);
    EXPECT_FALSE(overlay.hasShadow());
    EXPECT_TRUE(overlay.canBecomeKeyWindow());
    overlay.setUnderlayWindow(underlay.get());
    overlay.syncUnderlayWindowSizePosition(nullptr);
    EXPECT_EQ(F(overlay.frame()), (Frame{100, 100, 640, 480}));

    underlay->setFrameOrigin(NSPoint{150, 80});
    EXPECT_EQ(F(overlay.frame()), (Frame{150, 80, 640, 480}));
    underlay->setFrame_display(NSMakeRect(150, 80, 800, 600), true);
    EXPECT_EQ(F(overlay.frame()), (Frame{150, 80, 800, 600}));
    // Moves by the window manager or the user too.
    underlay->show();
    underlay->move(underlay->x() + 10, underlay->y());
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay.frame().origin.x, 160);

    // Another underlay: the first one is no longer followed.
    Underlay second(NSMakeRect(0, 0, 320, 240));
    overlay.setUnderlayWindowObject(&second);
    underlay->setFrameOrigin(NSPoint{0, 0});
    EXPECT_EQ(overlay.frame().origin.x, 160);
    overlay.setUnderlayWindowObject(underlay.get());

    // Not a window: reported, the underlay kept.
    QObject notAWindow;
    overlay.setUnderlayWindowObject(&notAWindow);
    EXPECT_TRUE(log.contains(" code : [sender isKindOfClass:[NSWindow class]]"));
    EXPECT_EQ(overlay.underlayWindow(), underlay.get());

    // The underlay dies: the overlay stays where it is and reports the missing underlay.
    underlay.reset();
    EXPECT_EQ(overlay.underlayWindow(), nullptr);
    overlay.syncronizeWindowPositions();
    EXPECT_TRUE(log.contains(" code : mUnderlayWindow"));
}

TEST(NSUITransparentWindow, ADestroyedOverlayIsNeverCalled)
{
    Underlay underlay(NSMakeRect(100, 100, 640, 480));
    auto overlay = std::make_unique<NSUITransparentWindow>(NSMakeRect(0, 0, 10, 10));
    overlay->setUnderlayWindow(&underlay);
    overlay->awakeFromNib(); // binding again does not double the registrations
    overlay.reset();
    // Under the address sanitizer a call into the dead overlay would be caught here.
    underlay.setFrame_display(NSMakeRect(0, 0, 320, 240), true);
    underlay.setFrameOrigin(NSPoint{10, 10});
    SUCCEED();
}

TEST(NSUITransparentWindow, ShowsAndHidesItsViewAtNearlyFullOpacity)
{
    NSUITransparentWindow overlay(NSMakeRect(0, 0, 100, 100));
    auto* view = new NSUITransparentWindowView(NSMakeRect(0, 0, 100, 100));
    overlay.setContentView(view);
    overlay.setOverlayView(view);
    overlay.hideOverlayView(nullptr);
    EXPECT_TRUE(view->isHidden());
    EXPECT_FLOAT_EQ(float(overlay.alphaValue()), 0.99f);
    overlay.smoothHideWindow(nullptr);
    EXPECT_FLOAT_EQ(float(overlay.alphaValue()), 0.1f);
    view->ensureOverlayVisible(nullptr);
    EXPECT_FALSE(view->isHidden());
    EXPECT_FLOAT_EQ(float(overlay.alphaValue()), 0.99f);
    view->ensureOverlayHidden(nullptr);
    EXPECT_TRUE(view->isHidden());
    overlay.showOverlayView(nullptr);
    EXPECT_FALSE(view->isHidden());
}

namespace {

class KeyDelegate : public QObject {
    Q_OBJECT
public:
    QStringList asked;
    Q_INVOKABLE bool delegatedKeyDown(NSEvent* event)
    {
        asked << event->characters();
        return event->characters() == "\r";
    }
};

// A window that offers its keys to its delegate, as the camera window does.
class KeyWindow : public NSWindow {
public:
    using NSWindow::NSWindow;
    QList<bool> answers;
    void keyDown(NSEvent* event) override { answers << delegatedKeyDown(this, event); }
};

// The end of the responder chain: records what reaches it.
class ChainEnd : public QObject, public NSResponder {
public:
    QObject* responderObject() override { return this; }
    QStringList keys;
    void keyDown(NSEvent* event) override { keys << event->characters(); }
};

void TypeKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

TEST(NSWindowDelegatedKeyDown, TheDelegateIsAskedFirstAndTheRestGoesUpTheChain)
{
    LogWatch log;
    KeyWindow window(NSMakeRect(0, 0, 100, 100));
    ChainEnd end;
    window.setNextResponder(&end);
    KeyDelegate delegate;
    window.setDelegate(&delegate);

    TypeKey(&window, Qt::Key_Return, "\r");
    TypeKey(&window, Qt::Key_A, "a");
    EXPECT_EQ(delegate.asked, (QStringList{"\r", "a"}));
    EXPECT_EQ(window.answers, (QList<bool>{true, false}));
    EXPECT_EQ(end.keys, QStringList{"a"});
    EXPECT_FALSE(log.contains("delegatedKeyDown"));

    // Without a delegate every key goes up the chain, and the window reports that once.
    window.setDelegate(nullptr);
    TypeKey(&window, Qt::Key_B, "b");
    TypeKey(&window, Qt::Key_C, "c");
    EXPECT_EQ(end.keys, (QStringList{"a", "b", "c"}));
    const std::string text = log.text();
    const std::string report =
        " code : [delegateObject respondsToSelector:@selector(delegatedKeyDown:)]";
    const auto first = text.find(report);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(report, first + 1), std::string::npos);
}

#include "WindowsPanelsTest.moc"
