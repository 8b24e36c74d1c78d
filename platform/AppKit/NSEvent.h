// Mouse and key events of the toolkit stand-in, made from Qt's events by the views and windows
// that receive them.
//
// - locationInWindow is in the window's base coordinates: the top-level widget's area with the
//   origin at its bottom-left and y upward, in points. A click on the top row of a window H
//   points high reads y = H, one on the bottom row reads y = 1.
// - modifierFlags use the platform's mask values. Command is Qt's Control key (the key that
//   carries shortcuts on Linux); the platform's Control is Qt's Meta key.
// - characters: the text of a key press, with the platform's codes for the keys the system
//   tells apart: keypad Enter 3, Return 13, space 32, Escape 27, Tab 9, Backspace 127. Keypad
//   Enter and Return both type "\r" under Qt; they are told apart by their key (keyCode).
// - keyCode: the platform's virtual key code for the keys named in the table of NSEvent.cpp
//   (Return 36, keypad Enter 76, space 49...), 0xFFFF for a key without one.
//
// An event is a QObject so that it can travel as the argument of a message sent by name
// (`delegatedKeyDown:`). Events made by a view live for the length of the call that hands them
// out: keep a copy (copyEvent) to hold one longer. Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;
class NSWindow;

using NSEventType = NSUInteger;
enum : NSEventType {
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSApplicationDefined = 15,
};

// Event masks: 1 << type.
enum : NSUInteger {
    NSLeftMouseDownMask = 1u << NSLeftMouseDown,
    NSLeftMouseUpMask = 1u << NSLeftMouseUp,
    NSRightMouseDownMask = 1u << NSRightMouseDown,
    NSRightMouseUpMask = 1u << NSRightMouseUp,
    NSMouseMovedMask = 1u << NSMouseMoved,
    NSLeftMouseDraggedMask = 1u << NSLeftMouseDragged,
    NSRightMouseDraggedMask = 1u << NSRightMouseDragged,
    NSKeyDownMask = 1u << NSKeyDown,
    NSKeyUpMask = 1u << NSKeyUp,
    NSFlagsChangedMask = 1u << NSFlagsChanged,
};

// Modifier flags.
enum : NSUInteger {
    NSAlphaShiftKeyMask = 1u << 16,
    NSShiftKeyMask = 1u << 17,
    NSControlKeyMask = 1u << 18,
    NSAlternateKeyMask = 1u << 19,
    NSCommandKeyMask = 1u << 20,
    NSNumericPadKeyMask = 1u << 21,
    NSDeviceIndependentModifierFlagsMask = 0xffff0000u,
};

// Characters of the keys the system tells apart.
inline constexpr char16_t NSEnterCharacter = 3;
inline constexpr char16_t NSTabCharacter = 9;
inline constexpr char16_t NSCarriageReturnCharacter = 13;
inline constexpr char16_t NSDeleteCharacter = 127;

class NSEvent : public QObject {
    Q_OBJECT
public:
    // An event of no type (NSApplicationDefined) at (0, 0) with no modifiers.
    NSEvent();
    ~NSEvent() override;

    // A mouse event of the given type. `location` is in the window's base coordinates,
    // `screenLocation` in y-up screen coordinates (see NSWindow).
    static std::unique_ptr<NSEvent> mouseEvent(NSEventType type, NSPoint location,
                                               NSPoint screenLocation, NSUInteger modifierFlags,
                                               NSInteger clickCount, NSWindow* window);
    // A key event (NSKeyDown, NSKeyUp or NSFlagsChanged).
    static std::unique_ptr<NSEvent> keyEvent(NSEventType type, NSUInteger modifierFlags,
                                             const QString& characters,
                                             const QString& charactersIgnoringModifiers,
                                             bool isARepeat, unsigned short keyCode,
                                             NSWindow* window);

    // The event of a Qt mouse event received by `widget`: its type comes from `type` (the
    // caller knows whether a move is a drag), its location from the event's position in
    // `widget`, taken to the base coordinates of the widget's top-level window.
    static std::unique_ptr<NSEvent> fromQMouseEvent(NSEventType type, const QMouseEvent* event,
                                                    const QWidget* widget, NSInteger clickCount);
    // The event of a Qt key event. Presses and releases of modifier keys alone give
    // NSFlagsChanged.
    static std::unique_ptr<NSEvent> fromQKeyEvent(const QKeyEvent* event, const QWidget* widget);

    // Modifier flags of a set of Qt keyboard modifiers.
    static NSUInteger modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
    // The platform's virtual key code of a Qt key (keypad keys with Qt::KeypadModifier), or
    // 0xFFFF.
    static unsigned short keyCodeFromQt(int key, Qt::KeyboardModifiers modifiers);
    // The modifier keys held now, as flags (the class method +modifierFlags).
    static NSUInteger currentModifierFlags();

    // A copy the caller owns.
    std::unique_ptr<NSEvent> copyEvent() const;

    Q_INVOKABLE NSUInteger type() const { return mType; }
    NSPoint locationInWindow() const { return mLocation; }
    // Not a platform call: where the event happened on the screen, y-up (the window location
    // converted with convertBaseToScreen: when the event was made).
    NSPoint screenLocation() const { return mScreenLocation; }
    Q_INVOKABLE NSUInteger modifierFlags() const { return mModifierFlags; }
    Q_INVOKABLE QString characters() const { return mCharacters; }
    Q_INVOKABLE QString charactersIgnoringModifiers() const { return mCharactersIgnoringModifiers; }
    Q_INVOKABLE unsigned short keyCode() const { return mKeyCode; }
    Q_INVOKABLE bool isARepeat() const { return mIsARepeat; }
    Q_INVOKABLE NSInteger clickCount() const { return mClickCount; }
    // The window the event belongs to; nil when it came to a view outside any NSWindow, or
    // when the window has gone.
    NSWindow* window() const;

private:
    // The application keeps one event of the present modifier state up to date.
    friend class NSApplication;

    NSEventType mType = NSApplicationDefined;
    NSPoint mLocation{0, 0};
    NSPoint mScreenLocation{0, 0};
    NSUInteger mModifierFlags = 0;
    QString mCharacters;
    QString mCharactersIgnoringModifiers;
    unsigned short mKeyCode = 0xFFFF;
    bool mIsARepeat = false;
    NSInteger mClickCount = 0;
    QPointer<QWidget> mWindow;
};

// Not a platform call: marks the event a view or window is handing out, for the length of the
// scope (the application's currentEvent). Scopes nest.
class NSEventDispatchScope {
public:
    explicit NSEventDispatchScope(NSEvent* event);
    NSEventDispatchScope(const NSEventDispatchScope&) = delete;
    NSEventDispatchScope& operator=(const NSEventDispatchScope&) = delete;
    ~NSEventDispatchScope();

    // The innermost event being handed out, or nil.
    static NSEvent* current();

private:
    NSEvent* mPrevious;
};

// Points between a widget and its top-level window's y-up base coordinates, and between the
// screen's top-down pixels and y-up screen points (the primary screen's height flips). For the
// views, windows and events of the stand-in.
NSPoint NSBasePointFromWidget(const QWidget* widget, QPointF local);
QPointF NSWidgetPointFromBase(const QWidget* widget, NSPoint base);
NSPoint NSScreenPointFromGlobal(QPointF global);
QPointF NSGlobalPointFromScreen(NSPoint screen);
// The height of the primary screen in points (0 without a screen).
CGFloat NSPrimaryScreenHeight();
