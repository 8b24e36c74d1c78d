/*
 * Turns a mouse capture on a window into a move or a corner resize. A press fills mMoveSize and
 * enters the capture loop, whose begin, move and up callbacks copy their points into that record
 * and pass it on. Begin must run before a move has any effect: it saves the frame and picks the
 * mode, and each move works out a fresh frame from those saved values. Up checks for a click and
 * sets the mode back to idle.
 */
#include "CocoaX/NSWindow_MouseMoveSize.h"

#include "AppKit/NSScreen.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>

namespace {

// Half-open, as a point on the edge between two corners belongs to one of them only.
bool PointInRect(NSPoint p, NSRect r)
{
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool SamePoint(NSPoint a, NSPoint b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

// Height is positive when the mouse goes down, as points are y-up: from (100, 100) to (130, 80)
// gives 30 by 20, which enlarges a window held by its bottom-right corner.
NSSize NSWindow_MouseMoveSize::MouseMoveDelta() const
{
    return NSSize{current.x - start.x, start.y - current.y};
}

// The category does not derive from NSWindow, so this casts across to the other base of the
// concrete class. It gives null when that class is no window, which callers must check.
NSWindow* category_NSWindow_MouseMoveSize::moveSizeWindow()
{
    return dynamic_cast<NSWindow*>(this);
}

NSWindow_HitTest category_NSWindow_MouseMoveSize::windowMouseMoveSize_MouseHitTest(NSEvent* event,
                                                                                   NSSize corner)
{
    NSWindow* window = moveSizeWindow();
    if (window == nullptr || event == nullptr || window->contentView() == nullptr)
        return kNSWindowHitNone;
    const NSRect b = window->contentView()->bounds();
    const NSPoint p = event->locationInWindow();
    const CGFloat cw = corner.width;
    const CGFloat ch = corner.height;
    const CGFloat left = b.origin.x;
    // In a 400 x 300 view at the origin with 32 x 32 corners, right is 368 and top is 268. If the
    // view is too small for two corners side by side, they overlap and the earlier test wins.
    const CGFloat right = b.origin.x + b.size.width - cw;
    const CGFloat bottom = b.origin.y;
    const CGFloat top = b.origin.y + b.size.height - ch;
    if (PointInRect(p, NSRect{{left, top}, corner}))
        return kNSWindowHitTopLeft;
    if (PointInRect(p, NSRect{{right, top}, corner}))
        return kNSWindowHitTopRight;
    if (PointInRect(p, NSRect{{left, bottom}, corner}))
        return kNSWindowHitBottomLeft;
    if (PointInRect(p, NSRect{{right, bottom}, corner}))
        return kNSWindowHitBottomRight;
    return kNSWindowHitNone;
}

void category_NSWindow_MouseMoveSize::runMoveSize(NSEvent* event, NSWindow_HitTest region,
                                                  bool freeMove)
{
    // The fields are set before the loop call, which can run mouseCaptureBegin before it returns.
    // The loop copies just the self_MouseCapture part, so the region and freeMove must stay in
    // this member.
    self_MouseCapture_Construct(&mMoveSize, event);
    mMoveSize.hitRegion = region;
    mMoveSize.grabOffset = NSPoint{0, 0};
    mMoveSize.mode = kNSWindowMoveSizeIdle;
    mMoveSize.freeMove = freeMove;
    protocol_MouseCaptureEventLoop(&mMoveSize);
}

void category_NSWindow_MouseMoveSize::windowMouseMoveSize_FromHitRegion(NSEvent* event,
                                                                        NSWindow_HitTest region)
{
    runMoveSize(event, region, true);
}

void category_NSWindow_MouseMoveSize::windowMouseMoveSize_StandardBehaviour(NSEvent* event)
{
    const NSWindow_HitTest hit = windowMouseMoveSize_MouseHitTest(event, NSSize{32, 32});
    runMoveSize(event, hit == kNSWindowHitBottomRight ? kNSWindowHitBottomRight : kNSWindowHitNone,
                false);
}

void category_NSWindow_MouseMoveSize::windowMouseMoveSize_SingleClick() {}

void category_NSWindow_MouseMoveSize::windowMouseMoveSize_OnDragMoved() {}

NSSize category_NSWindow_MouseMoveSize::windowMouseMoveSize_ConstrainAspectRatio(NSSize size)
{
    return size;
}

void category_NSWindow_MouseMoveSize::takeCapture(const self_MouseCapture* capture)
{
    // Assigning through the base type leaves mode, startFrame and grabOffset alone; the capture's
    // own record does not carry them.
    if (capture != nullptr && capture != &mMoveSize)
        static_cast<self_MouseCapture&>(mMoveSize) = *capture;
}

void category_NSWindow_MouseMoveSize::mouseCaptureBegin(self_MouseCapture* capture)
{
    takeCapture(capture);
    windowMouseDownBegin(&mMoveSize);
}

void category_NSWindow_MouseMoveSize::mouseCaptureMove(self_MouseCapture* capture)
{
    takeCapture(capture);
    windowMouseMove(&mMoveSize);
}

void category_NSWindow_MouseMoveSize::mouseCaptureUp(self_MouseCapture* capture)
{
    takeCapture(capture);
    windowMouseUp(&mMoveSize);
}

void category_NSWindow_MouseMoveSize::windowMouseDownBegin(NSWindow_MouseMoveSize* record)
{
    NSWindow* window = moveSizeWindow();
    if (record == nullptr || window == nullptr)
        return;
    // Resizes are measured from this frame and not from the previous step, so reaching a limit and
    // coming back leaves no drift.
    record->startFrame = window->frame();
    // Regions and modes are numbered in different orders (bottom-left is region 3 but mode 5),
    // hence the case-by-case mapping. Any other region becomes a move.
    switch (record->hitRegion) {
    case kNSWindowHitTopLeft:
        record->mode = kNSWindowMoveSizeFromTopLeft;
        break;
    case kNSWindowHitTopRight:
        record->mode = kNSWindowMoveSizeFromTopRight;
        break;
    case kNSWindowHitBottomLeft:
        record->mode = kNSWindowMoveSizeFromBottomLeft;
        break;
    case kNSWindowHitBottomRight:
        record->mode = kNSWindowMoveSizeFromBottomRight;
        break;
    default:
        record->mode = kNSWindowMoveSizeMove;
        // A start of (250, 340) in a window at (200, 300) gives (50, 40); a mouse at (260, 330)
        // then puts the origin at (210, 290).
        record->grabOffset = NSPoint{record->start.x - record->startFrame.origin.x,
                                     record->start.y - record->startFrame.origin.y};
        break;
    }
}

void category_NSWindow_MouseMoveSize::windowMouseMove(NSWindow_MouseMoveSize* record)
{
    if (record == nullptr)
        return;
    switch (record->mode) {
    case kNSWindowMoveSizeMove:
        windowMouseMoveDragging(record);
        break;
    case kNSWindowMoveSizeFromTopLeft:
        windowMouseSizeFromTopLeft(record);
        break;
    case kNSWindowMoveSizeFromTopRight:
        windowMouseSizeFromTopRight(record);
        break;
    case kNSWindowMoveSizeFromBottomRight:
        windowMouseSizeFromBottomRight(record);
        break;
    case kNSWindowMoveSizeFromBottomLeft:
        windowMouseSizeFromBottomLeft(record);
        break;
    default:
        break;
    }
}

void category_NSWindow_MouseMoveSize::windowMouseUp(NSWindow_MouseMoveSize* record)
{
    if (record == nullptr)
        return;
    // Compares the two end points exactly, so a drag that returns to its start also counts as a
    // click. The hook runs before the mode goes idle.
    if (SamePoint(record->current, record->start))
        windowMouseMoveSize_SingleClick();
    record->mode = kNSWindowMoveSizeIdle;
}

void category_NSWindow_MouseMoveSize::windowMouseMoveDragging(NSWindow_MouseMoveSize* record)
{
    NSWindow* window = moveSizeWindow();
    if (record == nullptr || window == nullptr)
        return;
    NSPoint origin{record->current.x - record->grabOffset.x,
                   record->current.y - record->grabOffset.y};
    if (!record->freeMove) {
        if (NSScreen* screen = NSScreen::mainScreen()) {
            const NSRect s = screen->frame();
            const CGFloat height = window->frame().size.height;
            // Limits the top edge alone: on a screen 900 high at y 0, a window 300 high asked to
            // go to y 650 stops at 600.
            if (origin.y + height > s.origin.y + s.size.height)
                origin.y = s.origin.y + s.size.height - height;
        }
    }
    window->setFrameOrigin(origin);
    windowMouseMoveSize_OnDragMoved();
}

void category_NSWindow_MouseMoveSize::sizeFromCorner(NSWindow_MouseMoveSize* record, bool left,
                                                     bool top)
{
    NSWindow* window = moveSizeWindow();
    if (record == nullptr || window == nullptr)
        return;
    const NSSize delta = record->MouseMoveDelta();
    const NSRect f0 = record->startFrame;
    const NSSize wanted{left ? f0.size.width - delta.width : f0.size.width + delta.width,
                        top ? f0.size.height - delta.height : f0.size.height + delta.height};
    NSSize size = wanted;
    windowConstrainSize_newWindowSize(record, &size);
    NSRect frame{f0.origin, size};
    // The gap between wanted and size shifts the window so the held corner keeps to the mouse.
    // Bottom-right example: frame (200, 300, 400, 300), delta 30 by 20, maximum 410 x 310. Wanted
    // is 430 x 320, x becomes 220 and y 280, so the right edge is at 630, 30 further than before.
    frame.origin.x = left ? f0.origin.x + delta.width : f0.origin.x + (wanted.width - size.width);
    frame.origin.y = top ? f0.origin.y + (wanted.height - size.height) : f0.origin.y - delta.height;
    window->setFrame_display_animate(frame, true, false);
}

void category_NSWindow_MouseMoveSize::windowMouseSizeFromTopLeft(NSWindow_MouseMoveSize* record)
{
    sizeFromCorner(record, true, true);
}

void category_NSWindow_MouseMoveSize::windowMouseSizeFromTopRight(NSWindow_MouseMoveSize* record)
{
    sizeFromCorner(record, false, true);
}

void category_NSWindow_MouseMoveSize::windowMouseSizeFromBottomRight(NSWindow_MouseMoveSize* record)
{
    sizeFromCorner(record, false, false);
}

void category_NSWindow_MouseMoveSize::windowMouseSizeFromBottomLeft(NSWindow_MouseMoveSize* record)
{
    sizeFromCorner(record, true, false);
}

void category_NSWindow_MouseMoveSize::windowConstrainSize_newWindowSize(NSWindow_MouseMoveSize*,
                                                                        NSSize* size)
{
    NSWindow* window = moveSizeWindow();
    if (size == nullptr || window == nullptr)
        return;
    const NSSize lo = window->minSize();
    const NSSize hi = window->maxSize();
    // The minimum wins when the limits conflict: a width of 150 with minimum 200 and maximum 100
    // gives 200. The aspect hook comes last and its answer is not clamped again.
    size->width = std::min(std::max(size->width, lo.width), std::max(lo.width, hi.width));
    size->height = std::min(std::max(size->height, lo.height), std::max(lo.height, hi.height));
    *size = windowMouseMoveSize_ConstrainAspectRatio(*size);
}

bool import_category_NSWindow_MouseMoveSize()
{
    const bool imported = import_protocol_MouseCapture();
    CoreVerify(imported);
    return imported;
}
