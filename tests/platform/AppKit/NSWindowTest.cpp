// Windows, panels and screens: y-up frames, the move and resize notifications from every kind
// of frame change, child windows that follow, levels that survive Qt's hiding on a flag change,
// clear backgrounds and opacity.
#include "AppKit/NSNotificationCenter.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records the window notifications of one window as "move x,y" and "size w,h" (of every window
// when made with nil).
class FrameWatcher : public QObject {
    Q_OBJECT
public:
    // The window is both the filter handed to the center and the source of the frames the handlers
    // print. With null the handlers have no frame to read and log the sender's class instead.
    explicit FrameWatcher(NSWindow* window) : mWindow(window)
    {
        auto* center = NSNotificationCenter::defaultCenter();
        center->addObserver(this, SEL("windowDidMove:"), NSWindowDidMoveNotification, window);
        center->addObserver(this, SEL("windowDidResize:"), NSWindowDidResizeNotification, window);
    }
    // Unregisters before the object goes, so the center is not left with a pointer to a destroyed
    // observer.
    ~FrameWatcher() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }

    // Entries stay in the order heard, so comparing the whole list checks order and count as well
    // as values.
    QStringList heard;

    // Found by name through the meta-object, so a rename must also change the SEL string in the
    // constructor.
    Q_INVOKABLE void windowDidMove(NSNotification* note)
    {
        if (mWindow == nullptr) {
            heard << QStringLiteral("move of %1").arg(note->object()->metaObject()->className());
            return;
        }
        // Reads the window, not the notification, so the entry is right only if the new frame is
        // already in place when the notification is posted.
        const NSRect f = mWindow->frame();
        heard << QStringLiteral("move %1,%2").arg(f.origin.x).arg(f.origin.y);
    }
    Q_INVOKABLE void windowDidResize(NSNotification* note)
    {
        if (mWindow == nullptr) {
            heard << QStringLiteral("size of %1").arg(note->object()->metaObject()->className());
            return;
        }
        const NSRect f = mWindow->frame();
        heard << QStringLiteral("size %1,%2").arg(f.size.width).arg(f.size.height);
    }

private:
    NSWindow* mWindow;
};

// Takes the full screen height, not the available area, because y-up frames are measured from the
// very bottom of the primary screen.
CGFloat ScreenHeight()
{
    return CGFloat(QGuiApplication::primaryScreen()->geometry().height());
}

} // namespace

TEST(NSWindow, FrameIsYUpFromTheBottomOfThePrimaryScreen)
{
    // The top edge is 50 + 150 = 200, so on a screen 1080 high Qt's y would be 880.
    NSWindow window(NSMakeRect(100, 50, 200, 150), NSBorderlessWindowMask, NSBackingStoreBuffered,
                    false);
    // Qt's top is the screen height minus the frame's top edge.
    EXPECT_EQ(window.geometry(), QRect(100, int(ScreenHeight()) - 200, 200, 150));
    EXPECT_EQ(window.frame().origin.y, 50);
    EXPECT_EQ(window.contentView()->frame().size.width, 200);
    // Base points add the frame's origin: 20 + 50 = 70.
    EXPECT_EQ(window.convertBaseToScreen(NSPoint{10, 20}).y, 70);
    EXPECT_EQ(window.styleMask(), NSBorderlessWindowMask);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    NSWindow titled(NSMakeRect(0, 0, 10, 10));
    EXPECT_NE(titled.styleMask(), NSBorderlessWindowMask);
    EXPECT_FALSE(titled.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(NSWindow, PostsMoveAndResizeForEachKindOfChange)
{
    // Making a window is not a change: an observer of every window hears nothing.
    FrameWatcher anyWindow(nullptr);
    // Made after anyWindow has registered, so a notification posted during construction would be
    // heard.
    NSWindow window(NSMakeRect(10, 10, 100, 80));
    EXPECT_TRUE(anyWindow.heard.isEmpty());
    FrameWatcher watch(&window);

    // Hidden: posted at once, not when the window is shown.
    window.setFrameOrigin(NSPoint{20, 30});
    // The origin stays at 20,30, so only a size entry is expected, and a single one although
    // animation is asked for.
    window.setFrame_display_animate(NSMakeRect(20, 30, 120, 80), true, true);
    // Origin and size both change here, and the move must be posted before the resize.
    window.setFrame_display(NSMakeRect(40, 50, 60, 70), false);
    EXPECT_EQ(watch.heard, (QStringList{"move 20,30", "size 120,80", "move 40,50", "size 60,70"}));
    // Emptied so that showing the window, with its queued events processed, can be seen to add
    // nothing.
    watch.heard.clear();
    window.show();
    QCoreApplication::processEvents();
    window.setFrame_display(NSMakeRect(40, 50, 60, 70), true); // no change: nothing
    EXPECT_TRUE(watch.heard.isEmpty());

    // A change made by Qt (the window manager, the user) is posted too.
    window.move(window.x() + 5, window.y());
    // Qt keeps the top-left corner on a resize. The height stays 70, so the y-up origin stays 50
    // and no second move is posted; a height of 80 would lower the bottom edge to 40.
    window.resize(90, 70);
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.heard, (QStringList{"move 45,50", "size 90,70"}));
}

TEST(NSWindow, ChildWindowsFollowTheirParentUntilRemovedOrGone)
{
    NSWindow parent(NSMakeRect(100, 100, 200, 200));
    NSWindow child(NSMakeRect(120, 110, 50, 50));
    // On the heap so that it can be destroyed while the parent still lists it.
    auto* shortLived = new NSWindow(NSMakeRect(0, 0, 10, 10));
    parent.addChildWindow_ordered(&child, NSWindowAbove);
    parent.addChildWindow_ordered(&child, NSWindowAbove); // once only
    parent.addChildWindow_ordered(shortLived, NSWindowAbove);
    parent.addChildWindow_ordered(&parent, NSWindowAbove); // never its own child
    EXPECT_EQ(child.parentWindow(), &parent);
    // Four calls leave two entries, child and shortLived: the repeat and the parent itself are not
    // added.
    EXPECT_EQ(parent.childWindows().size(), 2);
    delete shortLived;
    // A destroyed child must leave the list, or the parent would move a dangling pointer on its
    // next change.
    EXPECT_EQ(parent.childWindows(), QList<NSWindow*>{&child});

    parent.setFrameOrigin(NSPoint{130, 90});
    // The child moves by the parent's offset, not to its origin: (130 - 100, 90 - 100) is (30,
    // -10), which takes (120, 110) to (150, 100).
    EXPECT_EQ(child.frame().origin.x, 150);
    EXPECT_EQ(child.frame().origin.y, 100);
    // A resize alone does not move the children.
    parent.setFrame_display(NSMakeRect(130, 90, 300, 300), true);
    // Growing upwards by 100 changes the parent's y in Qt but not its y-up origin, so following
    // has to go by the latter.
    EXPECT_EQ(child.frame().origin.x, 150);

    // Must clear both sides of the link: the child's parentWindow, and the entry that would shift
    // it by (-130, -90) in the move below.
    parent.removeChildWindow(&child);
    EXPECT_EQ(child.parentWindow(), nullptr);
    parent.setFrameOrigin(NSPoint{0, 0});
    EXPECT_EQ(child.frame().origin.x, 150);
}

TEST(NSWindow, LevelsBackgroundAlphaAndShadow)
{
    NSWindow window(NSMakeRect(10, 10, 50, 50), NSBorderlessWindowMask, NSBackingStoreBuffered,
                    false);
    window.show();
    // A higher level floats; the window stays shown although Qt hides it on a flag change.
    window.setLevel(CGWindowLevelForKey(kCGStatusWindowLevelKey));
    EXPECT_EQ(window.level(), NSStatusWindowLevel);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    window.setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    // Changing the level may touch only the stays-on-top hint; the other window flags have to
    // survive both changes.
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    struct LevelCase {
        CGWindowLevelKey key;
        NSWindowLevel level;
    };
    // Key 99 stands for one without a level of its own, which reads as the normal level.
    for (const LevelCase& c : {LevelCase{kCGNormalWindowLevelKey, NSNormalWindowLevel},
                               LevelCase{kCGFloatingWindowLevelKey, NSFloatingWindowLevel},
                               LevelCase{kCGStatusWindowLevelKey, NSStatusWindowLevel},
                               LevelCase{99, NSNormalWindowLevel}})
        EXPECT_EQ(CGWindowLevelForKey(c.key), c.level) << c.key;

    window.setBackgroundColor(NSColor::clearColor());
    window.setOpaque(false);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.backgroundColor().alphaComponent(), 0);
    EXPECT_TRUE(window.isVisible());
    // The window is still set non-opaque here, so an opaque colour alone is enough to end the
    // translucency.
    window.setBackgroundColor(NSColor::redColor());
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.backgroundColor().redComponent(), 1);

    // Values are clamped to 0..1. NaN needs its own care, since it fails every ordered comparison
    // and can slip through a plain clamp; it is expected to become 0.
    for (const auto& [asked, kept] : {std::pair<CGFloat, CGFloat>{0.5f, 0.5f},
                                      {2, 1},
                                      {-1, 0},
                                      {std::numeric_limits<CGFloat>::quiet_NaN(), 0}}) {
        window.setAlphaValue(asked);
        EXPECT_EQ(window.alphaValue(), kept);
    }
    EXPECT_TRUE(window.hasShadow());
    window.setHasShadow(false);
    EXPECT_FALSE(window.hasShadow());
}

TEST(NSWindow, OnlyWindowsWithATitleBarBecomeKeyByDefault)
{
    NSWindow borderless(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask, NSBackingStoreBuffered,
                        false);
    NSWindow titled(NSMakeRect(0, 0, 10, 10), NSTitledWindowMask, NSBackingStoreBuffered, false);
    EXPECT_FALSE(borderless.canBecomeKeyWindow());
    EXPECT_TRUE(titled.canBecomeKeyWindow());
    // Being unable to become key does not stop the window from being ordered in and shown.
    borderless.makeKeyAndOrderFront(nullptr);
    EXPECT_TRUE(borderless.isVisible());
    borderless.orderOut(nullptr);
    EXPECT_FALSE(borderless.isVisible());

    NSWindow limits(NSMakeRect(0, 0, 10, 10));
    limits.setMinSize(NSSize{20, 30});
    limits.setMaxSize(NSSize{200, 300});
    EXPECT_EQ(limits.minSize().height, 30);
    EXPECT_EQ(limits.maxSize().width, 200);
    // setFrame: is not bounded by them.
    limits.setFrame_display(NSMakeRect(0, 0, 5, 5), false);
    // A width of 5 is kept although the minimum is 20. QWidget's own minimum size would clamp it,
    // so the limits cannot simply be passed on to that.
    EXPECT_EQ(limits.frame().size.width, 5);
}

TEST(NSPanel, UtilityPanelsFloat)
{
    NSPanel utility(NSMakeRect(0, 0, 10, 10), NSUtilityWindowMask | NSTitledWindowMask,
                    NSBackingStoreBuffered, false);
    EXPECT_TRUE(utility.isFloatingPanel());
    // The utility bit in the style mask is enough to set the floating level at construction, with
    // no call to setFloatingPanel.
    EXPECT_EQ(utility.level(), NSFloatingWindowLevel);
    NSPanel plain(NSMakeRect(0, 0, 10, 10));
    EXPECT_FALSE(plain.isFloatingPanel());
    plain.setFloatingPanel(true);
    EXPECT_TRUE(plain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(NSScreen, FramesAreYUpAndTheVisibleFrameLiesInside)
{
    NSScreen* main = NSScreen::mainScreen();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(NSScreen::screens().front(), main);
    const NSRect frame = main->frame();
    const QRect qt = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(frame.origin.x, qt.x());
    // The primary screen's bottom edge is the zero of y-up coordinates, whatever its height.
    EXPECT_EQ(frame.origin.y, 0);
    EXPECT_EQ(frame.size.width, qt.width());
    EXPECT_EQ(frame.size.height, qt.height());
    const NSRect visible = main->visibleFrame();
    // The bounds are inclusive because the visible frame equals the whole frame when nothing
    // reserves space on the screen.
    EXPECT_GE(visible.origin.y, frame.origin.y);
    EXPECT_LE(visible.origin.y + visible.size.height, frame.origin.y + frame.size.height);

    // Rects convert both ways.
    const NSRect r = NSMakeRect(10, 20, 30, 40);
    // The rect's top edge is 20 + 40 = 60, so Qt's y is the height minus 60. Going back, height -
    // (height - 60) - 40 gives 20 again.
    EXPECT_EQ(NSGlobalRectFromScreen(r), QRect(10, qt.height() - 60, 30, 40));
    EXPECT_EQ(NSScreenRectFromGlobal(NSGlobalRectFromScreen(r)).origin.y, 20);

    NSWindow window(NSMakeRect(10, 10, 50, 50));
    EXPECT_EQ(window.screen(), main);
}

#include "NSWindowTest.moc"
