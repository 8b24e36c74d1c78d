// Moving and resizing a window with the mouse, for borderless windows that have no title bar
// or resize box of their own.
//
// A window class takes the category by inheriting category_NSWindow_MouseMoveSize beside
// NSWindow (or NSPanel) and starts a move or resize from its mouseDown: with
// windowMouseMoveSize_FromHitRegion or windowMouseMoveSize_StandardBehaviour. The mouse is
// then followed through the mouse capture (protocol_MouseCapture) until the button comes up:
//
// - region 0 moves the window, keeping the grabbed point under the mouse; without free move
//   a window is never moved so far up that its top leaves the main screen;
// - regions 1 to 4 (the corners) resize it with the held corner under the mouse, within the
//   window's minSize and maxSize and the aspect rule of windowMouseMoveSize_ConstrainAspectRatio.
//   Once the size meets a limit the window slides with the mouse instead.
// - a capture that ends where it began is a click: windowMouseMoveSize_SingleClick.
//
// Points are y-up screen points. Main thread only.
#pragma once

#include "AppKit/NSWindow.h"
#include "CocoaX/protocol_MouseCapture.h"

// Which corner of a window a point lies in.
using NSWindow_HitTest = int;
enum : NSWindow_HitTest {
    kNSWindowHitNone = 0,
    kNSWindowHitTopLeft = 1,
    kNSWindowHitTopRight = 2,
    kNSWindowHitBottomLeft = 3,
    kNSWindowHitBottomRight = 4,
};

// What a capture does.
enum : int {
    kNSWindowMoveSizeIdle = 0,
    kNSWindowMoveSizeMove = 1,
    kNSWindowMoveSizeFromTopLeft = 2,
    kNSWindowMoveSizeFromTopRight = 3,
    kNSWindowMoveSizeFromBottomRight = 4,
    kNSWindowMoveSizeFromBottomLeft = 5,
};

// The record of one mouse move or resize: the capture, then what the move needs.
struct NSWindow_MouseMoveSize : self_MouseCapture {
    NSWindow_HitTest hitRegion = kNSWindowHitNone;
    // The start point minus the window's origin, for moving.
    NSPoint grabOffset{0, 0};
    // The window's frame at mouse-down.
    NSRect startFrame{{0, 0}, {0, 0}};
    int mode = kNSWindowMoveSizeIdle;
    // YES: a moved window may rise above the top of the main screen.
    bool freeMove = false;

    // (current x - start x, start y - current y).
    NSSize MouseMoveDelta() const;
};

class category_NSWindow_MouseMoveSize : public protocol_MouseCapture {
public:
    // The corner of the content view's bounds that the event's window location lies in, with
    // corners of the given size; tested top-left, top-right, bottom-left, bottom-right.
    NSWindow_HitTest windowMouseMoveSize_MouseHitTest(NSEvent* event, NSSize corner);
    // Moves (region 0) or resizes from a corner, free move on.
    void windowMouseMoveSize_FromHitRegion(NSEvent* event, NSWindow_HitTest region);
    // Resizes from a 32 x 32 bottom-right corner, moves from anywhere else; free move off.
    void windowMouseMoveSize_StandardBehaviour(NSEvent* event);

    // Hooks: a click without movement, each move, the aspect rule (the size unchanged).
    virtual void windowMouseMoveSize_SingleClick();
    virtual void windowMouseMoveSize_OnDragMoved();
    virtual NSSize windowMouseMoveSize_ConstrainAspectRatio(NSSize size);

    void mouseCaptureBegin(self_MouseCapture* capture) override;
    void mouseCaptureMove(self_MouseCapture* capture) override;
    void mouseCaptureUp(self_MouseCapture* capture) override;

    void windowMouseDownBegin(NSWindow_MouseMoveSize* record);
    void windowMouseMove(NSWindow_MouseMoveSize* record);
    void windowMouseUp(NSWindow_MouseMoveSize* record);
    void windowMouseMoveDragging(NSWindow_MouseMoveSize* record);
    void windowMouseSizeFromTopLeft(NSWindow_MouseMoveSize* record);
    void windowMouseSizeFromTopRight(NSWindow_MouseMoveSize* record);
    void windowMouseSizeFromBottomRight(NSWindow_MouseMoveSize* record);
    void windowMouseSizeFromBottomLeft(NSWindow_MouseMoveSize* record);
    // Clamps the size to minSize and maxSize, then applies the aspect rule.
    void windowConstrainSize_newWindowSize(NSWindow_MouseMoveSize* record, NSSize* size);

    // The record of the capture in progress (or the last one).
    const NSWindow_MouseMoveSize& mouseMoveSizeRecord() const { return mMoveSize; }

private:
    NSWindow* moveSizeWindow();
    void runMoveSize(NSEvent* event, NSWindow_HitTest region, bool freeMove);
    // Resizes with the held corner under the mouse.
    void sizeFromCorner(NSWindow_MouseMoveSize* record, bool left, bool top);
    // Takes the capture's points and event into the move record.
    void takeCapture(const self_MouseCapture* capture);

    NSWindow_MouseMoveSize mMoveSize;
};

// Link-in function: the result of import_protocol_MouseCapture (reported when false).
bool import_category_NSWindow_MouseMoveSize();
