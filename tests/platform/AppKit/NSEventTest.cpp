// Events and responders: key characters, codes and modifier flags; mouse and key events handed
// up the responder chain when a view does not take them; click counts.
#include "AppKit/NSEvent.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends Qt key and mouse events to views and a window and checks the NSEvents their handlers
// receive. SendKey and SendMouse deliver synchronously, so the handler has run by the time they
// return. The recording classes copy each event's values into a Seen and append it to one vector
// that the test owns and shares between them through a raw pointer. Tests clear that vector
// between steps and assert its size before indexing, so both missing and surplus events show up.
// The mouse-move test keeps a separate list in its own view type.
struct Seen {
    NSEventType type;
    QString characters;
    unsigned short keyCode;
    NSUInteger modifierFlags;
    NSInteger clickCount;
    // The object whose handler logged the event. It differs from the widget the event was sent to
    // once the event has been passed up the chain.
    QObject* at;
};

// Records the events that reach it; `takes` says whether it handles them or passes them on.
class RecordingView : public NSView {
public:
    using NSView::NSView;
    // Not owned. record() uses it without a null check, so it must be set before the first event
    // this view takes, and the vector must outlive the view's last event.
    std::vector<Seen>* log = nullptr;
    // When false, each handler calls the NSView version, which passes the event to the next
    // responder, and this view logs nothing.
    bool takes = true;

    void record(NSEvent* event)
    {
        log->push_back({event->type(), event->characters(), event->keyCode(),
                        event->modifierFlags(), event->clickCount(), this});
    }
    void mouseDown(NSEvent* event) override { takes ? record(event) : NSView::mouseDown(event); }
    void mouseDragged(NSEvent* event) override
    {
        takes ? record(event) : NSView::mouseDragged(event);
    }
    void mouseUp(NSEvent* event) override { takes ? record(event) : NSView::mouseUp(event); }
    void rightMouseDown(NSEvent* event) override
    {
        takes ? record(event) : NSView::rightMouseDown(event);
    }
    void keyDown(NSEvent* event) override { takes ? record(event) : NSView::keyDown(event); }
    void keyUp(NSEvent* event) override { takes ? record(event) : NSView::keyUp(event); }
    void flagsChanged(NSEvent* event) override
    {
        takes ? record(event) : NSView::flagsChanged(event);
    }
};

// The last stop of the responder chain. It overrides only keyDown and mouseDown, so a mouse-up
// that travels this far leaves no entry; the expected counts in the chain test rely on that.
class RecordingWindow : public NSWindow {
public:
    using NSWindow::NSWindow;
    std::vector<Seen>* log = nullptr;
    void keyDown(NSEvent* event) override
    {
        log->push_back({event->type(), event->characters(), event->keyCode(),
                        event->modifierFlags(), event->clickCount(), this});
    }
    void mouseDown(NSEvent* event) override
    {
        log->push_back(
            {event->type(), QString(), 0, event->modifierFlags(), event->clickCount(), this});
    }
};

void SendKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text = QString(), bool autoRepeat = false)
{
    // The event can live on the stack because sendEvent neither queues it nor takes ownership. It
    // still goes through Qt's normal dispatch, unlike a direct call to a handler.
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(widget, &event);
}

// `button` is the one that caused the event and `buttons` the set held after it. A release
// therefore passes its button with NoButton held, and a drag passes NoButton with the left one
// held. `pos` is in the widget's own Qt coordinates, with y down from the top.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(NSEvent, KeysGiveThePlatformCharactersCodesAndFlags)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString characters;
        unsigned short keyCode;
        NSUInteger flags;
    };
    // The characters do not always equal the Qt text: keypad Enter arrives as "\r" but must give
    // character 3, so the key itself matters too. 0 is a real key code, that of A, which is why an
    // unknown key answers 0xFFFF.
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", QString(QChar(13)), 36, 0},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", QString(QChar(3)), 76,
         NSNumericPadKeyMask},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", " ", 49, 0},
        {"shifted a", Qt::Key_A, Qt::ShiftModifier, "A", "A", 0, NSShiftKeyMask},
        {"Qt Control is Command", Qt::Key_S, Qt::ControlModifier, "\x13", "\x13", 1,
         NSCommandKeyMask},
        {"Qt Meta is Control", Qt::Key_X, Qt::MetaModifier, "x", "x", 7, NSControlKeyMask},
        {"Alt is Alternate", Qt::Key_1, Qt::AltModifier, "1", "1", 18, NSAlternateKeyMask},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", QString(QChar(27)), 53, 0},
        {"unknown key", Qt::Key_F35, Qt::NoModifier, "", "", 0xFFFF, 0},
    };
    std::vector<Seen> log;
    RecordingView view(NSMakeRect(0, 0, 10, 10));
    view.log = &log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        SendKey(&view, QEvent::KeyPress, c.key, c.modifiers, c.text);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, NSKeyDown);
        EXPECT_EQ(log[0].characters, c.characters);
        EXPECT_EQ(log[0].keyCode, c.keyCode);
        // The whole flags word is compared, so a stray extra bit fails as well as a missing one.
        EXPECT_EQ(log[0].modifierFlags, c.flags);
    }
    // The design's mask values.
    EXPECT_EQ(NSShiftKeyMask, 1u << 17);
    EXPECT_EQ(NSControlKeyMask, 1u << 18);
    EXPECT_EQ(NSAlternateKeyMask, 1u << 19);
    EXPECT_EQ(NSCommandKeyMask, 1u << 20);

    // Modifier keys alone are flag changes; a held key repeats as key-downs only. (A window
    // system reports the state before a modifier key's own press; Qt adds the key.)
    log.clear();
    SendKey(&view, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    // QKeyEvent::modifiers() toggles the key's own bit. The press sent with no modifier reads as
    // Shift, and this release sent with Shift reads as none.
    SendKey(&view, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    SendKey(&view, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    // Qt reports a held key as pairs of release and press marked as auto-repeat. The release half
    // must produce nothing.
    SendKey(&view, QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b", true);
    SendKey(&view, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true);
    SendKey(&view, QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b");
    // Six sends give five entries: Shift down, Shift up, B down, B repeated, B up.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].type, NSFlagsChanged);
    EXPECT_EQ(log[0].modifierFlags, NSShiftKeyMask);
    EXPECT_EQ(log[1].type, NSFlagsChanged);
    EXPECT_EQ(log[1].modifierFlags, 0u);
    EXPECT_EQ(log[2].type, NSKeyDown);
    EXPECT_EQ(log[3].type, NSKeyDown);
    EXPECT_EQ(log[4].type, NSKeyUp);
}

TEST(NSResponder, UnhandledEventsGoUpTheChainToTheWindow)
{
    // Declared before the window, so it is destroyed after it and the raw log pointers stay valid
    // throughout.
    std::vector<Seen> log;
    RecordingWindow window(NSMakeRect(0, 0, 100, 100));
    window.log = &log;
    auto* outer = new RecordingView(NSMakeRect(0, 0, 80, 80));
    auto* inner = new RecordingView(NSMakeRect(10, 10, 20, 20));
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);
    outer->log = &log;
    inner->log = &log;

    // The chain: inner, outer, the content view, the window.
    EXPECT_EQ(inner->nextResponder(), outer);
    EXPECT_EQ(outer->nextResponder(), window.contentView());
    EXPECT_EQ(window.contentView()->nextResponder(), &window);
    EXPECT_EQ(window.nextResponder(), nullptr);

    // The inner view takes its own events.
    SendKey(inner, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].at, inner);

    // Not taken: the superview gets it; not taken there either: the window.
    inner->takes = false;
    log.clear();
    SendKey(inner, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    SendMouse(inner, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    SendMouse(inner, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    // The key, the press and the release each moved one step up, to the outer view, which still
    // takes events.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].at, outer);
    EXPECT_EQ(log[1].at, outer);
    EXPECT_EQ(log[1].type, NSLeftMouseDown);
    EXPECT_EQ(log[2].type, NSLeftMouseUp);
    outer->takes = false;
    log.clear();
    SendKey(inner, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    SendMouse(inner, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    SendMouse(inner, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    // Three sends but two entries: the release also reaches the window, which does not record
    // mouse-ups.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].at, &window);
    EXPECT_EQ(log[0].characters, " ");
    EXPECT_EQ(log[1].at, &window);

    // A key the window gets with no view in the way.
    log.clear();
    // Sent straight to the window, keypad Enter still becomes character 3, so the conversion does
    // not depend on a view.
    SendKey(&window, QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].characters, QString(QChar(3)));

    // A next responder set by hand is used while it lives.
    {
        RecordingView other(NSMakeRect(0, 0, 5, 5));
        other.log = &log;
        // `inner` still declines events, so this one goes on to its next responder. The link set
        // here wins over the superview, although `inner` stays a subview of `outer`.
        inner->setNextResponder(&other);
        log.clear();
        SendKey(inner, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].at, &other);
    }
    // `other` was destroyed at the end of the block, and the link falls back to the superview
    // without being reset by hand.
    EXPECT_EQ(inner->nextResponder(), outer);
}

TEST(NSEvent, MouseDragsGoToThePressedViewAndClicksAreCounted)
{
    std::vector<Seen> log;
    RecordingView view(NSMakeRect(0, 0, 50, 50));
    view.log = &log;
    // Another button first: whatever was clicked before, the next left press counts from 1.
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(40, 40), Qt::RightButton, Qt::RightButton);
    SendMouse(&view, QEvent::MouseButtonRelease, QPoint(40, 40), Qt::RightButton, Qt::NoButton);
    // Drops the entry left by the right-button press, so the indexes below start at the first left
    // press.
    log.clear();
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
    // A move with a button held becomes a drag. It ends one point from the press, and the next
    // press at (6, 5) must still count as the second click.
    SendMouse(&view, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::LeftButton,
              Qt::ShiftModifier);
    SendMouse(&view, QEvent::MouseButtonRelease, QPoint(6, 5), Qt::LeftButton, Qt::NoButton);
    // A second press at once, at the same place: a double click (Qt's own double-click event
    // comes on top and is not counted again).
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(6, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(&view, QEvent::MouseButtonDblClick, QPoint(6, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(&view, QEvent::MouseButtonRelease, QPoint(6, 5), Qt::LeftButton, Qt::NoButton);
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(6, 5), Qt::RightButton, Qt::RightButton);
    // Seven sends since the clear give six entries, because Qt's double-click event adds none.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].type, NSLeftMouseDown);
    EXPECT_EQ(log[0].modifierFlags, NSShiftKeyMask);
    EXPECT_EQ(log[0].clickCount, 1);
    EXPECT_EQ(log[1].type, NSLeftMouseDragged);
    EXPECT_EQ(log[2].type, NSLeftMouseUp);
    EXPECT_EQ(log[3].type, NSLeftMouseDown);
    EXPECT_EQ(log[3].clickCount, 2);
    // A release carries the click count of the press it ends.
    EXPECT_EQ(log[4].clickCount, 2);
    EXPECT_EQ(log[5].type, NSRightMouseDown);
    // Changing the button starts a new count, even at once and at the same place.
    EXPECT_EQ(log[5].clickCount, 1);
}

TEST(NSEvent, MouseMovesWithoutAButtonNeedTheWindowToAcceptThem)
{
    struct MoveView : NSView {
        using NSView::NSView;
        std::vector<NSPoint> moves;
        void mouseMoved(NSEvent* event) override { moves.push_back(event->locationInWindow()); }
    };
    NSWindow window(NSMakeRect(0, 0, 50, 50));
    auto* before = new MoveView(NSMakeRect(0, 0, 20, 20), window.contentView());
    SendMouse(before, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(before->moves.empty());
    // The setting has to reach views already in the window as well as ones added later, so one
    // view is made on each side of this call.
    window.setAcceptsMouseMovedEvents(true);
    auto* after = new MoveView(NSMakeRect(20, 0, 20, 20), window.contentView());
    for (MoveView* view : {before, after}) {
        // Qt reports moves with no button held only to widgets with mouse tracking, so the
        // window's setting has to switch it on in its views.
        EXPECT_TRUE(view->hasMouseTracking());
        SendMouse(view, QEvent::MouseMove, QPoint(1, 19), Qt::NoButton, Qt::NoButton);
        // Exactly one for both views: the move sent to `before` ahead of the setting was not kept.
        ASSERT_EQ(view->moves.size(), 1u);
        // Qt's y = 19 counts down from the top of a view 20 high. Counted up from the bottom that
        // is 20 - 19 = 1, and the view's own origin at y = 0 adds nothing.
        EXPECT_EQ(view->moves[0].y, 1); // the window's bottom row
    }
}
