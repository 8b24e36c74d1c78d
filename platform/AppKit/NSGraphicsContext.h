// The current drawing context: the drawing-layer context (graphicsPort) that drawing calls
// without a context argument go to (NSColor set, NSImage drawing, string drawing, NSRectFill).
//
// Each thread has its own current context and its own stack of saved ones; there is none until a
// view draws, an image or view is focused, or a caller makes one current, and calls that need one
// do nothing then. A view's drawRect: runs with a context whose user space is the view's bounds
// (y upward); a view or image whose focus is locked has one over its focus picture.
//
// A context retains its port. A context is made either reference counted
// (graphicsContextWithGraphicsPort, like every Objective-C object) or as a plain object that
// lives on the stack or in its owner. Made current as a std::shared_ptr it is retained while it
// is current or saved; made current as a plain pointer it is borrowed and must outlive its time
// as current (a borrowed context that is destroyed first stops being current or saved).
#pragma once

#include "AppKit/NSGeometry.h"
#include "CoreGraphics/CGContext.h"

#include <cstddef>
#include <memory>

class NSGraphicsContext {
public:
    // Retains `port` (may be null: a context that draws nowhere).
    NSGraphicsContext(CGContextRef port, bool flipped);
    NSGraphicsContext(const NSGraphicsContext&) = delete;
    NSGraphicsContext& operator=(const NSGraphicsContext&) = delete;
    ~NSGraphicsContext();

    // A reference-counted context over `port`; nil for a nil port. `flipped` says whether its
    // user space runs y downward; the toolkit's own contexts are not.
    static std::shared_ptr<NSGraphicsContext> graphicsContextWithGraphicsPort(CGContextRef port,
                                                                              bool flipped);

    // The calling thread's current context, or nil.
    static NSGraphicsContext* currentContext();
    // Makes `context` current: retained, borrowed, or none.
    static void setCurrentContext(std::shared_ptr<NSGraphicsContext> context);
    static void setCurrentContext(NSGraphicsContext* context);
    static void setCurrentContext(std::nullptr_t);
    // Saves the current context and its port's graphics state; restoreGraphicsState brings back
    // both. A restore without a save is ignored.
    static void saveGraphicsState();
    static void restoreGraphicsState();
    // The current context's port, or nil (also NSCurrentCGContext()).
    static CGContextRef currentGraphicsPort();

    CGContextRef graphicsPort() const { return mPort; }
    bool isFlipped() const { return mFlipped; }

private:
    CGContextRef mPort = nullptr;
    bool mFlipped = false;
};

// The current context's port, null when there is none.
CGContextRef NSCurrentCGContext();

// Not a platform call: makes a context current (retained, borrowed, or none) for the life of the
// scope, then puts back the one that was current. Every focus lock and view paint uses one.
class NSGraphicsContextScope {
public:
    explicit NSGraphicsContextScope(std::shared_ptr<NSGraphicsContext> context);
    explicit NSGraphicsContextScope(NSGraphicsContext* context);
    explicit NSGraphicsContextScope(std::nullptr_t);
    NSGraphicsContextScope(const NSGraphicsContextScope&) = delete;
    NSGraphicsContextScope& operator=(const NSGraphicsContextScope&) = delete;
    ~NSGraphicsContextScope();

private:
    NSGraphicsContext* mPrevious = nullptr;
    std::shared_ptr<NSGraphicsContext> mPreviousHeld;
};

// Fill the rect (or rects) with the current context's fill colour; nothing without a context.
void NSRectFill(NSRect rect);
void NSRectFillList(const NSRect* rects, NSInteger count);
// Fill a frame one unit wide (or `width` wide) just inside the rect with the current fill
// colour, as the platform does: a frame drawn at a view's bounds is wholly visible.
void NSFrameRect(NSRect rect);
void NSFrameRectWithWidth(NSRect rect, CGFloat width);
