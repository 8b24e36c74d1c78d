// The current drawing context: the drawing-layer context (graphicsPort) that drawRect:, image
// focus and the fill helpers below draw into.
//
// Each thread has its own current context and its own stack of saved ones; there is none until a
// view draws, an image or view is focused, or a caller makes one current. A view's drawRect:
// runs with a context whose user space is the view's bounds (y upward).
//
// Contexts are reference counted (std::shared_ptr) like every Objective-C object; a context
// retains its port. NSColor's set puts its colour into currentContext()->graphicsPort() as the
// fill and stroke colour, which NSRectFill and NSFrameRect then use.
#pragma once

#include "AppKit/NSGeometry.h"
#include "CoreGraphics/CGContext.h"

#include <memory>

class NSGraphicsContext {
public:
    // A context over `port` (retained; nil gives nil). `flipped` says whether its user space
    // runs y downward; the toolkit's own contexts are not.
    static std::shared_ptr<NSGraphicsContext> graphicsContextWithGraphicsPort(CGContextRef port,
                                                                              bool flipped);

    // The calling thread's current context, or nil.
    static NSGraphicsContext* currentContext();
    // Makes `context` (nil allowed) current; the previous one is released unless saved.
    static void setCurrentContext(std::shared_ptr<NSGraphicsContext> context);
    // Saves the current context and its port's graphics state; restoreGraphicsState brings back
    // both. A restore without a save is ignored.
    static void saveGraphicsState();
    static void restoreGraphicsState();
    // The current context's port, or nil: what NSColor set and the fill helpers draw into.
    static CGContextRef currentGraphicsPort();

    NSGraphicsContext(const NSGraphicsContext&) = delete;
    NSGraphicsContext& operator=(const NSGraphicsContext&) = delete;
    ~NSGraphicsContext();

    CGContextRef graphicsPort() const { return mPort; }
    bool isFlipped() const { return mFlipped; }

private:
    NSGraphicsContext(CGContextRef port, bool flipped);

    CGContextRef mPort = nullptr;
    bool mFlipped = false;
};

// Not a platform call: makes a context current for the life of the scope, then restores the one
// that was current (the pattern of every focus lock in the stand-in).
class NSGraphicsContextScope {
public:
    explicit NSGraphicsContextScope(std::shared_ptr<NSGraphicsContext> context);
    NSGraphicsContextScope(const NSGraphicsContextScope&) = delete;
    NSGraphicsContextScope& operator=(const NSGraphicsContextScope&) = delete;
    ~NSGraphicsContextScope();

private:
    std::shared_ptr<NSGraphicsContext> mPrevious;
};

// Fills the rect (or rects) with the current fill colour of the current context; nothing
// without one.
void NSRectFill(NSRect rect);
void NSRectFillList(const NSRect* rects, NSInteger count);
// Fills a frame one unit wide (or `width` wide) just inside the rect with the current fill
// colour, as the platform does: a frame drawn at a view's bounds is wholly visible.
void NSFrameRect(NSRect rect);
void NSFrameRectWithWidth(NSRect rect, CGFloat width);
