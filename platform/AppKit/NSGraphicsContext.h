// The graphics context that drawing calls without a context argument (NSColor set, NSImage
// drawing, string drawing) go to: a CoreGraphics context and whether its user space is flipped.
//
// The current context is per thread. Whoever draws (a view's paint, an image's lockFocus) makes
// its context current for the time it draws and puts the previous one back; there is none
// outside drawing, and calls that need one then do nothing. The current context is borrowed:
// it must outlive its time as current.
#pragma once

#include "CoreGraphics/CGContext.h"

#include <memory>

class NSGraphicsContext {
public:
    // Retains `port` (may be null: a context that draws nowhere).
    NSGraphicsContext(CGContextRef port, bool flipped);
    NSGraphicsContext(const NSGraphicsContext&) = delete;
    NSGraphicsContext& operator=(const NSGraphicsContext&) = delete;
    ~NSGraphicsContext();

    static std::shared_ptr<NSGraphicsContext> graphicsContextWithGraphicsPort(CGContextRef port,
                                                                              bool flipped);

    // The calling thread's current context; null when nothing is being drawn.
    static NSGraphicsContext* currentContext();
    static void setCurrentContext(NSGraphicsContext* context);

    // Saves the current context's graphics state and remembers which context is current;
    // restoreGraphicsState puts both back. Unbalanced restores are ignored.
    static void saveGraphicsState();
    static void restoreGraphicsState();

    CGContextRef graphicsPort() const { return mPort; }
    bool isFlipped() const { return mFlipped; }

private:
    CGContextRef mPort = nullptr;
    bool mFlipped = false;
};

// The current context's CoreGraphics context, null when there is none.
CGContextRef NSCurrentCGContext();

// Makes `context` current for its lifetime and puts the previous current context back after.
class NSGraphicsContextScope {
public:
    explicit NSGraphicsContextScope(NSGraphicsContext* context);
    NSGraphicsContextScope(const NSGraphicsContextScope&) = delete;
    NSGraphicsContextScope& operator=(const NSGraphicsContextScope&) = delete;
    ~NSGraphicsContextScope();

private:
    NSGraphicsContext* mPrevious;
};
