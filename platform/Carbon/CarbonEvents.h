// Carbon Event Manager stand-in: event targets, handler chains and application-wide hot keys.
//
// Hot keys are grabbed on the X display's root window through a private Xlib connection that
// is opened at the first registration and closed when the last one goes. Each chord is grabbed
// with and without Caps Lock and Num Lock, so that the lock keys do not hide it. A chord that
// another X client holds, or that this process has registered already, cannot be registered
// (eventHotKeyExistsErr). Without a display, registration fails with a logged error.
//
// Presses are delivered on the main thread: the application watches the connection (see
// SetHotKeyConnectionWatcher) and calls DispatchHotKeyEvents when it is readable, which sends one
// kEventHotKeyPressed event per press (a held key's repeats are not presses) to the target the
// key was registered with. Main thread only; losing the X server ends the process, as it does
// for any Xlib client.
#pragma once

#include "CoreFoundation/MacTypes.h"

using EventRef = struct OpaqueEventRef*;
using EventHandlerRef = struct OpaqueEventHandlerRef*;
using EventHandlerCallRef = struct OpaqueEventHandlerCallRef*;
using EventTargetRef = struct OpaqueEventTargetRef*;
using EventHotKeyRef = struct OpaqueEventHotKeyRef*;

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                         void* inUserData);
using EventHandlerUPP = EventHandlerProcPtr;

using EventParamName = OSType;
using EventParamType = OSType;

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

struct EventHotKeyID {
    OSType signature;
    UInt32 id;
};

inline constexpr UInt32 kEventClassKeyboard = FOUR_CHAR_CODE("keyb");
enum : UInt32 {
    kEventHotKeyPressed = 5,
    kEventHotKeyReleased = 6,
};
inline constexpr EventParamName kEventParamDirectObject = FOUR_CHAR_CODE("----");
inline constexpr EventParamType typeEventHotKeyID = FOUR_CHAR_CODE("hkid");
inline constexpr EventParamType typeWildCard = FOUR_CHAR_CODE("****");

enum : OSStatus {
    eventInternalErr = -9868,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventHotKeyExistsErr = -9878,
    eventHotKeyInvalidErr = -9879,
};

// Modifier bits of a hot-key chord. On X: Shift, Control, Alt (Mod1) for the option key, and
// Super (Mod4) for the command key. Caps Lock (alphaLock) is never part of a chord.
enum : UInt32 {
    cmdKey = 1 << 8,
    shiftKey = 1 << 9,
    alphaLock = 1 << 10,
    optionKey = 1 << 11,
    controlKey = 1 << 12,
};

// Virtual key codes of the keyboard's keys (a US layout names them), as hot keys take them.
enum : UInt32 {
    kVK_ANSI_A = 0x00,
    kVK_ANSI_S = 0x01,
    kVK_ANSI_D = 0x02,
    kVK_ANSI_F = 0x03,
    kVK_ANSI_H = 0x04,
    kVK_ANSI_G = 0x05,
    kVK_ANSI_Z = 0x06,
    kVK_ANSI_X = 0x07,
    kVK_ANSI_C = 0x08,
    kVK_ANSI_V = 0x09,
    kVK_ANSI_B = 0x0B,
    kVK_ANSI_Q = 0x0C,
    kVK_ANSI_W = 0x0D,
    kVK_ANSI_E = 0x0E,
    kVK_ANSI_R = 0x0F,
    kVK_ANSI_Y = 0x10,
    kVK_ANSI_T = 0x11,
    kVK_ANSI_1 = 0x12,
    kVK_ANSI_2 = 0x13,
    kVK_ANSI_3 = 0x14,
    kVK_ANSI_4 = 0x15,
    kVK_ANSI_6 = 0x16,
    kVK_ANSI_5 = 0x17,
    kVK_ANSI_9 = 0x19,
    kVK_ANSI_7 = 0x1A,
    kVK_ANSI_8 = 0x1C,
    kVK_ANSI_0 = 0x1D,
    kVK_ANSI_O = 0x1F,
    kVK_ANSI_U = 0x20,
    kVK_ANSI_I = 0x22,
    kVK_ANSI_P = 0x23,
    kVK_Return = 0x24,
    kVK_ANSI_L = 0x25,
    kVK_ANSI_J = 0x26,
    kVK_ANSI_K = 0x28,
    kVK_ANSI_N = 0x2D,
    kVK_ANSI_M = 0x2E,
    kVK_Tab = 0x30,
    kVK_Space = 0x31,
    kVK_Delete = 0x33,
    kVK_Escape = 0x35,
    kVK_ANSI_KeypadEnter = 0x4C,
    kVK_F5 = 0x60,
    kVK_F6 = 0x61,
    kVK_F7 = 0x62,
    kVK_F3 = 0x63,
    kVK_F8 = 0x64,
    kVK_F9 = 0x65,
    kVK_F11 = 0x67,
    kVK_F10 = 0x6D,
    kVK_F12 = 0x6F,
    kVK_Home = 0x73,
    kVK_PageUp = 0x74,
    kVK_ForwardDelete = 0x75,
    kVK_F4 = 0x76,
    kVK_End = 0x77,
    kVK_F2 = 0x78,
    kVK_PageDown = 0x79,
    kVK_F1 = 0x7A,
    kVK_LeftArrow = 0x7B,
    kVK_RightArrow = 0x7C,
    kVK_DownArrow = 0x7D,
    kVK_UpArrow = 0x7E,
};

// ---- Targets and handlers ----

// The application's event target (never null).
EventTargetRef GetApplicationEventTarget();

// The function itself: a handler function needs no wrapping here. Never disposed.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);

// Installs `handler` on `target` for the listed event types, in front of the handlers already
// there. paramErr for a null target, handler or type list.
[[nodiscard]] OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler,
                                           UInt32 numTypes, const EventTypeSpec* list,
                                           void* userData, EventHandlerRef* outRef);
// Removes an installed handler; it is not called again, even by an event on its way through
// the chain. paramErr for a handler that is not installed.
OSStatus RemoveEventHandler(EventHandlerRef handler);

// Passes the event to the next handler of the chain after the one `callRef` was given to;
// eventNotHandledErr when there is none.
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);

// Sends the event through the target's handlers for its type, first installed last; the first
// result other than eventNotHandledErr ends it. eventNotHandledErr when none handles it.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);

// Reads a parameter. Hot-key events carry their EventHotKeyID as kEventParamDirectObject of
// typeEventHotKeyID. eventParameterNotFoundErr for another name or type, paramErr for a buffer
// that is too small.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, UInt32 bufferSize, UInt32* outActualSize,
                           void* outData);

// ---- Hot keys ----

// Registers the chord `keyCode` (a kVK_ code) with `modifiers` (the bits above) for `target`.
// eventHotKeyInvalidErr for a key or modifier this display cannot make, eventHotKeyExistsErr
// when the chord is taken, eventInternalErr (logged) without a display; paramErr for null
// arguments. `options` is ignored.
[[nodiscard]] OSStatus RegisterEventHotKey(UInt32 keyCode, UInt32 modifiers, EventHotKeyID hotKeyID,
                                           EventTargetRef target, UInt32 options,
                                           EventHotKeyRef* outRef);
// Releases the chord. eventHotKeyInvalidErr for a reference that is not registered.
OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey);

// Told the connection's file descriptor when it opens, and -1 before it closes (a watcher
// must stop watching then: disable its notifier and delete it later). Installing a watcher
// while the connection is open tells it at once. Null removes the watcher.
using HotKeyConnectionWatcher = void (*)(int fileDescriptor);
void SetHotKeyConnectionWatcher(HotKeyConnectionWatcher watcher);

// Reads what the connection has received and sends each hot-key press to its target. Does
// nothing without a connection.
void DispatchHotKeyEvents();
