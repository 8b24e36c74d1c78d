// Windows: a top-level QWidget holding one content view that fills it.
//
// - The frame is the window's area on the screen in y-up screen coordinates: the origin is the
//   bottom-left corner, measured from the bottom of the primary screen. Window decorations
//   belong to the window manager and are not part of the frame: frame and content rect are the
//   same rect.
// - Base coordinates (NSEvent's locationInWindow) have their origin at the bottom-left of the
//   window's area; convertBaseToScreen: adds the frame origin.
// - The window owns its content view (a QWidget child); a replaced content view is deleted.
// - The delegate is held weakly (nil once destroyed).
// - Style: a borderless window (style mask 0) is a frameless Qt window; any other mask gets the
//   window manager's decorations. Backing and defer have no meaning here and are not kept.
// - Levels above the normal level keep the window on top of ordinary windows. Qt hides a
//   window whose flags change; a visible window is shown again at once.
// - A clear background colour makes the window's area translucent (what the window's views
//   leave undrawn shows what is beneath, where a compositor exists); the alpha value is the
//   window's opacity. Shadows belong to the window manager: hasShadow is kept and answered, and
//   invalidateShadow does nothing.
// - Child windows follow their parent: when the parent moves, each child moves by the same
//   amount. They are not owned by the parent and are held weakly.
// - NSWindowDidMoveNotification and NSWindowDidResizeNotification are posted by the default
//   notification centre, with the window as object, whenever the frame's origin or size changes:
//   by setFrame:... and setFrameOrigin: at once, by the window manager or the user when Qt
//   delivers the move or resize.
// - minSize and maxSize bound what the user's resizing asks for (the window movers clamp with
//   them); setFrame: itself takes any size, as on the platform.
//
// Main thread only.
#pragma once

#include "AppKit/NSColor.h"
#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"
#include "AppKit/NSResponder.h"
#include "AppKit/NSView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class NSEvent;
class NSScreen;

using NSWindowStyleMask = NSUInteger;
enum : NSWindowStyleMask {
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1 << 0,
    NSClosableWindowMask = 1 << 1,
    NSMiniaturizableWindowMask = 1 << 2,
    NSResizableWindowMask = 1 << 3,
    // Panels only.
    NSUtilityWindowMask = 1 << 4,
    NSNonactivatingPanelMask = 1 << 7,
};

enum NSBackingStoreType : NSUInteger {
    NSBackingStoreRetained = 0,
    NSBackingStoreNonretained = 1,
    NSBackingStoreBuffered = 2,
};

enum NSWindowOrderingMode : NSInteger {
    NSWindowBelow = -1,
    NSWindowOut = 0,
    NSWindowAbove = 1,
};

// Window levels: higher levels float above lower ones. Every level above NSNormalWindowLevel
// keeps the window on top of ordinary windows; the stand-in knows no finer order.
using CGWindowLevel = std::int32_t;
using NSWindowLevel = CGWindowLevel;
using CGWindowLevelKey = std::int32_t;
enum : CGWindowLevelKey {
    kCGBaseWindowLevelKey = 0,
    kCGMinimumWindowLevelKey = 1,
    kCGDesktopWindowLevelKey = 2,
    kCGBackstopMenuLevelKey = 3,
    kCGNormalWindowLevelKey = 4,
    kCGFloatingWindowLevelKey = 5,
    kCGTornOffMenuWindowLevelKey = 6,
    kCGDockWindowLevelKey = 7,
    kCGMainMenuWindowLevelKey = 8,
    kCGStatusWindowLevelKey = 9,
    kCGModalPanelWindowLevelKey = 10,
    kCGPopUpMenuWindowLevelKey = 11,
};
inline constexpr NSWindowLevel NSNormalWindowLevel = 0;
inline constexpr NSWindowLevel NSFloatingWindowLevel = 3;
inline constexpr NSWindowLevel NSSubmenuWindowLevel = 3;
inline constexpr NSWindowLevel NSTornOffMenuWindowLevel = 3;
inline constexpr NSWindowLevel NSModalPanelWindowLevel = 8;
inline constexpr NSWindowLevel NSMainMenuWindowLevel = 24;
inline constexpr NSWindowLevel NSStatusWindowLevel = 25;
inline constexpr NSWindowLevel NSPopUpMenuWindowLevel = 101;
// The level of a key; keys out of the table give the normal level.
CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);

// Notification names (posted with the window as object).
extern const QString NSWindowDidMoveNotification;
extern const QString NSWindowDidResizeNotification;

class NSWindow : public QWidget, public NSResponder {
    Q_OBJECT
public:
    // A hidden, titled, closable, resizable window with that frame and an empty content view.
    explicit NSWindow(NSRect contentRect = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    // initWithContentRect:styleMask:backing:defer: a hidden window of that style.
    NSWindow(NSRect contentRect, NSWindowStyleMask styleMask, NSBackingStoreType backing,
             bool defer, QWidget* parent = nullptr);
    ~NSWindow() override;

    QObject* responderObject() override { return this; }

    NSView* contentView() const { return mContentView; }
    // Puts `view` in place of the content view (the old one is deleted) and sizes it to the
    // window. Nil is ignored.
    void setContentView(NSView* view);

    QObject* delegate() const { return mDelegate.data(); }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }

    NSRect frame() const;
    // Moves and sizes the window; the content view follows (autoresizing its subviews).
    // `display` asks for a redraw, which Qt does anyway.
    void setFrame_display(NSRect frame, bool display);
    // The same; the change is made at once (the stand-in does not animate).
    void setFrame_display_animate(NSRect frame, bool display, bool animate);
    void setFrameOrigin(NSPoint origin);
    void setContentSize(NSSize size);
    // The frame rect of a content rect and back: the same rect (see above).
    NSRect frameRectForContentRect(NSRect rect) const { return rect; }
    NSRect contentRectForFrameRect(NSRect rect) const { return rect; }

    // Bounds of the user's resizing; (0, 0) and a very large size by default.
    NSSize minSize() const { return mMinSize; }
    NSSize maxSize() const { return mMaxSize; }
    void setMinSize(NSSize size) { mMinSize = size; }
    void setMaxSize(NSSize size) { mMaxSize = size; }

    NSWindowStyleMask styleMask() const { return mStyleMask; }

    // The screen that holds most of the window; the main screen when none does.
    NSScreen* screen() const;

    // ---- Appearance ----
    NSColor backgroundColor() const;
    void setBackgroundColor(const NSColor& color);
    // YES by default; a window with a clear background should say NO.
    bool isOpaque() const { return mOpaque; }
    void setOpaque(bool opaque) { mOpaque = opaque; }
    // 1 by default; clamped to 0..1.
    CGFloat alphaValue() const { return mAlphaValue; }
    void setAlphaValue(CGFloat alpha);
    // YES by default, kept for whoever asks.
    bool hasShadow() const { return mHasShadow; }
    void setHasShadow(bool flag) { mHasShadow = flag; }
    void invalidateShadow();
    NSWindowLevel level() const { return mLevel; }
    void setLevel(NSWindowLevel level);

    // Draws the window's views now; displayIfNeeded only the views marked for display.
    Q_INVOKABLE void display();
    Q_INVOKABLE void displayIfNeeded();

    // ---- Child windows ----
    // Makes `child` follow this window (its place above or below is the window manager's). Nil,
    // the window itself, or a child already attached is ignored.
    void addChildWindow_ordered(NSWindow* child, NSWindowOrderingMode place);
    void removeChildWindow(NSWindow* child);
    QList<NSWindow*> childWindows() const;
    NSWindow* parentWindow() const { return mParentWindow.data(); }

    NSPoint convertBaseToScreen(NSPoint point) const;
    NSPoint convertScreenToBase(NSPoint point) const;

    // Shows, raises and activates the window.
    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender);
    Q_INVOKABLE void orderFront(QObject* sender);
    // Hides the window.
    Q_INVOKABLE void orderOut(QObject* sender);
    bool isKeyWindow() const { return isActiveWindow(); }
    Q_INVOKABLE bool isVisible() const { return QWidget::isVisible(); }
    // Whether the window may become the key window: NO for a borderless window, YES otherwise.
    // makeKeyAndOrderFront: activates only a window that may.
    virtual bool canBecomeKeyWindow() const;

    // The responder that has the keyboard focus: the focus widget when it is a responder (else
    // its nearest responder ancestor), or the window.
    NSResponder* firstResponder();
    // Gives the focus to `responder` (a view of this window, or the window itself with nil):
    // the current one is asked to resign and the new one to accept and become. YES when done.
    bool makeFirstResponder(NSResponder* responder);

    // Mouse moves without a button reach mouseMoved: only when this is YES (NO by default).
    void setAcceptsMouseMovedEvents(bool flag);
    bool acceptsMouseMovedEvents() const { return mAcceptsMouseMoved; }

    QString title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Posts the move and resize notifications for what changed since the last post, and moves
    // the child windows with the origin.
    void frameChanged();
    void applyWindowFlags(Qt::WindowFlags flags);

    QPointer<NSView> mContentView;
    QPointer<QObject> mDelegate;
    bool mAcceptsMouseMoved = false;
    NSWindowStyleMask mStyleMask = NSBorderlessWindowMask;
    NSRect mNotifiedFrame{{0, 0}, {0, 0}};
    bool mNotifying = false;
    NSSize mMinSize{0, 0};
    NSSize mMaxSize{16777216, 16777216};
    bool mOpaque = true;
    CGFloat mAlphaValue = 1;
    bool mHasShadow = true;
    NSWindowLevel mLevel = NSNormalWindowLevel;
    QList<QPointer<NSWindow>> mChildWindows;
    QPointer<NSWindow> mParentWindow;
};
