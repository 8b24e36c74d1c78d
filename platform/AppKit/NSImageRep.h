// The representation of a picture: a size in points and a size in pixels, and a way to draw
// itself. NSBitmapImageRep is the pixel kind; other kinds draw themselves on demand.
//
// Like every Objective-C object, a representation is reference counted: representations are made
// by std::make_shared (or the factories) and retained by holding a std::shared_ptr. A raw pointer
// is a borrowed reference, as an `id` argument is. Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"
#include "CoreGraphics/CGContext.h"

#include <memory>

class NSImageRep : public std::enable_shared_from_this<NSImageRep> {
public:
    NSImageRep() = default;
    NSImageRep(const NSImageRep&) = delete;
    NSImageRep& operator=(const NSImageRep&) = delete;
    virtual ~NSImageRep();

    // Size in points; a new representation has (0, 0) until it is set.
    NSSize size() const { return mSize; }
    void setSize(NSSize size) { mSize = size; }

    NSInteger pixelsWide() const { return mPixelsWide; }
    NSInteger pixelsHigh() const { return mPixelsHigh; }
    void setPixelsWide(NSInteger pixels) { mPixelsWide = pixels; }
    void setPixelsHigh(NSInteger pixels) { mPixelsHigh = pixels; }

    // Bits per sample, 0 when the representation has no samples of its own (drawn kinds).
    virtual NSInteger bitsPerSample() const { return 0; }
    virtual bool hasAlpha() const { return false; }

    // Draws the whole picture into `rect` under the context's transform, upright in user space
    // (its first row at the rect's top edge). There is no current context in this stand-in: the
    // caller names the one to draw into. False when nothing could be drawn.
    virtual bool drawInRect(CGContextRef context, NSRect rect) const = 0;

private:
    NSSize mSize{0, 0};
    NSInteger mPixelsWide = 0;
    NSInteger mPixelsHigh = 0;
};
