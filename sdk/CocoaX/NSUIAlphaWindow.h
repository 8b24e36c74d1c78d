// Alpha windows and panels: borderless, transparent windows that show only what their views
// draw, with or without a shadow. The panels are moved by dragging anywhere in them (never
// resized by the mouse) and take the first click even while inactive.
//
// Whatever style, backing and defer are asked for, the window is borderless, buffered and made
// at once. NSAlphaWindow_setProperties then gives it a clear background, the normal window
// level, alpha 1, no opacity and the shadow flag of its class, and calls the subclass hook
// NSAlphaWindow_initSubclass. As C++ constructors go, the hook reached from these constructors
// is the base's (which does nothing): a subclass does its own initialisation in its
// constructor, which runs after the properties are set (and may call its hook from there).
//
// Main thread only.
#pragma once

#include "AppKit/NSPanel.h"
#include "AppKit/NSWindow.h"
#include "CocoaX/NSWindow_MouseMoveSize.h"

// The properties above, for any window; then the window's hook when it is an alpha window.
void NSAlphaWindow_setProperties(NSWindow* window, bool hasShadow);

// The hook of every alpha window and panel class.
class NSAlphaWindowHook {
public:
    virtual ~NSAlphaWindowHook() = default;
    // Nothing by default.
    virtual void NSAlphaWindow_initSubclass() {}
};

class NSAlphaWindowWithShadow : public NSWindow, public NSAlphaWindowHook {
    Q_OBJECT
public:
    explicit NSAlphaWindowWithShadow(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                     NSWindowStyleMask styleMask = NSBorderlessWindowMask,
                                     NSBackingStoreType backing = NSBackingStoreBuffered,
                                     bool defer = false, QWidget* parent = nullptr);
    ~NSAlphaWindowWithShadow() override;
};

class NSAlphaWindowWithoutShadow : public NSWindow, public NSAlphaWindowHook {
    Q_OBJECT
public:
    explicit NSAlphaWindowWithoutShadow(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                        NSWindowStyleMask styleMask = NSBorderlessWindowMask,
                                        NSBackingStoreType backing = NSBackingStoreBuffered,
                                        bool defer = false, QWidget* parent = nullptr);
    ~NSAlphaWindowWithoutShadow() override;
};

class NSAlphaPanelWithShadow : public NSPanel,
                               public NSAlphaWindowHook,
                               public category_NSWindow_MouseMoveSize {
    Q_OBJECT
public:
    explicit NSAlphaPanelWithShadow(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                    NSWindowStyleMask styleMask = NSBorderlessWindowMask,
                                    NSBackingStoreType backing = NSBackingStoreBuffered,
                                    bool defer = false, QWidget* parent = nullptr);
    ~NSAlphaPanelWithShadow() override;

    // YES: the first click on an inactive panel already moves it.
    virtual bool acceptsFirstMouse(NSEvent* event);
    // Moves the panel, from anywhere in it.
    void mouseDown(NSEvent* event) override;
};

class NSAlphaPanelWithoutShadow : public NSPanel,
                                  public NSAlphaWindowHook,
                                  public category_NSWindow_MouseMoveSize {
    Q_OBJECT
public:
    explicit NSAlphaPanelWithoutShadow(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                                       NSWindowStyleMask styleMask = NSBorderlessWindowMask,
                                       NSBackingStoreType backing = NSBackingStoreBuffered,
                                       bool defer = false, QWidget* parent = nullptr);
    ~NSAlphaPanelWithoutShadow() override;

    virtual bool acceptsFirstMouse(NSEvent* event);
    void mouseDown(NSEvent* event) override;
};
