// The application: actions with a nil target found along the responder chain, launch after the
// first event pass, and SIGTERM / SIGINT quitting through the normal path.
#include "AppKit/NSApplication.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSNotificationCenter.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

// Every object of the chain answers its own action and the shared one, and records who ran.
QStringList* sRan = nullptr;

// The innermost responder of the chain test. The action string "focusAction:" reaches the
// Q_INVOKABLE method focusAction(QObject*), so renaming a method here means changing its string in
// the test as well.
class FocusView : public NSView {
    Q_OBJECT
public:
    using NSView::NSView;
    // The test needs the view to take first responder status, since that is where the search for a
    // nil target starts.
    bool acceptsFirstResponder() override { return true; }
    Q_INVOKABLE void focusAction(QObject*) { sRan->append("focus"); }
    Q_INVOKABLE void sharedAction(QObject*) { sRan->append("focus shared"); }
};

class OuterView : public NSView {
    Q_OBJECT
public:
    using NSView::NSView;
    Q_INVOKABLE void outerAction(QObject*) { sRan->append("outer"); }
    // Shares its name with the method of FocusView, which the test nests inside this view, so
    // "outer shared" must not be recorded while the focus view is first responder.
    Q_INVOKABLE void sharedAction(QObject*) { sRan->append("outer shared"); }
};

class ActionWindow : public NSWindow {
    Q_OBJECT
public:
    using NSWindow::NSWindow;
    Q_INVOKABLE void windowAction(QObject*) { sRan->append("window"); }
};

class WindowDelegate : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void windowDelegateAction(QObject*) { sRan->append("window delegate"); }
    // Answers the same action as AppDelegate, which lets the test see that the window's delegate
    // is asked first.
    Q_INVOKABLE void appDelegateAction(QObject*) { sRan->append("window delegate too"); }
};

class AppDelegate : public QObject {
    Q_OBJECT
public:
    int launched = 0;
    int terminated = 0;
    QObject* sender = nullptr;
    // Optional hook run inside the launch notification. It is empty by default and is tested
    // before the call, because calling an empty std::function throws.
    std::function<void()> onLaunch;
    Q_INVOKABLE void appDelegateAction(QObject* from)
    {
        sRan->append("app delegate");
        sender = from;
    }
    Q_INVOKABLE void applicationDidFinishLaunching(NSNotification* notification)
    {
        // Counted before onLaunch runs, so a quit started from the hook already sees a count of 1.
        ++launched;
        EXPECT_EQ(notification->name(), NSApplicationDidFinishLaunchingNotification);
        if (onLaunch)
            onLaunch();
    }
    Q_INVOKABLE void applicationWillTerminate(NSNotification*)
    {
        ++terminated;
        // The death test matches this line on stderr, so its wording and the count have to agree
        // with the pattern there.
        std::fprintf(stderr, "terminating after %d launch\n", launched);
    }
};

} // namespace

TEST(NSApplication, NilTargetActionsAreFoundAlongTheResponderChain)
{
    QStringList ran;
    // The responders append through this pointer without a null check, so it must be set before
    // the first action is sent. It points at a local and is cleared again at the end of the test.
    sRan = &ran;
    ActionWindow window(NSMakeRect(50, 50, 100, 100));
    auto* outer = new OuterView(NSMakeRect(0, 0, 80, 80));
    auto* focus = new FocusView(NSMakeRect(10, 10, 20, 20));
    window.contentView()->addSubview(outer);
    outer->addSubview(focus);
    WindowDelegate windowDelegate;
    window.setDelegate(&windowDelegate);
    AppDelegate appDelegate;
    NSApp->setDelegate(&appDelegate);

    window.makeKeyAndOrderFront(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(NSApp->keyWindow(), &window);
    ASSERT_TRUE(window.makeFirstResponder(focus));
    EXPECT_EQ(window.firstResponder(), focus);

    QObject sender;
    struct Case {
        const char* action;
        QObject* receiver;
        const char* ran;
    };
    const Case cases[] = {
        {"focusAction:", focus, "focus"},
        {"sharedAction:", focus, "focus shared"}, // the nearest answer wins
        {"outerAction:", outer, "outer"},
        {"windowAction:", &window, "window"},
        {"windowDelegateAction:", &windowDelegate, "window delegate"},
        {"appDelegateAction:", &windowDelegate, "window delegate too"}, // before the app's
        {"terminate:", NSApp, nullptr},                                 // the application
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // This only looks the receiver up and runs nothing. That is why terminate: can be checked
        // here, while its null `ran` skips the send below, which would ask the application to
        // quit.
        EXPECT_EQ(NSApp->targetForAction_to_from(SEL(c.action), nullptr, &sender), c.receiver);
        if (c.ran == nullptr)
            continue;
        ran.clear();
        EXPECT_TRUE(NSApp->sendAction_to_from(SEL(c.action), nullptr, &sender));
        // The whole list is compared, so an action that ran a second responder as well would fail.
        EXPECT_EQ(ran, QStringList{c.ran});
    }

    // The application's delegate comes last; it gets the sender.
    window.setDelegate(nullptr);
    ran.clear();
    EXPECT_TRUE(NSApp->sendAction_to_from(SEL("appDelegateAction:"), nullptr, &sender));
    EXPECT_EQ(ran, QStringList{"app delegate"});
    EXPECT_EQ(appDelegate.sender, &sender);

    // Nothing answers; a target that does not answer; a null action.
    EXPECT_FALSE(NSApp->sendAction_to_from(SEL("nobodyAnswers:"), nullptr, &sender));
    // The focus view inside `outer` does answer this action, but an explicit target is not
    // searched around: the send fails instead of falling back to the chain.
    EXPECT_FALSE(NSApp->sendAction_to_from(SEL("focusAction:"), outer, &sender));
    EXPECT_FALSE(NSApp->sendAction_to_from(SEL(), nullptr, &sender));
    // A given target is sent to directly, wherever the focus is.
    ran.clear();
    EXPECT_TRUE(NSApp->sendAction_to_from(SEL("outerAction:"), outer, &sender));
    EXPECT_EQ(ran, QStringList{"outer"});

    // Without the focus view the chain starts at the window.
    window.makeFirstResponder(nullptr);
    EXPECT_EQ(window.firstResponder(), &window);
    // The focus view is still in the window, yet it is not found: the search goes outwards from
    // the first responder and never down into subviews.
    EXPECT_EQ(NSApp->targetForAction_to_from(SEL("focusAction:"), nullptr, &sender), nullptr);
    EXPECT_EQ(NSApp->targetForAction_to_from(SEL("windowAction:"), nullptr, &sender), &window);

    // The application's delegate destroyed: it reads as nil.
    {
        // Replaces appDelegate and is destroyed at the end of the block while still set.
        // appDelegate is alive but no longer registered, so the send below finds no receiver.
        AppDelegate gone;
        NSApp->setDelegate(&gone);
    }
    EXPECT_EQ(NSApp->delegate(), nullptr);
    EXPECT_FALSE(NSApp->sendAction_to_from(SEL("appDelegateAction:"), nullptr, &sender));
    window.orderOut(nullptr);
    sRan = nullptr;
}

TEST(NSApplication, CurrentEventCarriesTheEventBeingHandledOrThePresentModifiers)
{
    struct Probe : NSView {
        using NSView::NSView;
        NSUInteger flags = 0;
        NSEventType type = 0;
        void mouseDown(NSEvent*) override
        {
            // Read inside the handler, because once the press has been handled currentEvent() no
            // longer describes it.
            flags = NSApp->currentEvent()->modifierFlags();
            type = NSApp->currentEvent()->type();
        }
    };
    Probe view(NSMakeRect(0, 0, 10, 10));
    QTest::mousePress(&view, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(2, 2));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(2, 2));
    EXPECT_EQ(view.type, NSLeftMouseDown);
    EXPECT_EQ(view.flags, NSShiftKeyMask | NSAlternateKeyMask);
    NSEvent* outside = NSApp->currentEvent();
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->type(), NSApplicationDefined);
    // With no event being handled, repeated calls give the same object.
    EXPECT_EQ(NSApp->currentEvent(), outside);
}

TEST(NSApplication, LaunchIsAnnouncedAfterTheFirstEventPassOnce)
{
    AppDelegate delegate;
    NSApp->setDelegate(&delegate);
    // This only schedules the announcement; the count stays 0 until processEvents() runs. NSApp is
    // shared by the tests of a process, so the launch must not have been announced earlier in it.
    NSApp->finishLaunching();
    EXPECT_EQ(delegate.launched, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.launched, 1);
    NSApp->finishLaunching();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.launched, 1);
    NSApp->setDelegate(nullptr);
}

// SIGTERM and SIGINT end run() the way terminate: does: the delegate hears
// applicationWillTerminate: and run() returns 0. Each case runs in a fresh process.
TEST(NSApplicationDeathTest, QuitSignalsQuitThroughTheNormalPath)
{
    // The threadsafe style starts the test program anew for each death test instead of just
    // forking, so the child's NSApp has not launched yet and its count can reach exactly 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // In the child, run() launches, the hook signals its own process, and run() must then
        // return. The exit code is 0 only if run() gave 0 and the delegate heard one launch and
        // one termination. stderr is flushed by hand because _Exit skips the usual cleanup.
        EXPECT_EXIT(
            {
                AppDelegate delegate;
                NSApp->setDelegate(&delegate);
                delegate.onLaunch = [signal] { ::kill(::getpid(), signal); };
                const int code = NSApp->run();
                std::fflush(stderr);
                std::_Exit(code == 0 && delegate.launched == 1 && delegate.terminated == 1 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "terminating after 1 launch");
    }
}

#include "NSApplicationTest.moc"
